/*
 * Checks that one package with an unusable name does not spoil a repository for the others. Each
 * row replaces one piece of the repository's metadata with text that contains path parts. The test
 * first asks for the bad package and expects a failure with the reason, then installs the good one
 * from the same repository into the same folder.
 */
#include "hostilerepositoryfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

using namespace EntryTest;
using TestSupport::RepositoryFile;
using TestSupport::RepositoryPackage;

// Packages whose name, version or archive name cannot be a file name.
class tst_UnusableNames : public HostileRepositoryFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString error = makeInstaller();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() { QVERIFY(resetDirectory()); }
    void unusableNames_data();
    void unusableNames();
};

void tst_UnusableNames::unusableNames_data()
{
    QTest::addColumn<QByteArray>("from");
    // Replaces the text in "from" when the repository is written. That text has to match the
    // metadata exactly, or the package stays usable and the first run succeeds.
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("reason");

    // The replacement changes the name itself, so this row must ask for "../../etc"; the other two
    // still ask for "bad".
    QTest::newRow("name") << QByteArray("<Name>bad</Name>") << QByteArray("<Name>../../etc</Name>")
        << "../../etc" << "Cannot use component \"../../etc\": its name cannot be used as a file name.";
    QTest::newRow("version") << QByteArray("<Version>9.9.9</Version>")
        << QByteArray("<Version>1/../../x</Version>") << "bad"
        << "Cannot use component \"bad\": its version \"1/../../x\" cannot be used as a file name.";
    QTest::newRow("archive") << QByteArray("<DownloadableArchives>bad.7z")
        << QByteArray("<DownloadableArchives>../bad.7z") << "bad"
        << "Cannot use component \"bad\": its archive \"../bad.7z\" cannot be used as a file name.";
}

// A package left out for its names is neither installed nor registered, and
// a run that asked for it fails with the reason; the others still install.
void tst_UnusableNames::unusableNames()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, asked);
    QFETCH(QString, reason);

    RepositoryPackage bad = package(QStringLiteral("bad"), { { QStringLiteral("share/bad.txt"), "bad\n" } });
    // This version and the archive name below are the texts that the "version" and "archive" rows
    // look for, so they must be changed together.
    bad.version = QStringLiteral("9.9.9");
    bad.archives.first().name = QStringLiteral("bad.7z");
    QVERIFY(writeRepository({ package(QStringLiteral("good"), { { QStringLiteral("share/good.txt"), "good\n" } }),
                              bad }, from, to));
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));

    Outcome outcome = install(m_installer, root, { asked });
    QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.all()));
    QVERIFY2(outcome.all().contains(reason), qPrintable(outcome.all()));
    QVERIFY(!outcome.all().contains(QLatin1String("Components installed successfully")));
    // The failed run must leave no registry, so the second run starts on a folder without an
    // installation.
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/components.xml")));

    outcome = install(m_installer, root, { QStringLiteral("good") });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
    QVERIFY(QFileInfo::exists(root + QLatin1String("/share/good.txt")));
    const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY(registry.contains("<Name>good</Name>"));
    // Searches for the bare words: "bad" covers two rows, and "etc" the one where the package was
    // renamed.
    QVERIFY2(!registry.contains("bad") && !registry.contains("etc"), registry.constData());
}

QTEST_GUILESS_MAIN(tst_UnusableNames)
#include "tst_unusablenames.moc"
