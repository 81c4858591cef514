#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <cerrno>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace EntryTest;

// The sample installer checks the free space of the volume the target is
// on: here a 1 GiB tmpfs outside the temporary directory, below which the
// machine's own volume may have far more room. (Big enough for the
// maintenance tool, which a sanitized build makes large.)
class tst_DiskSpace : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init() { QVERIFY(resetDirectory()); }
    void target_data();
    void target();

private:
    QTemporaryDir m_fixture;
    QString m_tmpfs;
    QString m_noTmpfs; // why there is none
};

void tst_DiskSpace::initTestCase()
{
    QVERIFY(m_fixture.isValid());
    // A mount namespace of this process and its children alone: the tmpfs
    // goes when the test ends, however it ends.
    if (::geteuid() != 0) {
        m_noTmpfs = QStringLiteral("mounting a tmpfs needs root");
    } else if (::unshare(CLONE_NEWNS) != 0) {
        m_noTmpfs = QStringLiteral("no private mount namespace: %1").arg(qt_error_string(errno));
    } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_noTmpfs = QStringLiteral("cannot make the mounts private (is / a mount point?): %1")
                        .arg(qt_error_string(errno));
    } else {
        const QString point = QCoreApplication::applicationDirPath() + QStringLiteral("/diskspace-tmpfs");
        QDir().mkpath(point);
        if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1g") == 0)
            m_tmpfs = point;
        else
            m_noTmpfs = QStringLiteral("cannot mount a tmpfs: %1").arg(qt_error_string(errno));
    }
}

void tst_DiskSpace::cleanupTestCase()
{
    if (!m_tmpfs.isEmpty())
        ::umount(QFile::encodeName(m_tmpfs).constData());
}

void tst_DiskSpace::target_data()
{
    QTest::addColumn<qint64>("declared"); // sample.base's uncompressed size in the repository
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("larger than the tmpfs") << qint64(2) * 1024 * 1024 * 1024 << 3
        << "Not enough disk space to store all selected components! 1.00 GB are available, "
           "while the minimum required is 2.00 GB.";
    QTest::newRow("fits") << qint64(10) * 1024 * 1024 << 0 << "Installation will use 10.00 MB of disk space.";
}

void tst_DiskSpace::target()
{
    QFETCH(qint64, declared);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (m_tmpfs.isEmpty())
        QSKIP(qPrintable(m_noTmpfs));

    // The sample repository, its package declaring another size.
    const QString repository = m_dir->filePath(QStringLiteral("repository"));
    QDirIterator it(QStringLiteral(TAVLO_SAMPLE_DIR "/repository"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = repository + QLatin1Char('/')
            + QDir(QStringLiteral(TAVLO_SAMPLE_DIR "/repository")).relativeFilePath(source);
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(QFile::copy(source, copy));
    }
    QFile updates(repository + QStringLiteral("/Updates.xml"));
    QVERIFY(updates.open(QIODevice::ReadWrite));
    QString xml = QString::fromUtf8(updates.readAll());
    const QRegularExpression base(QStringLiteral("(<Name>sample\\.base</Name>.*?UncompressedSize=\")\\d+"),
                                  QRegularExpression::DotMatchesEverythingOption);
    QVERIFY(xml.contains(base));
    xml.replace(base, QStringLiteral("\\1") + QString::number(declared));
    updates.resize(0);
    updates.write(xml.toUtf8());
    updates.close();

    QTemporaryDir target(m_tmpfs + QStringLiteral("/target-XXXXXX"));
    QVERIFY(target.isValid());
    const QString root = target.filePath(QStringLiteral("SampleSDK"));
    const Outcome outcome = runProgram(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
        { QStringLiteral("install"), QStringLiteral("sample.base"), QStringLiteral("--root"), root,
          QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
          QStringLiteral("--set-temp-repository"), QUrl::fromLocalFile(repository).toString(),
          QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
        60000);
    const QString all = outcome.all();
    QVERIFY2(all.contains(message), qPrintable(all));
    QVERIFY2(outcome.exitCode == exitCode, qPrintable(all.right(1500)));
    QCOMPARE(QFileInfo::exists(root + QStringLiteral("/bin/hello")), exitCode == 0);
}

QTEST_GUILESS_MAIN(tst_DiskSpace)
#include "tst_diskspace.moc"
