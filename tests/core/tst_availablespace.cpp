#include "calculatorfixture.h"

#include "component.h"
#include "packagemanagercore.h"
#include "settings.h"
#include "sysinfo_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cerrno>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Tavlo;
using ComponentFixture::makeCore;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Points the sysinfo functions at another mount table while it lives.
class MountTableOverride
{
public:
    explicit MountTableOverride(const QStringList &files)
        : m_previous(LumoUpdater::Internal::mountTableFiles())
    {
        if (!files.isEmpty())
            LumoUpdater::Internal::mountTableFiles() = files;
    }
    ~MountTableOverride() { LumoUpdater::Internal::mountTableFiles() = m_previous; }

private:
    QStringList m_previous;
};

} // namespace

// The disk-space check before a run: the target's own volume is what counts,
// also where it is a small tmpfs and where no listed mount point holds it.
class tst_AvailableSpace : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_tmpfs;        // a 64 MiB tmpfs, empty when none could be mounted
    QString m_noTmpfsReason;

    QString chrootTable() const { return m_dir.filePath(QStringLiteral("chroot-mtab")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // What a chroot shows: no "/" and nothing that holds the target.
        QFile table(chrootTable());
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("proc /proc proc rw,nosuid 0 0\n");
        table.close();

        // The tmpfs outside the temporary directory, in a mount namespace of
        // this process alone so that it goes when the test ends.
        if (::geteuid() != 0) {
            m_noTmpfsReason = QStringLiteral("mounting a tmpfs needs root");
        } else if (::unshare(CLONE_NEWNS) != 0) {
            m_noTmpfsReason = QStringLiteral("no private mount namespace: %1").arg(qt_error_string(errno));
        } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_noTmpfsReason = QStringLiteral("cannot make the mounts private (is / a mount point?): %1")
                                  .arg(qt_error_string(errno));
        } else {
            const QString point = QDir(QCoreApplication::applicationDirPath()).filePath(
                QStringLiteral("availablespace-tmpfs"));
            QDir().mkpath(point);
            if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=64m") == 0)
                m_tmpfs = point;
            else
                m_noTmpfsReason = QStringLiteral("cannot mount a tmpfs: %1").arg(qt_error_string(errno));
        }
    }

    void cleanupTestCase()
    {
        if (!m_tmpfs.isEmpty())
            ::umount(QFile::encodeName(m_tmpfs).constData());
    }

    void check_data()
    {
        QTest::addColumn<QString>("volume"); // "system", "chroot" or "tmpfs"
        QTest::addColumn<qint64>("size");     // of the one package to install
        QTest::addColumn<bool>("enough");
        QTest::addColumn<QString>("message"); // a pattern

        const qint64 huge = qint64(1) << 50;
        const QString use = QStringLiteral("^Installation will use %1 of disk space\\.$");
        // The folder and what it lacks are named; TARGET stands for the folder.
        const QString both = QStringLiteral("^Not enough disk space to store temporary files and the "
            "installation in \"TARGET\": .* are available, while the minimum required is 1\\.00 PB; "
            ".* more is needed\\.$");
        QTest::newRow("fits") << "system" << 3 * MiB << true << use.arg("3\\.00 MB");
        QTest::newRow("too large") << "system" << huge << false << both;
        // No listed mount point holds the target: the sizes come from the
        // path itself instead of the check being skipped.
        QTest::newRow("chroot, fits") << "chroot" << 3 * MiB << true << use.arg("3\\.00 MB");
        QTest::newRow("chroot, too large") << "chroot" << huge << false << both;
        // The cache is on the volume below, the target in the tmpfs.
        QTest::newRow("tmpfs, fits") << "tmpfs" << 10 * MiB << true
            << QStringLiteral("^The volume you selected for installation seems to have sufficient space for "
                              "installation, but there will be less than 100 MB available afterwards\\. "
                              "Installation will use 10\\.00 MB of disk space\\.$");
        QTest::newRow("tmpfs, too large") << "tmpfs" << 100 * MiB << false
            << QStringLiteral("^Not enough disk space to store all selected components in \"TARGET\": "
                              "64\\.00 MB are available, while the minimum required is 100\\.00 MB; "
                              "36\\.00 MB more is needed\\.$");
        QTest::newRow("tmpfs, almost full") << "tmpfs" << 64 * MiB - 100 * 1024 << true
            << QStringLiteral("^The volume you selected for installation seems to have sufficient space for "
                              "installation, but there will be less than 1% of the volume's space available "
                              "afterwards\\. Installation will use 63\\.90 MB of disk space\\.$");
    }

    void check()
    {
        QFETCH(QString, volume);
        QFETCH(qint64, size);
        QFETCH(bool, enough);
        QFETCH(QString, message);
        if (volume == QLatin1String("tmpfs") && m_tmpfs.isEmpty())
            QSKIP(qPrintable(m_noTmpfsReason));

        const MountTableOverride table(volume == QLatin1String("chroot") ? QStringList { chrootTable() }
                                                                         : QStringList());
        const QString base = volume == QLatin1String("tmpfs") ? m_tmpfs : m_dir.path();
        auto core = makeCore();
        // The test program is no installer to copy: the components alone count.
        core->disableWriteMaintenanceTool();
        core->settings().setLocalCachePath(m_dir.filePath(QStringLiteral("cache")));
        core->setValue(QStringLiteral("TargetDir"), base + QStringLiteral("/not/yet/created"));
        const auto byName = CalculatorFixture::addComponents(core.get(), { QStringLiteral("A|||||c") });
        byName.value(QStringLiteral("A"))->setValue(QStringLiteral("UncompressedSize"), QString::number(size));
        QVERIFY(core->calculateComponentsToInstall());
        QCOMPARE(core->orderedComponentsToInstall().size(), 1);

        message.replace(QLatin1String("TARGET"),
                        QRegularExpression::escape(base + QStringLiteral("/not/yet/created")));
        QSignalSpy changed(core.get(), &PackageManagerCore::availableSpaceChanged);
        QCOMPARE(core->checkAvailableSpace(), enough);
        QVERIFY2(QRegularExpression(message).match(core->availableSpaceMessage()).hasMatch(),
                 qPrintable(core->availableSpaceMessage()));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<PackageManagerCore::SpaceInfo>(),
                 enough ? PackageManagerCore::Sufficient : PackageManagerCore::Insufficient);
    }
};

QTEST_GUILESS_MAIN(tst_AvailableSpace)

#include "tst_availablespace.moc"
