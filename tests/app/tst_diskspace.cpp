#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include "privatetmpfs.h"

#include <memory>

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
    void smallVolume();

private:
    // Writes the sample repository into the case's folder, its base
    // package declaring the given uncompressed size; its path.
    QString sampleRepository(qint64 declared);

    QTemporaryDir m_fixture;
    std::unique_ptr<PrivateTmpfs> m_tmpfs;
};

void tst_DiskSpace::initTestCase()
{
    QVERIFY(m_fixture.isValid());
    m_tmpfs = std::make_unique<PrivateTmpfs>(
        QCoreApplication::applicationDirPath() + QStringLiteral("/diskspace-tmpfs"), QStringLiteral("1g"));
}

void tst_DiskSpace::cleanupTestCase()
{
    m_tmpfs.reset();
}

void tst_DiskSpace::target_data()
{
    QTest::addColumn<qint64>("declared"); // sample.base's uncompressed size in the repository
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // a pattern: the maintenance tool is counted too

    QTest::newRow("larger than the tmpfs") << qint64(2) * 1024 * 1024 * 1024 << 3
        << "Not enough disk space to store all selected components in \"[^\"]+\": 1\\.00 GB are available, "
           "while the minimum required is 2\\.\\d\\d GB; 1\\.\\d\\d GB more is needed\\.";
    QTest::newRow("fits") << qint64(10) * 1024 * 1024 << 0
        << "Installation will use \\d+\\.\\d\\d MB of disk space\\.";
}

void tst_DiskSpace::target()
{
    QFETCH(qint64, declared);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (!m_tmpfs->isMounted())
        QSKIP(qPrintable(m_tmpfs->whyNot()));

    const QString repository = sampleRepository(declared);
    QVERIFY(!repository.isEmpty());
    QTemporaryDir target(m_tmpfs->path() + QStringLiteral("/target-XXXXXX"));
    QVERIFY(target.isValid());
    const QString root = target.filePath(QStringLiteral("SampleSDK"));
    const Outcome outcome = runProgram(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
        { QStringLiteral("install"), QStringLiteral("sample.base"), QStringLiteral("--root"), root,
          QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
          QStringLiteral("--set-temp-repository"), QUrl::fromLocalFile(repository).toString(),
          QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
        60000);
    const QString all = outcome.all();
    QVERIFY2(all.contains(QRegularExpression(message)), qPrintable(all.right(1500)));
    QVERIFY2(outcome.exitCode == exitCode, qPrintable(all.right(1500)));
    QCOMPARE(QFileInfo::exists(root + QStringLiteral("/bin/hello")), exitCode == 0);
}

QString tst_DiskSpace::sampleRepository(qint64 declared)
{
    const QString repository = m_dir->filePath(QStringLiteral("repository"));
    const QDir sample(QStringLiteral(TAVLO_SAMPLE_DIR "/repository"));
    QDirIterator it(sample.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = repository + QLatin1Char('/') + sample.relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(source, copy))
            return QString();
    }
    QFile updates(repository + QStringLiteral("/Updates.xml"));
    if (!updates.open(QIODevice::ReadWrite))
        return QString();
    QString xml = QString::fromUtf8(updates.readAll());
    const QRegularExpression base(QStringLiteral("(<Name>sample\\.base</Name>.*?UncompressedSize=\")\\d+"),
                                  QRegularExpression::DotMatchesEverythingOption);
    if (!xml.contains(base))
        return QString();
    xml.replace(base, QStringLiteral("\\1") + QString::number(declared));
    updates.resize(0);
    updates.write(xml.toUtf8());
    return repository;
}

// A volume far smaller than the maintenance tool: the run is refused before
// it writes anything, instead of ending without a tool to remove what it
// wrote.
void tst_DiskSpace::smallVolume()
{
    // Smaller than the maintenance tool the installation counts, whose size
    // differs much between builds (sanitized, plain, cross-built); the
    // sample's own files are a few hundred bytes.
    const qint64 tool = QFileInfo(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer")).size();
    QVERIFY(tool > 0);
    const PrivateTmpfs small(m_dir->filePath(QStringLiteral("small")),
                             QString::number(tool / 2 / 1024) + QLatin1Char('k'));
    if (!small.isMounted())
        QSKIP(qPrintable(small.whyNot()));
    const QString root = small.path() + QStringLiteral("/SDK");
    const Outcome outcome = runProgram(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"),
        { QStringLiteral("install"), QStringLiteral("--root"), root,
          QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
          QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
        60000);
    const QString all = outcome.all();
    QVERIFY2(outcome.exitCode != 0, qPrintable(all));
    QVERIFY2(all.contains(QLatin1String("Not enough disk space")), qPrintable(all));
    QVERIFY2(!all.contains(QLatin1String("Installation finished!")), qPrintable(all));
    QVERIFY2(QDir(root).isEmpty(), qPrintable(QDir(root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(u' ')));
}

QTEST_GUILESS_MAIN(tst_DiskSpace)
#include "tst_diskspace.moc"
