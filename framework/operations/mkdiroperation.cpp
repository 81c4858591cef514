#include "mkdiroperation.h"

#include "fileutils.h"

#include "abstractpackagemanager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>

namespace LumoUpdater {

namespace {

const QString scCreatedDir = QStringLiteral("createddir");
const QDir::Filters scListed = QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;

// Removes the directory and the subdirectories that become empty; with force
// also the files and links in them. Links are removed, never followed.
bool removeDirectory(const QString &path, QString *errorString, bool force,
                     const QStringList &ignoreFiles)
{
    const QFileInfoList entries = QDir(path).entryInfoList(scListed, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            removeDirectory(entry.filePath(), errorString, force, ignoreFiles);
            continue;
        }
        if (!force || ignoreFiles.contains(entry.absoluteFilePath()))
            continue;
        if (!QFile::remove(entry.filePath()))
            return false;
    }

    errno = 0;
    if (!QDir().rmdir(path)) {
        const int error = errno;
        if (QDir(path).entryList(scListed, QDir::Unsorted).count() == ignoreFiles.count())
            return true;
        if (error != 0)
            *errorString = qt_error_string(error);
        return false;
    }
    return true;
}

// Creates the folder and those above it that are missing. On failure the
// reason names the folder it concerns and gives the system's words: the
// folder in which one could not be made, or what stands in the way.
bool makePath(const QString &argument, QString *reason)
{
    const QString path = QDir::cleanPath(QDir::root().absoluteFilePath(argument));
    const QStringList sections = path.split(QLatin1Char('/'));
    const auto inTheWay = [&](const QString &folder) {
        if (folder == path) {
            *reason = MkdirOperation::tr("Cannot create directory \"%1\": %2.")
                .arg(QDir::toNativeSeparators(argument), qt_error_string(ENOTDIR));
        } else {
            *reason = MkdirOperation::tr("Cannot create directory \"%1\": \"%2\": %3.")
                .arg(QDir::toNativeSeparators(argument), QDir::toNativeSeparators(folder),
                     qt_error_string(ENOTDIR));
        }
        return false;
    };
    for (int i = 1; i < sections.count(); ++i) {
        const QString folder = sections.mid(0, i + 1).join(QLatin1Char('/'));
        const QFileInfo info(folder);
        if (info.isDir())
            continue;
        if (info.exists() || info.isSymLink())
            return inTheWay(folder);
        // Through Qt's file engines: an elevated client's goes to its server.
        errno = 0;
        const bool made = QDir::root().mkdir(folder);
        const int error = errno;
        if (!made && !QFileInfo(folder).exists()) {
            const QString parent = i == 1 ? QDir::rootPath() : sections.mid(0, i).join(QLatin1Char('/'));
            *reason = MkdirOperation::tr("Cannot create directory \"%1\" in \"%2\": %3.")
                .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(parent),
                     error != 0 ? qt_error_string(error) : MkdirOperation::tr("Unknown error"));
            return false;
        }
        // Made by another process meanwhile, it must be a folder too.
        if (!QFileInfo(folder).isDir())
            return inTheWay(folder);
    }
    return true;
}

QString createdDirectory(const QString &argument)
{
    const QString path = QString(argument).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList sections = path.split(QLatin1Char('/'));
    for (int i = 1; i < sections.count(); ++i) {
        const QString prefix = sections.mid(0, i + 1).join(QLatin1Char('/'));
        if (!QFileInfo(prefix).isDir())
            return QFileInfo(prefix).absoluteFilePath();
    }
    return QDir::rootPath();
}

} // namespace

MkdirOperation::MkdirOperation(Tavlo::AbstractPackageManager *core)
    : UpdateOperation(core)
{
    setName(QStringLiteral("Mkdir"));
}

MkdirOperation::~MkdirOperation() = default;

void MkdirOperation::backup()
{
    if (arguments().isEmpty())
        return;
    setValue(scCreatedDir, createdDirectory(arguments().at(0)));
}

bool MkdirOperation::performOperation()
{
    if (!checkArgumentCount(1, 3, tr("<file to remove> [UNDOOPERATION, \"\"]")))
        return false;

    QString reason;
    if (!makePath(arguments().at(0), &reason)) {
        setError(StepFailure, reason);
        return false;
    }
    return true;
}

bool MkdirOperation::undoOperation()
{
    if (skipUndoOperation())
        return true;

    QString path = value(scCreatedDir).toString();
    if (Tavlo::AbstractPackageManager *core = packageManager()) {
        path = Tavlo::replacePath(path, Tavlo::scRelocatable,
                                  core->value(QStringLiteral("TargetDir")), true);
    }
    if (path.isEmpty())
        path = arguments().value(0);

    const bool force = value(QStringLiteral("forceremoval")).toBool();
    if (value(QStringLiteral("uninstall-only")).toBool())
        path = arguments().value(0);

    const QDir directory(path);
    if (path.isEmpty() || directory.isRoot() || !directory.exists())
        return true;

    // A link in place of the directory is an entry like any other: it goes
    // only with force, and what it points to is never touched.
    if (QFileInfo(path).isSymLink()) {
        if (force && !QFile::remove(path)) {
            setError(StepFailure, tr("Cannot remove directory \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), qt_error_string(errno)));
            return false;
        }
        return true;
    }

    QString errorString;
    if (!removeDirectory(directory.path(), &errorString, force, QStringList())) {
        setError(StepFailure, tr("Cannot remove directory \"%1\": %2")
                 .arg(QDir::toNativeSeparators(directory.path()),
                      errorString.isEmpty() ? qt_error_string(errno) : errorString));
        return false;
    }
    return true;
}

bool MkdirOperation::testOperation()
{
    return true;
}

} // namespace LumoUpdater
