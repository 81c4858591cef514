#include "runmark.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Tavlo {

namespace {

struct ProcessState {
    bool readable = false;
    char state = '?';
    QByteArray startTime;
};

// The state and the start time (field 22, clock ticks since boot) of the
// process's main thread, the same as the process's own; the command name
// before them may hold blanks and parentheses, so the fields are counted
// from its closing one. Read from the thread's entry: a user-mode emulator
// answers a program's reads of its own /proc/<pid>/stat with a start time
// of its own making, which another process would not find.
ProcessState processState(qint64 pid)
{
    ProcessState result;
    QFile file(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return result;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3, the state; field 22 is fields[19].
    if (fields.size() < 20 || fields.at(0).isEmpty())
        return result;
    result.readable = true;
    result.state = fields.at(0).at(0);
    result.startTime = fields.at(19);
    return result;
}

// The namespace this process sees process ids in: a run of another one (a
// container that shares the temporary folder) is not looked up here.
QByteArray ownPidNamespace()
{
    static const QByteArray inode = [] {
        struct stat status;
        return ::stat("/proc/self/ns/pid", &status) == 0 ? QByteArray::number(quint64(status.st_ino))
                                                         : QByteArray();
    }();
    return inode;
}

// "PID.START" or "PID.START.NAMESPACE", numbers all.
bool parseMark(const QString &mark, qint64 *pid, QByteArray *startTime, QByteArray *pidNamespace = nullptr)
{
    const QStringList parts = mark.split(QLatin1Char('.'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        part.toULongLong(&ok);
        if (!ok)
            return false;
    }
    *pid = parts.at(0).toLongLong();
    *startTime = parts.at(1).toLatin1();
    if (pidNamespace)
        *pidNamespace = parts.size() == 3 ? parts.at(2).toLatin1() : QByteArray();
    return *pid > 0;
}

// Empties the folder open at fd, never following a link: a folder below is
// opened from its parent's descriptor, whatever stands at its path by then.
bool removeContents(int fd)
{
    const int listed = ::dup(fd);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat status;
        if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            ok = ::unlinkat(fd, name, 0) == 0 && ok;
            continue;
        }
        const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            ok = false;
            continue;
        }
        ok = removeContents(child) && ok;
        ::close(child);
        ok = ::unlinkat(fd, name, AT_REMOVEDIR) == 0 && ok;
    }
    ::closedir(dir);
    return ok;
}

// Never another user's folder, and never through a link planted in its
// place since the listing: the folder is opened without following one and
// checked and emptied through that descriptor.
bool removeOwnFolder(const QString &directory, const QString &name)
{
    const int parent = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const QByteArray leaf = QFile::encodeName(name);
    bool removed = false;
    const int fd = ::openat(parent, leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid())
        removed = removeContents(fd) && ::unlinkat(parent, leaf.constData(), AT_REMOVEDIR) == 0;
    if (fd >= 0)
        ::close(fd);
    ::close(parent);
    return removed;
}

} // namespace

QString RunMark::current()
{
    static const QString mark = [] {
        const QString found = of(::getpid());
        // Without /proc the id alone marks the run.
        return found.isEmpty() ? QStringLiteral("%1.0").arg(::getpid()) : found;
    }();
    return mark;
}

QString RunMark::of(qint64 pid)
{
    const ProcessState state = processState(pid);
    if (!state.readable)
        return QString();
    const QString mark = QStringLiteral("%1.%2").arg(pid).arg(QString::fromLatin1(state.startTime));
    const QByteArray pidNamespace = ownPidNamespace();
    return pidNamespace.isEmpty() ? mark : mark + QLatin1Char('.') + QString::fromLatin1(pidNamespace);
}

bool RunMark::isLive(const QString &mark)
{
    qint64 pid = 0;
    QByteArray startTime;
    QByteArray pidNamespace;
    if (!parseMark(mark, &pid, &startTime, &pidNamespace))
        return true;
    if (!pidNamespace.isEmpty() && pidNamespace != ownPidNamespace())
        return true;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    const ProcessState state = processState(pid);
    if (!state.readable)
        return true;
    if (state.state == 'Z' || state.state == 'X')
        return false;
    // The number went to a process started at another time.
    return startTime == "0" || state.startTime == startTime;
}

QStringList RunMark::removeLeftovers(const QString &directory, const QStringList &prefixes)
{
    QStringList removed;
    const QString own = current();
    const QFileInfoList entries = QDir(directory).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        for (const QString &prefix : prefixes) {
            if (!name.startsWith(prefix))
                continue;
            const QString rest = name.mid(prefix.size());
            const qsizetype dash = rest.indexOf(QLatin1Char('-'));
            if (dash <= 0)
                break;
            // A mark that does not read counts as live.
            const QString mark = rest.left(dash);
            if (mark == own || isLive(mark))
                break;
            if (removeOwnFolder(directory, name))
                removed.append(entry.filePath());
            break;
        }
    }
    return removed;
}

} // namespace Tavlo
