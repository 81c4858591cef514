#include "directoryutils.h"

#include "errors.h"
#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Tavlo", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void failOrWarn(const QString &message, bool ignore)
{
    if (!ignore)
        throw Error(message);
    qCWarning(lcInstallerInstallLog).noquote() << message;
}

enum class TreeAction { Copy, Move };

// Closes a descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() { if (fd >= 0) ::close(fd); }
    Q_DISABLE_COPY(Descriptor)
};

QString systemError(int code)
{
    return QString::fromLocal8Bit(strerror(code));
}

// Copies one file as QFile::copy does (no overwriting, the source's
// permissions), but with the kernel's copy primitive, falling back to a
// read/write loop, and without forcing the file to disk: the caller makes
// the tree durable once. Returns 0 or an error number.
int copyFileContents(const QString &sourcePath, const QString &targetPath)
{
    const Descriptor source(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC));
    if (source.fd < 0)
        return errno;
    struct stat status;
    if (::fstat(source.fd, &status) != 0)
        return errno;
    const Descriptor target(::open(QFile::encodeName(targetPath).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (target.fd < 0)
        return errno;

    bool kernelCopy = true;
    for (;;) {
        ssize_t copied = -1;
        if (kernelCopy) {
            copied = ::copy_file_range(source.fd, nullptr, target.fd, nullptr, 1 << 30, 0);
            if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL
                               || errno == EOPNOTSUPP || errno == EBADF)) {
                kernelCopy = false;
                continue;
            }
        } else {
            char buffer[64 * 1024];
            copied = ::read(source.fd, buffer, sizeof buffer);
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                const ssize_t n = ::write(target.fd, buffer + written, size_t(copied - written));
                if (n < 0 && errno != EINTR) {
                    copied = -1;
                    break;
                }
                written += qMax<ssize_t>(n, 0);
            }
        }
        if (copied == 0)
            break;
        if (copied < 0 && errno != EINTR) {
            const int error = errno;
            ::unlink(QFile::encodeName(targetPath).constData());
            return error;
        }
    }
    // One call sets the permissions exactly, whatever the umask took away.
    if (::fchmod(target.fd, status.st_mode & 07777) != 0)
        return errno;
    return 0;
}

void transferDirectoryContents(const QString &sourceDir, const QString &targetDir, TreeAction action)
{
    const QDir source(sourceDir);
    const QDir target(targetDir);
    if (!target.mkpath(target.absolutePath()))
        throw Error(tr("Cannot create directory \"%1\".").arg(native(targetDir)));

    const QFileInfoList entries = source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString targetPath = target.absoluteFilePath(entry.fileName());
        if (entry.isDir()) {
            // A target inside the source must not be moved into itself.
            if (action == TreeAction::Move && QDir(entry.filePath()) == target)
                continue;
            transferDirectoryContents(entry.filePath(), targetPath, action);
            continue;
        }
        QFile file(entry.filePath());
        if (action == TreeAction::Copy) {
            const int error = copyFileContents(entry.filePath(), targetPath);
            if (error != 0) {
                throw Error(tr("Cannot copy file from \"%1\" to \"%2\": %3")
                                .arg(native(file.fileName()), native(targetPath), systemError(error)));
            }
        } else if (!file.rename(targetPath)) {
            throw Error(tr("Cannot move file from \"%1\" to \"%2\": %3")
                            .arg(native(file.fileName()), native(targetPath), file.errorString()));
        }
    }
}

class RemoveDirectoryThread : public QThread
{
public:
    RemoveDirectoryThread(const QString &path, bool ignore)
        : m_path(path)
        , m_ignore(ignore)
    {
        setObjectName(QStringLiteral("RemoveDirectory"));
    }

    ~RemoveDirectoryThread() override { wait(); }

    QString errorText() const { return m_errorText; }

protected:
    void run() override
    {
        try {
            removeDirectory(m_path, m_ignore);
        } catch (const Error &error) {
            m_errorText = error.message();
        }
    }

private:
    QString m_errorText;
    QString m_path;
    bool m_ignore;
};

const char releaseAndDeleteSignature[] = "void Tavlo::TempPathDeleter::releaseAndDelete(const QString&)";

} // namespace

void copyDirectoryContents(const QString &sourceDir, const QString &targetDir)
{
    transferDirectoryContents(sourceDir, targetDir, TreeAction::Copy);
    // The whole tree reaches the disk at once, not file by file.
    const Descriptor target(::open(QFile::encodeName(targetDir).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (target.fd >= 0)
        ::syncfs(target.fd);
}

void moveDirectoryContents(const QString &sourceDir, const QString &targetDir)
{
    transferDirectoryContents(sourceDir, targetDir, TreeAction::Move);
}

void removeFiles(const QString &path, bool ignore)
{
    // System lists dangling links too, so that they go and their folder can follow.
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Drives | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink() && !entry.isFile())
            continue;
        QFile file(entry.filePath());
        if (file.remove())
            continue;
        const QString errorText = file.errorString();
        // Permissions of a link are those of its target, which is never touched.
        bool removed = false;
        if (!entry.isSymLink()) {
            const QFileDevice::Permissions permissions = file.permissions();
            if (!(permissions & QFileDevice::WriteUser))
                removed = file.setPermissions(permissions | QFileDevice::WriteUser) && file.remove();
        }
        if (!removed) {
            failOrWarn(tr("Cannot remove file \"%1\": %2").arg(native(file.fileName()), errorText),
                       ignore);
        }
    }
}

void removeDirectory(const QString &path, bool ignore)
{
    if (path.isEmpty())
        return;

    QStringList dirs;
    QDirIterator it(path, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = it.next();
        dirs.prepend(dir);
        removeFiles(dir, ignore);
    }
    dirs.append(path);
    removeFiles(path, ignore);

    const QDir top(path);
    for (const QString &dir : qAsConst(dirs)) {
        errno = 0;
        if (top.exists() && !QDir().rmdir(dir)) {
            failOrWarn(tr("Cannot remove directory \"%1\": %2")
                           .arg(native(dir), QString::fromLocal8Bit(std::strerror(errno))),
                       ignore);
        }
    }
}

void removeDirectoryThreaded(const QString &path, bool ignore)
{
    RemoveDirectoryThread thread(path, ignore);
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start(QThread::InheritPriority);
    loop.exec(QEventLoop::AllEvents);
    if (!thread.errorText().isEmpty())
        throw Error(thread.errorText());
}

TempPathDeleter::TempPathDeleter(const QStringList &paths)
    : m_paths(paths.cbegin(), paths.cend())
{}

TempPathDeleter::TempPathDeleter(const QString &path)
    : m_paths({ path })
{}

TempPathDeleter::~TempPathDeleter()
{
    releaseAndDeleteAll();
}

void TempPathDeleter::add(const QString &path)
{
    m_paths.insert(path);
}

void TempPathDeleter::add(const QStringList &paths)
{
    for (const QString &path : paths)
        m_paths.insert(path);
}

QStringList TempPathDeleter::paths() const
{
    return QStringList(m_paths.cbegin(), m_paths.cend());
}

void TempPathDeleter::releaseAndDelete(const QString &path)
{
    if (!m_paths.remove(path))
        return;

    try {
        const QFileInfo info(path);
        // A link to a directory is deleted as a link; its target stays.
        if (info.isDir() && !info.isSymLink()) {
            removeDirectory(path, false);
        } else {
            QFile file(path);
            if ((file.exists() || info.isSymLink()) && !file.remove()) {
                throw Error(tr("Cannot remove file \"%1\": %2").arg(path, file.errorString()));
            }
        }
    } catch (const Error &error) {
        qCritical() << releaseAndDeleteSignature << "Exception caught:" << error.message();
    } catch (...) {
        qCritical() << releaseAndDeleteSignature << "Unknown exception caught.";
    }
}

void TempPathDeleter::releaseAndDeleteAll()
{
    const QSet<QString> paths = m_paths;
    for (const QString &path : paths)
        releaseAndDelete(path);
}

} // namespace Tavlo
