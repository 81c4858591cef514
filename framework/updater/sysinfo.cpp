#include "sysinfo.h"
#include "sysinfo_p.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace LumoUpdater {

namespace {

// After SIGKILL the process has only to be reaped by the kernel.
const int KillWaitMs = 5000;

} // namespace

namespace Internal {

QStringList &mountTableFiles()
{
    // A minimal root or container may have no /etc/mtab; the kernel's own
    // table has the same format.
    static QStringList paths = { QStringLiteral("/etc/mtab"), QStringLiteral("/proc/self/mounts") };
    return paths;
}

QString &memoryInfoFile()
{
    static QString path = QStringLiteral("/proc/meminfo");
    return path;
}

int sendSignal(int pidFd, int pid, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (pidFd >= 0)
        return int(::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0));
#endif
    return ::kill(pid_t(pid), signal);
}

SignalSender &signalSender()
{
    static SignalSender sender = &sendSignal;
    return sender;
}

QByteArray readLink(const QByteArray &link)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t size = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (size <= 0 || size >= target.size())
        return QByteArray();
    target.truncate(int(size));
    return target;
}

LinkReader &linkReader()
{
    static LinkReader reader = &readLink;
    return reader;
}

} // namespace Internal

namespace {

const QLatin1String DeletedSuffix(" (deleted)");

QByteArray exeLink(quint32 pid)
{
    return "/proc/" + QByteArray::number(pid) + "/exe";
}

bool sameFile(const QString &path, const struct stat &file)
{
    struct stat candidate;
    return ::stat(QFile::encodeName(path).constData(), &candidate) == 0
        && candidate.st_dev == file.st_dev && candidate.st_ino == file.st_ino;
}

// The kernel names a file seen from outside our root (a chroot whose root is
// no mount point of its own) by its path from outside. The longest trailing
// part of that path that names the very file is its path here.
QString pathInOwnRoot(const QString &path, const struct stat &file)
{
    if (sameFile(path, file))
        return path;
    for (int slash = path.indexOf(QLatin1Char('/'), 1); slash > 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString candidate = path.mid(slash);
        if (sameFile(candidate, file))
            return candidate;
    }
    return QString();
}

QString linkText(const QByteArray &link)
{
    return QFile::decodeName(Internal::linkReader()(link));
}

// What the kernel puts before the paths it names from outside our root;
// learnt from our own executable, empty where paths need no mending.
QString outsidePrefix()
{
    const QByteArray link = exeLink(quint32(::getpid()));
    struct stat file;
    const QString path = linkText(link);
    if (path.isEmpty() || ::stat(link.constData(), &file) != 0)
        return QString();
    const QString inOwnRoot = pathInOwnRoot(path, file);
    if (inOwnRoot.isEmpty() || !path.endsWith(inOwnRoot))
        return QString();
    return path.left(path.size() - inOwnRoot.size());
}

// The executable of a process as a path in our own root, also when its file
// was replaced or removed since it started (the kernel then adds
// " (deleted)"); empty when the process cannot be read or its file lies
// outside our root, so that no list names a path that means another file here.
QString executableOf(quint32 pid)
{
    const QByteArray link = exeLink(pid);
    QString path = linkText(link);
    if (path.isEmpty())
        return QString();
    if (path.endsWith(DeletedSuffix)) {
        path.chop(DeletedSuffix.size());
        // No file left to compare with: the prefix our own path carries tells.
        const QString prefix = outsidePrefix();
        if (prefix.isEmpty())
            return path;
        return path.startsWith(prefix + QLatin1Char('/')) ? path.mid(prefix.size()) : QString();
    }
    struct stat file;
    if (::stat(link.constData(), &file) != 0)
        return QString();
    return pathInOwnRoot(path, file);
}

int openPidFd(quint32 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    Q_UNUSED(pid)
    errno = ENOSYS;
    return -1;
#endif
}

bool processGone(int pidFd, quint32 pid)
{
    if (pidFd >= 0) {
        pollfd entry { pidFd, POLLIN, 0 };
        return ::poll(&entry, 1, 0) > 0;
    }
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Waits up to msecs for the process to end; true when it has.
bool waitForExit(int pidFd, quint32 pid, int msecs)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        if (processGone(pidFd, pid))
            return true;
        const qint64 left = qint64(msecs) - timer.elapsed();
        if (left <= 0)
            return false;
        if (pidFd >= 0) {
            pollfd entry { pidFd, POLLIN, 0 };
            ::poll(&entry, 1, int(left));
        } else {
            ::usleep(useconds_t(qMin<qint64>(left, 20) * 1000));
        }
    }
}

// Whole path components only: /homework does not lie on /home.
bool liesOn(const QString &path, const QString &mountPath)
{
    if (mountPath == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    if (!path.startsWith(mountPath))
        return false;
    return path.size() == mountPath.size() || path.at(mountPath.size()) == QLatin1Char('/')
        || mountPath.endsWith(QLatin1Char('/'));
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The table writes a blank, tab, line feed or backslash in a field as a
// backslash and three octal digits ("\040" for a blank).
QByteArray decodeMountField(const QByteArray &field)
{
    QByteArray result;
    result.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size() && isOctalDigit(field.at(i + 1))
            && isOctalDigit(field.at(i + 2)) && isOctalDigit(field.at(i + 3))) {
            result.append(char(field.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else {
            result.append(field.at(i));
        }
    }
    return result;
}

QDir nearestExistingAncestor(const QDir &dir)
{
    QStringList parts = dir.absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QDir result = dir;
    while (!result.exists() && !result.isRoot()) {
        parts.removeLast();
        result = parts.isEmpty() ? QDir::root()
                                 : QDir(QLatin1Char('/') + parts.join(QLatin1Char('/')));
    }
    return result;
}

struct MountLine
{
    QString descriptor;
    QString mountPath;
    QString fileSystemType;
};

// Every line of the first mount table that opens, in the file's order; ok
// tells whether one opened. A failure is logged in the caller's name.
QList<MountLine> readMountTable(const char *caller, bool *ok)
{
    QList<MountLine> result;
    QFile file;
    for (const QString &path : qAsConst(Internal::mountTableFiles())) {
        file.setFileName(path);
        if (file.open(QIODevice::ReadOnly))
            break;
    }
    *ok = file.isOpen();
    if (!file.isOpen()) {
        qCritical("%s: Cannot open %s: %s", caller, qPrintable(file.fileName()),
                  qPrintable(file.errorString()));
        return result;
    }
    // The kernel's table is a proc file of size 0: read it whole, not by size.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> parts = line.split(' ');
        QStringList fields;
        for (const QByteArray &part : parts) {
            if (!part.isEmpty())
                fields.append(QFile::decodeName(decodeMountField(part)));
        }
        if (fields.size() < 2)
            continue;
        result.append(MountLine { fields.at(0), fields.at(1), fields.value(2) });
    }
    return result;
}

// Sizes of the file system that holds path; false when statvfs cannot tell.
bool readSizes(const QString &path, VolumeInfo *volume)
{
    struct statvfs data;
    if (statvfs(QFile::encodeName(path + QLatin1String("/.")).constData(), &data) != 0)
        return false;
    volume->setSize(quint64(data.f_blocks) * quint64(data.f_bsize));
    volume->setAvailableSize(quint64(data.f_bavail) * quint64(data.f_bsize));
    return true;
}

VolumeInfo volumeOf(const MountLine &line)
{
    VolumeInfo volume;
    volume.setVolumeDescriptor(line.descriptor);
    volume.setMountPath(line.mountPath);
    volume.setFileSystemType(line.fileSystemType);
    return volume;
}

} // namespace

QList<VolumeInfo> mountedVolumes()
{
    QList<VolumeInfo> result;
    bool ok = false;
    const QList<MountLine> lines = readMountTable(Q_FUNC_INFO, &ok);
    const QString tempPath = QDir::tempPath();
    for (const MountLine &line : lines) {
        const bool tmpfsForTemp = line.descriptor == QLatin1String("tmpfs") && liesOn(line.mountPath, tempPath);
        if (!line.descriptor.startsWith(QLatin1Char('/')) && !tmpfsForTemp)
            continue;
        VolumeInfo volume = volumeOf(line);
        readSizes(volume.mountPath(), &volume);
        result.append(volume);
    }
    return result;
}

VolumeInfo VolumeInfo::fromPath(const QString &path)
{
    // Every mount point counts here, whatever its source: a path in a tmpfs
    // or an overlay lies on that mount, not on the device below it.
    bool ok = false;
    QList<MountLine> lines = readMountTable(Q_FUNC_INFO, &ok);
    for (MountLine &line : lines)
        line.mountPath = QDir::cleanPath(line.mountPath);
    // Longest first; of two mounts on one point the later one is what is seen.
    QList<int> order;
    for (int i = lines.size() - 1; i >= 0; --i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(), [&lines](int a, int b) {
        return lines.at(a).mountPath.size() > lines.at(b).mountPath.size();
    });

    QDir target(QDir::cleanPath(path));
    for (const int index : qAsConst(order)) {
        const MountLine &line = lines.at(index);
        bool holds = target == QDir(line.mountPath);
        if (!holds) {
            if (!target.exists())
                target = nearestExistingAncestor(target);
            holds = liesOn(target.canonicalPath(), line.mountPath);
        }
        if (holds) {
            VolumeInfo volume = volumeOf(line);
            readSizes(line.mountPath, &volume);
            return volume;
        }
    }
    // In a chroot whose root is no mount point no listed mount holds the
    // path; the file system below it still tells its sizes.
    if (!target.exists())
        target = nearestExistingAncestor(target);
    VolumeInfo volume;
    if (readSizes(target.absolutePath(), &volume)) {
        qDebug("%s: No listed mount point holds %s; sizes taken from %s", Q_FUNC_INFO, qPrintable(path),
               qPrintable(target.absolutePath()));
    } else if (ok) {
        qWarning("%s: No listed mount point holds %s", Q_FUNC_INFO, qPrintable(path));
    }
    return volume;
}

QList<ProcessInfo> runningProcesses()
{
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));

    QList<ProcessInfo> processes;
    const QDir procDir(QStringLiteral("/proc"));
    const QStringList entries =
        procDir.entryList(QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (!digitsOnly.match(entry).hasMatch())
            continue;
        const quint32 pid = quint32(entry.toUInt());
        const QString target = executableOf(pid);
        if (target.isEmpty())
            continue;
        ProcessInfo info;
        info.id = pid;
        info.name = target;
        processes.append(info);
    }
    return processes;
}

quint64 installedMemory()
{
    QFile file(Internal::memoryInfoFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        if (!line.startsWith(QLatin1String("MemTotal:")))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int kiloBytes = parts.value(1).toInt();
        return quint64(qMax(kiloBytes, 0)) * 1024u;
    }
    return 0;
}

bool pathIsOnLocalDevice(const QString &path)
{
    Q_UNUSED(path)
    return true;
}

bool killProcess(const ProcessInfo &process, int msecs)
{
    if (process.id == 0 || pid_t(process.id) == ::getpid())
        return false;

    const int pidFd = openPidFd(process.id);
    if (pidFd < 0 && errno == ESRCH)
        return true;
    // The id may have been given to another program since the list was taken.
    if (executableOf(process.id) != process.name) {
        if (pidFd >= 0)
            ::close(pidFd);
        return true;
    }

    const Internal::SignalSender send = Internal::signalSender();
    bool gone = false;
    if (send(pidFd, int(process.id), SIGTERM) == 0)
        gone = waitForExit(pidFd, process.id, qMax(msecs, 0));
    else
        gone = processGone(pidFd, process.id);
    if (!gone && send(pidFd, int(process.id), SIGKILL) == 0)
        gone = waitForExit(pidFd, process.id, KillWaitMs);
    if (pidFd >= 0)
        ::close(pidFd);
    return gone;
}

} // namespace LumoUpdater

QDebug operator<<(QDebug debug, const LumoUpdater::VolumeInfo &volume)
{
    return debug << "LumoUpdater::Volume(" << volume.mountPath() << ")";
}

QDebug operator<<(QDebug debug, const LumoUpdater::ProcessInfo &process)
{
    return debug << "LumoUpdater::ProcessInfo(" << process.id << ", " << process.name << ")";
}
