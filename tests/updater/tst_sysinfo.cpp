/*
 * Tests the queries for mounted volumes, the volume holding a path, installed memory and running
 * processes against made-up system files. The code under test reads its file names and its link
 * reader from settings that it hands out by reference; a test swaps one for the length of its
 * scope and then calls the public function. initTestCase() builds a small directory tree that
 * stands for "/" and writes mount tables naming paths in it, so it has to run before the tests
 * that use them. A few tests query the real machine instead, and some of those are skipped without
 * root rights or under an emulator.
 */
#include "emulation.h"
#include "sysinfo.h"
#include "sysinfo_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cerrno>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace LumoUpdater;

namespace {

// A failing QVERIFY2 returns from this function only: the test is marked as failed, but its caller
// goes on. The file is closed, and so flushed, when the function returns, which lets the code
// under test read it at once.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    file.write(content);
}

// Points the functions at a file of the test while it lives.
template <typename T>
class Override
{
public:
    // The setting must be a reference to the object the code under test reads, and that object
    // must outlive this one. The old value is copied in the initialiser list, before the body
    // overwrites it.
    Override(T &setting, const T &value)
        : m_setting(setting)
        , m_previous(setting)
    {
        m_setting = value;
    }
    // Runs also when a failed check or a skip returns early, so a changed setting does not leak
    // into the next test or data row.
    ~Override() { m_setting = m_previous; }

private:
    T &m_setting;
    T m_previous;
};
using FileOverride = Override<QString>;

// Links that read as the test says; all others as the kernel has them.
struct FakeLinks
{
    // Static because read() is installed as a plain function and has no object to look in. The
    // entries outlive a data row, so the test clears them before adding its own.
    static QHash<QByteArray, QByteArray> links;
    static QByteArray read(const QByteArray &link)
    {
        return links.contains(link) ? links.value(link) : Internal::readLink(link);
    }
};
QHash<QByteArray, QByteArray> FakeLinks::links;

} // namespace

class tst_SysInfo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root; // plays the part of "/"

    QString at(const QString &relative) const { return m_root + relative; }

    // "@" in a table stands for the fixture's root, "%TMP%" for the temporary directory.
    QByteArray table(const QByteArray &text) const
    {
        // Paths are inserted as encoded bytes, as a mount table holds them. With a root of /tmp/t,
        // "@/home" becomes "/tmp/t/home" and "@/" becomes "/tmp/t/", keeping its trailing slash.
        QByteArray result = text;
        result.replace("%TMP%", QFile::encodeName(QDir::tempPath()));
        return result.replace('@', QFile::encodeName(m_root));
    }

    QString writeTable(const QString &name, const QByteArray &text) const
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, table(text));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // canonicalPath() is what fromPath compares, so the fixture must be canonical too.
        m_root = QDir(m_dir.path()).canonicalPath();
        // "/homework" begins with the letters of "/home" but is not inside it, which catches a
        // lookup that compares plain prefixes instead of whole path components.
        for (const char *dir : { "/home/user", "/homework", "/opt", "/my disk" })
            QVERIFY(QDir().mkpath(at(QLatin1String(dir))));
        // Three of these lines count as volumes: /dev/root, /dev/home and /dev/missing. The rootfs
        // and proc lines name no device, and /dev/short has no mount point. mountTableFallback()
        // relies on that count.
        writeTable(QStringLiteral("mtab"),
                   "rootfs @/ ext4 rw 0 0\n"
                   "/dev/root @ ext4 rw 0 0\n"
                   "proc /proc proc rw,nosuid 0 0\n"
                   "/dev/home @/home xfs rw 0 0\n"
                   "/dev/short\n"
                   "/dev/missing @/not/mounted\n");
        // What a chroot shows: no "/", a bind mount of a directory.
        writeTable(QStringLiteral("no-root"),
                   "proc /proc proc rw 0 0\n"
                   "/dev/home @/home xfs rw 0 0\n"
                   "/dev/home @/opt xfs rw,bind 0 0\n");
        // Mounts whose source is no device: a container's root, a tmpfs
        // target, and a point mounted twice (the later mount is what is seen).
        writeTable(QStringLiteral("pseudo"),
                   "overlay / overlay rw 0 0\n"
                   "/dev/root @ ext4 rw 0 0\n"
                   "tmpfs @/home/user tmpfs rw,size=65536k 0 0\n"
                   "/dev/old @/opt ext4 rw 0 0\n"
                   "/dev/new @/opt/ ext4 rw 0 0\n");
    }

    void mountedVolumesFromTable_data()
    {
        QTest::addColumn<QByteArray>("content");
        // descriptor|mount path|type per listed volume, in the file's order
        QTest::addColumn<QStringList>("expected");
        // The rootfs line names the same point as /dev/root, with a trailing slash, and has to be
        // dropped without hiding the real device.
        QTest::newRow("ordinary") << QByteArray("rootfs @/ ext4 rw 0 0\n/dev/root @ ext4 rw 0 0\n"
                                                "proc /proc proc rw 0 0\n/dev/home @/home xfs rw 0 0\n")
                                  << QStringList{ "/dev/root|@|ext4", "/dev/home|@/home|xfs" };
        // One field is too few and the line is skipped, as is an empty line. Two fields are
        // enough, and the type then stays empty.
        QTest::newRow("short lines") << QByteArray("/dev/short\n\n/dev/missing @/not/mounted\n")
                                     << QStringList{ "/dev/missing|@/not/mounted|" };
        // Mount tables write a blank inside a path as a backslash and its octal code: 040 is 32,
        // the blank.
        QTest::newRow("escaped blank") << QByteArray("/dev/sdb @/my\\040disk ext4 rw 0 0\n")
                                       << QStringList{ "/dev/sdb|@/my disk|ext4" };
        // Octal 134 is 92, the backslash itself. A backslash followed by a single digit is no
        // complete escape and must come through unchanged.
        QTest::newRow("escaped backslash, no escape")
            << QByteArray("/dev/a\\134b @/x\\0 ext4 rw 0 0\n") << QStringList{ "/dev/a\\b|@/x\\0|ext4" };
        QTest::newRow("bind mount") << QByteArray("/dev/root @ ext4 rw 0 0\n/dev/root @/opt ext4 rw 0 0\n")
                                    << QStringList{ "/dev/root|@|ext4", "/dev/root|@/opt|ext4" };
        QTest::newRow("no root listed") << QByteArray("overlay / overlay rw 0 0\n/dev/home @/home xfs rw 0 0\n")
                                        << QStringList{ "/dev/home|@/home|xfs" };
        // A tmpfs has no device behind it, yet the one mounted on the temporary directory is
        // listed, while the one on /run is not.
        QTest::newRow("tmpfs on the temporary directory")
            << QByteArray("tmpfs %TMP% tmpfs rw 0 0\ntmpfs /run tmpfs rw 0 0\n")
            << QStringList{ "tmpfs|%TMP%|tmpfs" };
        QTest::newRow("empty table") << QByteArray() << QStringList();
    }

    void mountedVolumesFromTable()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        // The table is written first and then made the only candidate, so the machine's own table
        // plays no part. Each row overwrites the same file.
        Override<QStringList> tables(Internal::mountTableFiles(),
                            QStringList{ writeTable(QStringLiteral("case-table"), content) });
        QStringList listed;
        const QList<VolumeInfo> volumes = mountedVolumes();
        for (const VolumeInfo &volume : volumes) {
            listed.append(QStringList{ volume.volumeDescriptor(), volume.mountPath(), volume.fileSystemType() }
                              .join(QLatin1Char('|')));
            // statvfs tells the size of a mount point that exists, and 0 for one that does not.
            QCOMPARE(volume.size() > 0, QFileInfo::exists(volume.mountPath()));
            QVERIFY(volume.availableSize() <= volume.size());
        }
        // The placeholders are expanded here rather than in the data function, by the same table()
        // that produced the file, so both sides name the same directories.
        for (QString &line : expected)
            line = QString::fromLocal8Bit(table(line.toLocal8Bit()));
        QCOMPARE(listed, expected);
    }

    void mountTableFallback_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("failure"); // the critical line's file, empty when one opens
        QTest::addColumn<int>("count");
        // The counts show which file was read: "mtab" yields 3 volumes and "no-root" yields 2, its
        // proc line being left out. The first row therefore also proves that reading stops at the
        // first file that opens.
        QTest::newRow("first opens") << QStringList{ "mtab", "no-root" } << QString() << 3;
        QTest::newRow("first missing") << QStringList{ "no-mtab", "no-root" } << QString() << 2;
        QTest::newRow("all missing") << QStringList{ "no-mtab", "no-mounts" } << "no-mounts" << 0;
        QTest::newRow("no table at all") << QStringList() << QString() << 0;
    }

    void mountTableFallback()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, failure);
        QFETCH(int, count);
        for (QString &file : files)
            file = m_dir.filePath(file);
        Override<QStringList> tables(Internal::mountTableFiles(), files);
        if (!failure.isEmpty()) {
            // An announced message that does not arrive fails the test, so this also demands the
            // critical line. It has to name the last file tried, here "no-mounts" and not
            // "no-mtab".
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(
                "mountedVolumes.*: Cannot open .*/%1: No such file or directory").arg(failure)));
        } else if (files.isEmpty()) {
            // With an empty list there is no file name to expect, but a critical line is still
            // required.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Cannot open")));
        }
        QCOMPARE(mountedVolumes().size(), count);
    }

    void fromPath_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("path"); // below the fixture's root
        QTest::addColumn<QString>("descriptor");
        // "@" for the fixture's root, empty when no listed mount holds the path
        QTest::addColumn<QString>("mountPath");
        const QString mtab = QStringLiteral("mtab");
        const QString noRoot = QStringLiteral("no-root");
        const QString pseudo = QStringLiteral("pseudo");
        // Each row names a table, a path below the fixture's root and the volume expected to hold
        // it. The deepest listed mount on the way to the path wins: /home/user/file.txt lies below
        // both "@" and "@/home", and the answer is "@/home".
        QTest::newRow("file under home") << mtab << "/home/user/file.txt" << "/dev/home" << "@/home";
        QTest::newRow("home itself") << mtab << "/home" << "/dev/home" << "@/home";
        // Needs cleaning before the comparison: taken literally, the path begins with /opt, which
        // belongs to /dev/root.
        QTest::newRow("unclean path") << mtab << "/opt/../home/./user" << "/dev/home" << "@/home";
        // A target need not exist yet. Neither "new" nor "deeper" is there, and the volume is
        // still that of the existing parent.
        QTest::newRow("not yet created") << mtab << "/home/user/new/deeper" << "/dev/home" << "@/home";
        QTest::newRow("under opt") << mtab << "/opt/file.txt" << "/dev/root" << "@";
        QTest::newRow("sibling of home") << mtab << "/homework/file.txt" << "/dev/root" << "@";
        // Here the first missing component itself begins with "home", so the step up to an
        // existing parent must lead to the root and not to "@/home".
        QTest::newRow("not yet created sibling") << mtab << "/homework2/x" << "/dev/root" << "@";
        QTest::newRow("bind mount") << noRoot << "/opt/new/file" << "/dev/home" << "@/opt";
        QTest::newRow("no root, listed parent") << noRoot << "/home/user" << "/dev/home" << "@/home";
        // Nothing listed contains /homework here, so both the descriptor and the mount path stay
        // empty instead of falling back to some other volume.
        QTest::newRow("no root, no listed parent") << noRoot << "/homework/x" << "" << "";
        QTest::newRow("no root, not yet created") << noRoot << "/homework/new/deeper" << "" << "";
        QTest::newRow("tmpfs holds the target") << pseudo << "/home/user/new/target" << "tmpfs" << "@/home/user";
        QTest::newRow("beside the tmpfs") << pseudo << "/home/other" << "/dev/root" << "@";
        // Both lines name the same directory, the later one with a trailing slash. The later
        // device has to win, and the path is reported without the slash.
        QTest::newRow("mounted twice") << pseudo << "/opt/x" << "/dev/new" << "@/opt";
        // The path leaves the fixture through "..", so "@" no longer contains it and only "/"
        // does. The overlay is found here although mountedVolumes() does not list such a root.
        QTest::newRow("container root") << pseudo << "/../x" << "overlay" << "/";
    }

    void fromPath()
    {
        QFETCH(QString, table);
        QFETCH(QString, path);
        QFETCH(QString, descriptor);
        QFETCH(QString, mountPath);
        Override<QStringList> tables(Internal::mountTableFiles(), QStringList{ m_dir.filePath(table) });
        const VolumeInfo volume = VolumeInfo::fromPath(at(path));
        QCOMPARE(volume.volumeDescriptor(), descriptor);
        // An empty expectation stays empty through cleanPath(). For the others the fixture's root
        // takes the place of "@".
        QCOMPARE(volume.mountPath(), QDir::cleanPath(mountPath.replace(QLatin1Char('@'), m_root)));
        // Sizes are known also where no listed mount holds the path: they
        // come from the file system the path is on.
        QVERIFY(volume.size() > 0);
        QVERIFY(volume.availableSize() <= volume.size());
    }

    void fromPathOutsideEveryVolume()
    {
        // Apart from /proc, this table lists only points inside the fixture, so no entry holds a
        // path below /usr. The size is known all the same, although the file does not exist.
        Override<QStringList> tables(Internal::mountTableFiles(), QStringList{ m_dir.filePath(QStringLiteral("mtab")) });
        const VolumeInfo volume = VolumeInfo::fromPath(QStringLiteral("/usr/bin/not-there"));
        QCOMPARE(volume.mountPath(), QString());
        QCOMPARE(volume.volumeDescriptor(), QString());
        QVERIFY(volume.size() > 0);
    }

    // A real tmpfs of 64 MiB outside the temporary directory: its size, not
    // the size of the volume below, is what a target in it is checked against.
    void fromPathInRealTmpfs()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a tmpfs needs root");
        // A private mount namespace of this process: the mount goes with it.
        if (::unshare(CLONE_NEWNS) != 0)
            QSKIP(qPrintable(QStringLiteral("no private mount namespace: %1").arg(qt_error_string(errno))));
        // Mounts may be shared between namespaces, and a new namespace inherits that. Without this
        // step the tmpfs mounted below could appear in the rest of the system too, so it has to
        // come after unshare() and before the mount.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            QSKIP(qPrintable(QStringLiteral("cannot make the mounts private (is / a mount point?): %1")
                                 .arg(qt_error_string(errno))));
        }
        // The directory lies beside the executable because a tmpfs on the temporary directory is
        // treated specially, as the table test shows.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/tmpfs-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString point = QDir(dir.path()).canonicalPath();
        if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=64m") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: %1").arg(qt_error_string(errno))));
        // Both lookups need the mount in place, so they come before umount(). The results are
        // compared only afterwards: a failed comparison returns at once and would leave the tmpfs
        // mounted while the temporary directory is being removed.
        const VolumeInfo volume = VolumeInfo::fromPath(point + QStringLiteral("/new/target"));
        const VolumeInfo below = VolumeInfo::fromPath(QCoreApplication::applicationDirPath());
        QVERIFY(::umount(QFile::encodeName(point).constData()) == 0);
        QCOMPARE(volume.mountPath(), point);
        QCOMPARE(volume.fileSystemType(), QStringLiteral("tmpfs"));
        QCOMPARE(volume.size(), quint64(64) * 1024 * 1024);
        QVERIFY(volume.availableSize() <= volume.size());
        // The lookup for the parent directory must not pick up the mount inside it.
        QVERIFY(below.mountPath() != point);
    }

    void volumesEqualByDescriptor()
    {
        VolumeInfo a;
        a.setVolumeDescriptor(QStringLiteral("/dev/sda1"));
        a.setMountPath(QStringLiteral("/"));
        // Two mounts of one device count as the same volume, whatever their mount path and size.
        // Only a different descriptor makes them unequal.
        VolumeInfo b = a;
        b.setMountPath(QStringLiteral("/srv/bind"));
        b.setSize(7);
        QVERIFY(a == b);
        b.setVolumeDescriptor(QStringLiteral("/dev/sda2"));
        QVERIFY(!(a == b));
    }

    void installedMemory_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<quint64>("expected");
        // The MemFree line comes first, so the value must be found by its name and not by its
        // position. The file counts in kB, the result in bytes: 16318504 * 1024.
        QTest::newRow("normal") << QByteArray("MemFree:  12 kB\nMemTotal:       16318504 kB\n")
                                << quint64(16318504) * 1024;
        // 2147483648 is one more than the largest 32-bit signed value. Such a number gives 0, the
        // same answer as a file without the line.
        QTest::newRow("above int") << QByteArray("MemTotal: 2147483648 kB\n") << quint64(0);
        QTest::newRow("no line") << QByteArray("MemFree: 12 kB\n") << quint64(0);
    }

    void installedMemory()
    {
        QFETCH(QByteArray, content);
        QFETCH(quint64, expected);
        const QString path = m_dir.filePath(QStringLiteral("meminfo"));
        writeFile(path, content);
        FileOverride meminfo(Internal::memoryInfoFile(), path);
        // The qualification is needed: inside this class the plain name means the test slot, which
        // hides the function under test.
        QCOMPARE(LumoUpdater::installedMemory(), expected);
    }

    // The machine's own table: only what holds on every Linux machine, chroots
    // and containers included, where "/" need not be listed at all.
    void systemMemoryAndVolumes()
    {
        QVERIFY(LumoUpdater::installedMemory() > 0);
        const QList<VolumeInfo> volumes = mountedVolumes();
        for (const VolumeInfo &volume : volumes) {
            QVERIFY(volume.availableSize() <= volume.size());
            // Looking up a listed mount point must lead back to that mount, not to the volume
            // above it.
            QCOMPARE(VolumeInfo::fromPath(volume.mountPath()).mountPath(), volume.mountPath());
        }
        const QString current = QDir::current().canonicalPath();
        const VolumeInfo holder = VolumeInfo::fromPath(current);
        QVERIFY(holder.size() > 0);
        // An empty mount path is a valid answer here, since the table may list nothing that holds
        // the current directory.
        if (!holder.mountPath().isEmpty())
            QVERIFY2(current.startsWith(holder.mountPath()), qPrintable(holder.mountPath()));
    }

    // The process list as the kernel's links read in a chroot whose root is no
    // mount point: every path named from outside ("@" stands for it here).
    void processesNamedFromOutside_data()
    {
        QTest::addColumn<QByteArray>("outside");   // the prefix of the outside view
        QTest::addColumn<QByteArray>("ownLink");   // empty: the prefix and the real link
        QTest::addColumn<QByteArray>("otherLink"); // what the parent's link reads
        QTest::addColumn<QString>("ownName");      // empty: not listed
        QTest::addColumn<QString>("otherName");

        const QString own = QCoreApplication::applicationFilePath();
        QTest::newRow("no chroot") << QByteArray() << QByteArray()
                                   << QByteArray("/opt/app/tool (deleted)") << own << "/opt/app/tool";
        // With "@" replaced, the parent's link reads "/var/tmp/fresh/root/opt/app/tool (deleted)".
        // Both the outside prefix and the kernel's mark for a removed file have to go, which
        // leaves "/opt/app/tool".
        QTest::newRow("chroot") << QByteArray("/var/tmp/fresh/root") << QByteArray()
                                << QByteArray("@/opt/app/tool (deleted)") << own << "/opt/app/tool";
        // A removed file of the host is no path here, even where that name exists.
        QTest::newRow("removed file of the host")
            << QByteArray("/var/tmp/fresh/root") << QByteArray() << QByteArray("/bin/sh (deleted)") << own
            << "";
        // Another file of that name: the host's /bin/sh is not ours.
        QTest::newRow("other file of the same name")
            << QByteArray("/var/tmp/fresh/root") << QByteArray("/bin/sh") << QByteArray() << "" << "";
    }
    void processesNamedFromOutside()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        QFETCH(QByteArray, outside);
        QFETCH(QByteArray, ownLink);
        QFETCH(QByteArray, otherLink);
        QFETCH(QString, ownName);
        QFETCH(QString, otherName);

        const quint32 ownId = quint32(QCoreApplication::applicationPid());
        // The parent process serves as the second entry because its id is at hand without starting
        // anything. Its real executable does not matter, as its link is faked whenever its name is
        // checked.
        const quint32 otherId = quint32(::getppid());
        const QByteArray ownExe = "/proc/" + QByteArray::number(ownId) + "/exe";
        FakeLinks::links.clear();
        // Our path as seen from inside: in a real chroot the kernel's own link
        // already carries the outside view.
        const QByteArray ownPath = QFile::encodeName(QCoreApplication::applicationFilePath());
        // An empty ownLink stands for the ordinary case, the real path behind the outside prefix.
        // In the first row the prefix is empty too, so the link reads as it normally would.
        FakeLinks::links.insert(ownExe, ownLink.isEmpty() ? outside + ownPath : ownLink);
        if (!otherLink.isEmpty())
            FakeLinks::links.insert("/proc/" + QByteArray::number(otherId) + "/exe",
                                    QByteArray(otherLink).replace('@', outside));
        Override<Internal::LinkReader> reader(Internal::linkReader(), &FakeLinks::read);

        const QList<ProcessInfo> processes = runningProcesses();
        // A process that is not listed gives an empty string, which is what the rows use to say
        // "not listed".
        const auto nameOf = [&processes](quint32 id) {
            const auto found = std::find_if(processes.cbegin(), processes.cend(),
                                            [id](const ProcessInfo &info) { return info.id == id; });
            return found == processes.cend() ? QString() : found->name;
        };
        QCOMPARE(nameOf(ownId), ownName);
        if (!otherLink.isEmpty())
            QCOMPARE(nameOf(otherId), otherName);
        // No entry at all may still carry the outside prefix. This covers the processes whose
        // links are not faked as well.
        for (const ProcessInfo &process : processes) {
            if (!outside.isEmpty())
                QVERIFY2(!process.name.startsWith(QFile::decodeName(outside)), qPrintable(process.name));
        }
    }

    void ownProcessIsListed()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        const QList<ProcessInfo> processes = runningProcesses();
        const quint32 pid = quint32(QCoreApplication::applicationPid());
        const auto own = std::find_if(processes.cbegin(), processes.cend(),
                                      [pid](const ProcessInfo &info) { return info.id == pid; });
        QVERIFY(own != processes.cend());
        QCOMPARE(own->name, QCoreApplication::applicationFilePath());
    }

    void debugOutput()
    {
        VolumeInfo volume;
        volume.setMountPath(QStringLiteral("/home"));
        ProcessInfo process{ 42, QStringLiteral("/usr/bin/app") };
        QString text;
        // The temporary QDebug is destroyed at the end of this statement, so the text is complete
        // when it is compared. The blanks in the expected string, including the double one and the
        // one at the end, come from QDebug's automatic spacing and are part of the check.
        QDebug(&text) << volume << process;
        QCOMPARE(text, QStringLiteral("LumoUpdater::Volume( \"/home\" ) "
                                      "LumoUpdater::ProcessInfo( 42 ,  \"/usr/bin/app\" ) "));
    }
};

QTEST_GUILESS_MAIN(tst_SysInfo)
#include "tst_sysinfo.moc"
