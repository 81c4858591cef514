/*
 * Installs from a repository that holds one ordinary package and one whose archive also carries a
 * script under a path the installation uses for itself. Each data row gives that path and whether
 * the bad package is added to an existing installation or comes with a fresh one. The fixture
 * supplies the installer, the directory and the repository; the verdict comes from exit codes,
 * output text and the bytes left on disk.
 */
#include "hostilerepositoryfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

using namespace EntryTest;
using TestSupport::RepositoryFile;
using TestSupport::RepositoryPackage;

// Repositories whose packages name the installation's own files.
class tst_HostileRepository : public HostileRepositoryFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString error = makeInstaller();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() { QVERIFY(resetDirectory()); }
    void protectedEntries_data();
    void protectedEntries();
};

void tst_HostileRepository::protectedEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("throughTool"); // else a fresh installer run

    QTest::newRow("tool, by the maintenance tool") << "maintenancetool" << true;
    QTest::newRow("registry, by the maintenance tool") << "components.xml" << true;
    QTest::newRow("tool, by the installer") << "maintenancetool" << false;
    QTest::newRow("resources, by the installer") << "installerResources/good/content.txt" << false;
}

// A package whose archive names the installation's own files fails and
// rolls back; those files stay as they were and are never recorded as the
// package's, so that no later removal takes them away.
void tst_HostileRepository::protectedEntries()
{
    QFETCH(QString, entry);
    QFETCH(bool, throughTool);

    const QByteArray script = "#!/bin/sh\necho taken over\n";
    QVERIFY(writeRepository({
        package(QStringLiteral("good"), { { QStringLiteral("share/good.txt"), "good\n" } }),
        package(QStringLiteral("evil"), { { QStringLiteral("share/evil.txt"), "evil\n" },
                                          { entry, script, 0755 } }) }));
    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    const QString tool = root + QLatin1String("/maintenancetool");

    Outcome outcome;
    if (throughTool) {
        outcome = install(m_installer, root, { QStringLiteral("good") });
        QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all()));
        // Read between the two runs, once "good" is registered: the failed second run must leave
        // both files byte for byte the same.
        const QByteArray toolBytes = fileBytes(tool);
        const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
        // Guards the comparison below, which would prove nothing if both reads came back empty.
        QVERIFY(toolBytes.size() > 1000);

        outcome = install(tool, root, { QStringLiteral("evil") });
        QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.all()));
        QCOMPARE(fileBytes(tool), toolBytes);
        QCOMPARE(fileBytes(root + QLatin1String("/components.xml")), registry);
    } else {
        outcome = install(m_installer, root, { QStringLiteral("good"), QStringLiteral("evil") });
        QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.all()));
        QVERIFY(!outcome.all().contains(QLatin1String("Components installed successfully")));
        // A fresh run has no earlier bytes to compare with, so this only demands that the path
        // does not hold the archive's script.
        QVERIFY(fileBytes(root + QLatin1Char('/') + entry) != script);
    }
    QVERIFY2(outcome.all().contains(QLatin1String("a file of the installation itself")),
             qPrintable(outcome.all()));
    // This entry is harmless in itself; its absence shows that the whole package was undone, not
    // just the one entry refused.
    QVERIFY(!QFileInfo::exists(root + QLatin1String("/share/evil.txt")));
    QVERIFY(!fileBytes(root + QLatin1String("/components.xml")).contains("evil"));
}

QTEST_GUILESS_MAIN(tst_HostileRepository)
#include "tst_hostilerepository.moc"
