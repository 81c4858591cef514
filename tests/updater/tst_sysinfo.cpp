#include "sysinfo.h"
#include "sysinfo_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace LumoUpdater;

namespace {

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
    Override(T &setting, const T &value)
        : m_setting(setting)
        , m_previous(setting)
    {
        m_setting = value;
    }
    ~Override() { m_setting = m_previous; }

private:
    T &m_setting;
    T m_previous;
};
using FileOverride = Override<QString>;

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
        for (const char *dir : { "/home/user", "/homework", "/opt", "/my disk" })
            QVERIFY(QDir().mkpath(at(QLatin1String(dir))));
        writeTable(QStringLiteral("mtab"),
                   "rootfs @/ ext4 rw 0 0\n"
                   "/dev/root @ ext4 rw 0 0\n"
                   "proc /proc proc rw,nosuid 0 0\n"
                   "/dev/home @/home xfs rw 0 0\n"
                   "/dev/short\n"
                   "/dev/missing @/not/mounted\n");
        // What a chroot or container shows: no "/", a bind mount of a directory.
        writeTable(QStringLiteral("no-root"),
                   "overlay / overlay rw 0 0\n"
                   "/dev/home @/home xfs rw 0 0\n"
                   "/dev/home @/opt xfs rw,bind 0 0\n");
    }

    void mountedVolumesFromTable_data()
    {
        QTest::addColumn<QByteArray>("content");
        // descriptor|mount path|type per listed volume, in the file's order
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ordinary") << QByteArray("rootfs @/ ext4 rw 0 0\n/dev/root @ ext4 rw 0 0\n"
                                                "proc /proc proc rw 0 0\n/dev/home @/home xfs rw 0 0\n")
                                  << QStringList{ "/dev/root|@|ext4", "/dev/home|@/home|xfs" };
        QTest::newRow("short lines") << QByteArray("/dev/short\n\n/dev/missing @/not/mounted\n")
                                     << QStringList{ "/dev/missing|@/not/mounted|" };
        QTest::newRow("escaped blank") << QByteArray("/dev/sdb @/my\\040disk ext4 rw 0 0\n")
                                       << QStringList{ "/dev/sdb|@/my disk|ext4" };
        QTest::newRow("escaped backslash, no escape")
            << QByteArray("/dev/a\\134b @/x\\0 ext4 rw 0 0\n") << QStringList{ "/dev/a\\b|@/x\\0|ext4" };
        QTest::newRow("bind mount") << QByteArray("/dev/root @ ext4 rw 0 0\n/dev/root @/opt ext4 rw 0 0\n")
                                    << QStringList{ "/dev/root|@|ext4", "/dev/root|@/opt|ext4" };
        QTest::newRow("no root listed") << QByteArray("overlay / overlay rw 0 0\n/dev/home @/home xfs rw 0 0\n")
                                        << QStringList{ "/dev/home|@/home|xfs" };
        QTest::newRow("tmpfs on the temporary directory")
            << QByteArray("tmpfs %TMP% tmpfs rw 0 0\ntmpfs /run tmpfs rw 0 0\n")
            << QStringList{ "tmpfs|%TMP%|tmpfs" };
        QTest::newRow("empty table") << QByteArray() << QStringList();
    }

    void mountedVolumesFromTable()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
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
        for (QString &line : expected)
            line = QString::fromLocal8Bit(table(line.toLocal8Bit()));
        QCOMPARE(listed, expected);
    }

    void mountTableFallback_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("failure"); // the critical line's file, empty when one opens
        QTest::addColumn<int>("count");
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
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(
                "mountedVolumes.*: Cannot open .*/%1: No such file or directory").arg(failure)));
        } else if (files.isEmpty()) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Cannot open")));
        }
        QCOMPARE(mountedVolumes().size(), count);
    }

    void fromPath_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QString>("mountPath"); // below the fixture's root, "-" for none
        const QString mtab = QStringLiteral("mtab");
        const QString noRoot = QStringLiteral("no-root");
        QTest::newRow("file under home") << mtab << "/home/user/file.txt" << "/dev/home" << "/home";
        QTest::newRow("home itself") << mtab << "/home" << "/dev/home" << "/home";
        QTest::newRow("unclean path") << mtab << "/opt/../home/./user" << "/dev/home" << "/home";
        QTest::newRow("not yet created") << mtab << "/home/user/new/deeper" << "/dev/home" << "/home";
        QTest::newRow("under opt") << mtab << "/opt/file.txt" << "/dev/root" << "";
        QTest::newRow("sibling of home") << mtab << "/homework/file.txt" << "/dev/root" << "";
        QTest::newRow("not yet created sibling") << mtab << "/homework2/x" << "/dev/root" << "";
        QTest::newRow("bind mount") << noRoot << "/opt/new/file" << "/dev/home" << "/opt";
        QTest::newRow("no root, listed parent") << noRoot << "/home/user" << "/dev/home" << "/home";
        QTest::newRow("no root, no listed parent") << noRoot << "/homework/x" << "" << "-";
    }

    void fromPath()
    {
        QFETCH(QString, table);
        QFETCH(QString, path);
        QFETCH(QString, descriptor);
        QFETCH(QString, mountPath);
        Override<QStringList> tables(Internal::mountTableFiles(), QStringList{ m_dir.filePath(table) });
        if (mountPath == QLatin1String("-")) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
                QStringLiteral("fromPath.*: No listed mount point holds .*/homework/x$")));
        }
        const VolumeInfo volume = VolumeInfo::fromPath(at(path));
        QCOMPARE(volume.volumeDescriptor(), descriptor);
        QCOMPARE(volume.mountPath(), mountPath == QLatin1String("-") ? QString() : m_root + mountPath);
        if (mountPath == QLatin1String("-"))
            QCOMPARE(volume.size(), quint64(0));
        else
            QVERIFY(volume.size() > 0);
    }

    void fromPathOutsideEveryVolume()
    {
        Override<QStringList> tables(Internal::mountTableFiles(), QStringList{ m_dir.filePath(QStringLiteral("mtab")) });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No listed mount point holds /usr/bin")));
        const VolumeInfo volume = VolumeInfo::fromPath(QStringLiteral("/usr/bin"));
        QCOMPARE(volume.mountPath(), QString());
        QCOMPARE(volume.size(), quint64(0));
    }

    void volumesEqualByDescriptor()
    {
        VolumeInfo a;
        a.setVolumeDescriptor(QStringLiteral("/dev/sda1"));
        a.setMountPath(QStringLiteral("/"));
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
        QTest::newRow("normal") << QByteArray("MemFree:  12 kB\nMemTotal:       16318504 kB\n")
                                << quint64(16318504) * 1024;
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
            QCOMPARE(VolumeInfo::fromPath(volume.mountPath()).mountPath(), volume.mountPath());
        }
        const QString current = QDir::current().canonicalPath();
        const VolumeInfo holder = VolumeInfo::fromPath(current);
        if (holder.mountPath().isEmpty())
            QCOMPARE(holder.size(), quint64(0));
        else
            QVERIFY2(current.startsWith(holder.mountPath()), qPrintable(holder.mountPath()));
    }

    void ownProcessIsListed()
    {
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
        QDebug(&text) << volume << process;
        QCOMPARE(text, QStringLiteral("LumoUpdater::Volume( \"/home\" ) "
                                      "LumoUpdater::ProcessInfo( 42 ,  \"/usr/bin/app\" ) "));
    }
};

QTEST_GUILESS_MAIN(tst_SysInfo)
#include "tst_sysinfo.moc"
