#include "runoncechecker.h"

#include "globals.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String LockSuffix("1234865.lock");

// Removes the file at name in the folder open at parent when it is a lock
// file of this user that nobody holds: locked here for a moment, checked to
// be the file the name still gives, removed while held. A run that opened it
// meanwhile finds its lock on a removed file and takes a new one.
bool removeIfStale(int parent, const QByteArray &name)
{
    const int fd = ::openat(parent, name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named;
        if (::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            removed = ::unlinkat(parent, name.constData(), 0) == 0;
        }
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return removed;
}

} // namespace

RunOnceChecker::RunOnceChecker(const QString &filename)
    : m_lockfile(filename)
{}

RunOnceChecker::~RunOnceChecker()
{
    if (!m_lockfile.unlock())
        qCWarning(Tavlo::lcInstallerInstallLog).noquote() << m_lockfile.errorString();
}

bool RunOnceChecker::isRunning(RunOnceChecker::Conditions conditions, const QString &processName)
{
    if (conditions.testFlag(SameNameProcess)) {
        const QList<LumoUpdater::ProcessInfo> processes = LumoUpdater::runningProcesses();
        const auto count = std::count_if(processes.cbegin(), processes.cend(),
                                         ProcessnameEquals(processName));
        return count > 1;
    }
    if (conditions.testFlag(LockFileHeld)) {
        if (m_lockfile.lock())
            return false;
        // A held lock is only a hint: the caller decides, and names the
        // reason, if the run is refused. A file that cannot be locked at all
        // is worth a line.
        if (!m_lockfile.isHeldElsewhere())
            qCWarning(Tavlo::lcInstallerInstallLog).noquote() << m_lockfile.errorString();
        return true;
    }
    return false;
}

QString RunOnceChecker::lockFileName(const QString &applicationName)
{
    return applicationName + LockSuffix;
}

QStringList RunOnceChecker::removeStaleLocks(const QString &directory)
{
    static const QRegularExpression name(
        QStringLiteral("^[^/]+%1$").arg(QRegularExpression::escape(LockSuffix)));
    QStringList removed;
    const int parent = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return removed;
    const QStringList entries = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        if (name.match(entry).hasMatch() && removeIfStale(parent, QFile::encodeName(entry)))
            removed.append(QDir(directory).filePath(entry));
    }
    ::close(parent);
    return removed;
}

bool ProcessnameEquals::operator()(const LumoUpdater::ProcessInfo &process) const
{
    if (process.name == m_name)
        return true;
    const QFileInfo info(process.name);
    return info.fileName() == m_name || info.baseName() == m_name;
}
