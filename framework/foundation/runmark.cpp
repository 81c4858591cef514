#include "runmark.h"

#include "globals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// The boot id of this machine's kernel without its dashes, empty where it
// cannot be read.
QByteArray ownBootId()
{
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray text = file.readAll().trimmed().replace('-', QByteArray());
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        return hex.match(QString::fromLatin1(text)).hasMatch() ? text : QByteArray();
    }();
    return id;
}

// A mark as the product writes it; the id without a sign or leading zero.
const QString &markPattern()
{
    static const QString pattern = QStringLiteral("[1-9][0-9]*\\.[0-9]+(?:\\.[0-9]+(?:\\.[0-9a-f]{32})?)?");
    return pattern;
}

struct Mark {
    qint64 pid = 0;
    QByteArray startTime;
    QByteArray pidNamespace;
    QByteArray bootId;
};

// "PID.START", "PID.START.NAMESPACE" or "PID.START.NAMESPACE.BOOT", of the
// exact form the product writes.
bool parseMark(const QString &text, Mark *mark)
{
    static const QRegularExpression whole(QLatin1Char('^') + markPattern() + QLatin1Char('$'));
    if (!whole.match(text).hasMatch())
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    bool ok = false;
    mark->pid = parts.at(0).toLongLong(&ok);
    mark->startTime = parts.at(1).toLatin1();
    mark->pidNamespace = parts.size() > 2 ? parts.at(2).toLatin1() : QByteArray();
    mark->bootId = parts.size() > 3 ? parts.at(3).toLatin1() : QByteArray();
    return ok && mark->pid > 0 && mark->pid <= std::numeric_limits<pid_t>::max();
}

// The file system and the mount of a file: a leftover is emptied on its own
// ones only. A bind mount of a folder of the same file system has the same
// device and another mount id.
struct Place {
    quint64 device = 0;
    quint64 mount = 0;
    bool hasMount = false;
    bool operator==(const Place &other) const
    {
        return device == other.device && (!hasMount || !other.hasMount || mount == other.mount);
    }
};

bool placeOf(int fd, const char *name, Place *place)
{
    struct statx status;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(fd, name, flags, STATX_TYPE | STATX_MNT_ID, &status) != 0)
        return false;
    place->device = quint64(::makedev(status.stx_dev_major, status.stx_dev_minor));
    place->hasMount = status.stx_mask & STATX_MNT_ID;
    place->mount = status.stx_mnt_id;
    return true;
}

// Empties the folder open at fd, never following a link: a folder below is
// opened from its parent's descriptor, whatever stands at its path by then.
// What is on another file system or mount than the leftover's own stays, and
// so does the folder it is in.
bool removeContents(int fd, const Place &own, QStringList *mounts, const QString &path)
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
        const QString entryPath = path + QLatin1Char('/') + QFile::decodeName(name);
        struct stat status;
        Place place;
        if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !placeOf(fd, name, &place)) {
            ok = false;
            continue;
        }
        if (!(place == own)) {
            mounts->append(entryPath);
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
        // Mounted there since it was looked at: it stays as well.
        Place opened;
        if (!placeOf(child, "", &opened) || !(opened == own)) {
            mounts->append(entryPath);
            ::close(child);
            ok = false;
            continue;
        }
        ok = removeContents(child, own, mounts, entryPath) && ok;
        ::close(child);
        ok = ::unlinkat(fd, name, AT_REMOVEDIR) == 0 && ok;
    }
    ::closedir(dir);
    return ok;
}

// Never another user's folder, and never through a link planted in its
// place since the listing: the folder is opened without following one and
// checked and emptied through that descriptor.
// The leftover is on the file system and the mount of the folder it is in:
// a folder mounted in its place is not one.
bool removeOwnFolder(const QString &directory, const QString &name, QStringList *mounts)
{
    const int parent = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const QByteArray leaf = QFile::encodeName(name);
    bool removed = false;
    const int fd = ::openat(parent, leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    Place own;
    Place around;
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && placeOf(fd, "", &own) && placeOf(parent, "", &around)) {
        const QString path = directory + QLatin1Char('/') + name;
        if (!(own == around))
            mounts->append(path);
        else
            removed = removeContents(fd, own, mounts, path) && ::unlinkat(parent, leaf.constData(), AT_REMOVEDIR) == 0;
    }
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
    QString mark = QStringLiteral("%1.%2").arg(pid).arg(QString::fromLatin1(state.startTime));
    const QByteArray pidNamespace = ownPidNamespace();
    if (pidNamespace.isEmpty())
        return mark;
    mark += QLatin1Char('.') + QString::fromLatin1(pidNamespace);
    const QByteArray bootId = ownBootId();
    return bootId.isEmpty() ? mark : mark + QLatin1Char('.') + QString::fromLatin1(bootId);
}

bool RunMark::isLive(const QString &mark)
{
    Mark parsed;
    if (!parseMark(mark, &parsed))
        return true;
    // Only a mark of this boot of this machine, in this namespace, can be
    // looked up.
    if (parsed.bootId.isEmpty() || parsed.bootId != ownBootId() || parsed.pidNamespace != ownPidNamespace())
        return true;
    if (::kill(pid_t(parsed.pid), 0) != 0 && errno == ESRCH)
        return false;
    const ProcessState state = processState(parsed.pid);
    if (!state.readable)
        return true;
    if (state.state == 'Z' || state.state == 'X')
        return false;
    // The number went to a process started at another time.
    return state.startTime == parsed.startTime;
}

QString RunMark::numberedSuffix()
{
    return QStringLiteral("[A-Za-z0-9]{5}[1-9][0-9]*");
}

QString RunMark::temporaryDirSuffix()
{
    return QStringLiteral("[A-Za-z]{6}");
}

QStringList RunMark::removeLeftovers(const QString &directory, const QList<Leftover> &kinds)
{
    QList<QRegularExpression> names;
    for (const Leftover &kind : kinds) {
        names.append(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(kind.prefix) + QLatin1Char('(')
                                        + markPattern() + QStringLiteral(")-(?:") + kind.suffixPattern
                                        + QStringLiteral(")$")));
    }
    QStringList removed;
    QStringList mounts;
    const QString own = current();
    const QFileInfoList entries = QDir(directory).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        for (const QRegularExpression &pattern : std::as_const(names)) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (!match.hasMatch())
                continue;
            // A mark that does not read counts as live.
            const QString mark = match.captured(1);
            if (mark == own || isLive(mark))
                break;
            if (removeOwnFolder(directory, name, &mounts))
                removed.append(entry.filePath());
            break;
        }
    }
    for (const QString &mount : std::as_const(mounts)) {
        qCWarning(lcInstallerInstallLog).noquote()
            << QCoreApplication::translate("Tavlo::RunMark",
                   "Left \"%1\" of a killed run in place: another file system is mounted there.")
                   .arg(QDir::toNativeSeparators(mount));
    }
    return removed;
}

} // namespace Tavlo
