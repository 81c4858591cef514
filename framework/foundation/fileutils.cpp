#include "fileutils.h"

#include "errors.h"
#include "globals.h"
#include "runmark.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator64>
#include <QtCore/QTemporaryFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/types.h>

namespace Tavlo {

namespace {

const QString &suffixAlphabet()
{
    static const QString alphabet = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
    return alphabet;
}

template <typename Create>
void createDirectoryOrThrow(const QString &path, Create create)
{
    errno = 0;
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    if (!create(QDir(), absolutePath)) {
        throw Error(QCoreApplication::translate("Tavlo", "Cannot create directory \"%1\": %2")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    }
}

} // namespace

bool isLocalUrl(const QUrl &url)
{
    return url.scheme().isEmpty() || url.scheme().toLower() == QLatin1String("file");
}

QString pathFromUrl(const QUrl &url)
{
    if (isLocalUrl(url))
        return url.toLocalFile();

    const QString text = url.toString();
    if (url.scheme() == QLatin1String("resource"))
        return text.mid(8);
    return text;
}

QString replacePath(const QString &path, const QString &before, const QString &after,
                    bool cleanPath)
{
    if (path.isEmpty() || before.isEmpty())
        return path;

    const QString cleanedPath = QDir::cleanPath(path);
    const QString cleanedBefore = QDir::cleanPath(before);
    if (!cleanedPath.startsWith(cleanedBefore))
        return path;

    if (cleanPath)
        return QDir::cleanPath(after + cleanedPath.mid(cleanedBefore.size()));
    return after + path.mid(before.size());
}

bool setDefaultFilePermissions(QFile *file, DefaultFilePermissions permissions)
{
    const QFileDevice::Permissions mask(static_cast<int>(permissions));
    if (!file->exists()) {
        qCWarning(lcInstallerInstallLog) << "Target" << file->fileName() << "does not exists.";
        return false;
    }
    if (file->permissions() == mask)
        return true;

    if (!file->setPermissions(mask)) {
        qCWarning(lcInstallerInstallLog) << "Cannot set default permissions for target"
                                         << file->fileName() << ":" << file->errorString();
        return false;
    }
    return true;
}

bool setDefaultFilePermissions(const QString &fileName, DefaultFilePermissions permissions)
{
    QFile file(fileName);
    return setDefaultFilePermissions(&file, permissions);
}

bool createDirectoryWithParents(const QString &path)
{
    // mkpath already accepts a directory that exists or appears meanwhile.
    return !path.isEmpty() && QDir().mkpath(path);
}

void mkdir(const QString &path)
{
    createDirectoryOrThrow(path, [](const QDir &dir, const QString &p) { return dir.mkdir(p); });
}

void mkpath(const QString &path)
{
    createDirectoryOrThrow(path, [](const QDir &dir, const QString &p) { return dir.mkpath(p); });
}

qint64 fileSize(const QFileInfo &info)
{
    if (!info.isSymLink())
        return info.size();

    struct stat buffer;
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &buffer) != 0)
        return 0;
    return buffer.st_size;
}

QString generateSuffix()
{
    const QString &alphabet = suffixAlphabet();
    QString suffix;
    suffix.reserve(5);
    for (int i = 0; i < 5; ++i)
        suffix.append(alphabet.at(QRandomGenerator64::global()->generate() % alphabet.size()));
    return suffix;
}

QString generateTemporaryFileName(const QString &templ)
{
    if (templ.isEmpty()) {
        QTemporaryFile file;
        if (!file.open()) {
            throw Error(QCoreApplication::translate("Tavlo", "Cannot open temporary file: %1")
                            .arg(file.errorString()));
        }
        return file.fileName();
    }

    const QString suffix = generateSuffix();
    for (quint64 n = 1;; ++n) {
        const QString name = QString::fromLatin1("%1.tmp.%2.%3").arg(templ, suffix).arg(n);
        if (QFile::exists(name))
            continue;

        // Create exclusively: a file someone made since the test above is not ours to remove.
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            file.remove();
            return name;
        }
        if (QFile::exists(name))
            continue;
        throw Error(QCoreApplication::translate("Tavlo",
                                                "Cannot open temporary file for template %1: %2")
                        .arg(templ, file.errorString()));
    }
}

QDir generateTemporaryDirectory(const QString &templ)
{
    // The run's mark lets a later run remove the folder when this one is killed.
    const QString pattern = QDir::tempPath() + QLatin1Char('/') + templ + RunMark::current() + QLatin1Char('-')
        + generateSuffix();
    QDir dir;
    for (quint64 n = 1;; ++n) {
        dir.setPath(pattern + QString::number(n));
        // Private to the owner, and only a name we created ourselves is handed out.
        if (::mkdir(QFile::encodeName(dir.path()).constData(), 0700) == 0 || errno != EEXIST)
            return dir;
    }
}

void replaceHighDpiImage(QString &imagePath)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->devicePixelRatio() < 2.0)
        return;

    const QFileInfo info(imagePath);
    const QString candidate = info.absolutePath() + QLatin1Char('/') + info.baseName()
        + QLatin1String("@2x.") + info.suffix();
    if (QFile::exists(candidate))
        imagePath = candidate;
}

bool openProcessDetached(const QString &program, const QStringList &arguments)
{
    const bool started = QProcess::startDetached(program, arguments);
    if (!started) {
        qCWarning(lcInstallerInstallLog).nospace() << "Could not launch process " << program
                                                   << " with arguments " << arguments;
    }
    return started;
}

void showInGraphicalShell(const QString &path)
{
    const QStringList arguments = { QDir::toNativeSeparators(QFileInfo(path).canonicalFilePath()) };
    if (!openProcessDetached(QLatin1String("xdg-open"), arguments))
        openProcessDetached(QLatin1String("gnome-open"), arguments);
}

void removeSystemGeneratedFiles(const QString &path)
{
    Q_UNUSED(path)
}

bool isInBundle(const QString &path, QString *bundlePath)
{
    Q_UNUSED(path)
    Q_UNUSED(bundlePath)
    return false;
}

bool canCreateSymbolicLinks()
{
    return true;
}

} // namespace Tavlo
