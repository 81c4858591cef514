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
class FileOverride
{
public:
    FileOverride(QString &setting, const QString &path)
        : m_setting(setting)
        , m_previous(setting)
    {
        m_setting = path;
    }
    ~FileOverride() { m_setting = m_previous; }

private:
    QString &m_setting;
    QString m_previous;
};

} // namespace

class tst_SysInfo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root; // plays the part of "/"

    QString at(const QString &relative) const { return m_root + relative; }

private Q_SLOTS:
    void initTestCase()
    {
        // canonicalPath() is what fromPath compares, so the fixture must be canonical too.
        m_root = QDir(m_dir.path()).canonicalPath();
        for (const char *dir : { "/home/user", "/homework", "/opt" })
            QVERIFY(QDir().mkpath(at(QLatin1String(dir))));
        const QByteArray table = "rootfs " + at("/").toLocal8Bit() + " ext4 rw 0 0\n"
            "/dev/root " + m_root.toLocal8Bit() + " ext4 rw 0 0\n"
            "proc /proc proc rw,nosuid 0 0\n"
            "/dev/home " + at("/home").toLocal8Bit() + " xfs rw 0 0\n"
            "/dev/short\n"
            "/dev/missing " + at("/not/mounted").toLocal8Bit() + "\n";
        writeFile(m_dir.filePath(QStringLiteral("mtab")), table);
    }

    void mountedVolumesFromTable()
    {
        FileOverride mtab(Internal::mountTableFile(), m_dir.filePath(QStringLiteral("mtab")));
        const QList<VolumeInfo> volumes = mountedVolumes();
        QCOMPARE(volumes.size(), 3);

        QCOMPARE(volumes.at(0).volumeDescriptor(), QStringLiteral("/dev/root"));
        QCOMPARE(volumes.at(0).mountPath(), m_root);
        QCOMPARE(volumes.at(0).fileSystemType(), QStringLiteral("ext4"));
        QVERIFY(volumes.at(0).size() > 0);
        QVERIFY(volumes.at(0).availableSize() <= volumes.at(0).size());

        QCOMPARE(volumes.at(1).volumeDescriptor(), QStringLiteral("/dev/home"));
        QCOMPARE(volumes.at(1).fileSystemType(), QStringLiteral("xfs"));

        // statvfs fails on a mount point that is not there: sizes 0, volume kept.
        QCOMPARE(volumes.at(2).mountPath(), at("/not/mounted"));
        QCOMPARE(volumes.at(2).fileSystemType(), QString());
        QCOMPARE(volumes.at(2).size(), quint64(0));
        QCOMPARE(volumes.at(2).availableSize(), quint64(0));
    }

    void tmpfsOnTempPathCounts()
    {
        const QString path = m_dir.filePath(QStringLiteral("tmpfs-mtab"));
        writeFile(path, "tmpfs " + QDir::tempPath().toLocal8Bit() + " tmpfs rw 0 0\n"
                        "tmpfs /run tmpfs rw 0 0\n");
        FileOverride mtab(Internal::mountTableFile(), path);
        const QList<VolumeInfo> volumes = mountedVolumes();
        QCOMPARE(volumes.size(), 1);
        QCOMPARE(volumes.first().mountPath(), QDir::tempPath());
    }

    void missingTableGivesNothing()
    {
        FileOverride mtab(Internal::mountTableFile(), m_dir.filePath(QStringLiteral("no-mtab")));
        const QRegularExpression message(QStringLiteral(
            "mountedVolumes.*: Cannot open .*/no-mtab: No such file or directory"));
        QTest::ignoreMessage(QtCriticalMsg, message);
        QVERIFY(mountedVolumes().isEmpty());
        QTest::ignoreMessage(QtCriticalMsg, message);
        QCOMPARE(VolumeInfo::fromPath(QStringLiteral("/")).volumeDescriptor(), QString());
    }

    void fromPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("descriptor");
        QTest::newRow("file under home") << QStringLiteral("/home/user/file.txt") << "/dev/home";
        QTest::newRow("home itself") << QStringLiteral("/home") << "/dev/home";
        QTest::newRow("unclean path") << QStringLiteral("/opt/../home/./user") << "/dev/home";
        QTest::newRow("not yet created") << QStringLiteral("/home/user/new/deeper") << "/dev/home";
        QTest::newRow("under opt") << QStringLiteral("/opt/file.txt") << "/dev/root";
        QTest::newRow("sibling of home") << QStringLiteral("/homework/file.txt") << "/dev/root";
        QTest::newRow("not yet created sibling") << QStringLiteral("/homework2/x") << "/dev/root";
    }

    void fromPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, descriptor);
        FileOverride mtab(Internal::mountTableFile(), m_dir.filePath(QStringLiteral("mtab")));
        QCOMPARE(VolumeInfo::fromPath(at(path)).volumeDescriptor(), descriptor);
    }

    void fromPathOutsideEveryVolume()
    {
        FileOverride mtab(Internal::mountTableFile(), m_dir.filePath(QStringLiteral("mtab")));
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

    void systemMemoryAndVolumes()
    {
        QVERIFY(LumoUpdater::installedMemory() > 0);
        const VolumeInfo root = VolumeInfo::fromPath(QDir::currentPath());
        QVERIFY(!root.mountPath().isEmpty());
        QVERIFY(root.size() > 0);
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
