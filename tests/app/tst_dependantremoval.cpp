/*
 * Installs a package from a small repository and then removes the package it depends on, to see
 * that both go. A data table supplies the dependency list of ex.plugin, and one test body writes
 * the repository, runs the installer, runs the installed maintenance tool and checks files and
 * registry. The installer is prepared once before the rows, while the folder is reset before each
 * of them. Within a row the steps build on each other: the removal works on what the installation
 * just left.
 */
#include "hostilerepositoryfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

using namespace EntryTest;
using TestSupport::RepositoryPackage;

// Removing a package through the maintenance tool takes the packages that
// depend on it along, whichever form their dependency is written in.
class tst_DependantRemoval : public HostileRepositoryFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the rows; if it fails, none of them runs.
    void initTestCase()
    {
        const QString error = makeInstaller();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() { QVERIFY(resetDirectory()); }
    void removeTakesDependants_data();
    void removeTakesDependants();
};

void tst_DependantRemoval::removeTakesDependants_data()
{
    QTest::addColumn<QStringList>("dependencies"); // of ex.plugin

    QTest::newRow("name") << QStringList{ QStringLiteral("ex.core") };
    QTest::newRow("name and colon") << QStringList{ QStringLiteral("ex.core:") };
    QTest::newRow("at least") << QStringList{ QStringLiteral("ex.core:>=1.0.0") };
    QTest::newRow("newer than") << QStringList{ QStringLiteral("ex.core:>0.9") };
    QTest::newRow("at most") << QStringList{ QStringLiteral("ex.core:<=1.0.0") };
    QTest::newRow("exactly") << QStringList{ QStringLiteral("ex.core:=1.0.0") };
    // Here the version follows a dash and no colon, so the name has to be told apart from
    // "-1.0.0".
    QTest::newRow("dash and version") << QStringList{ QStringLiteral("ex.core-1.0.0") };
    // Joined, this reads "ex.other, ex.core:>=1.0.0", so the entry that matters starts after a
    // blank. It is also the one row that installs ex.other, which the last check relies on through
    // size() > 1.
    QTest::newRow("second of two, after a blank")
        << QStringList{ QStringLiteral("ex.other"), QStringLiteral("ex.core:>=1.0.0") };
}

void tst_DependantRemoval::removeTakesDependants()
{
    QFETCH(QStringList, dependencies);

    RepositoryPackage core = package(QStringLiteral("ex.core"), { { QStringLiteral("core.txt"), "core" } });
    RepositoryPackage other = package(QStringLiteral("ex.other"), { { QStringLiteral("other.txt"), "other" } });
    RepositoryPackage plugin = package(QStringLiteral("ex.plugin"), { { QStringLiteral("plugin.txt"), "plugin" } });
    plugin.dependencies = dependencies; // written joined by ", "
    QVERIFY(writeRepository({ core, other, plugin }));

    const QString root = m_dir->filePath(QStringLiteral("Hostile"));
    // Names ex.plugin alone: core.txt can arrive only if the installer resolved the dependency.
    Outcome outcome = install(m_installer, root, { QStringLiteral("ex.plugin") });
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all().right(3000)));
    QVERIFY(QFileInfo::exists(root + QLatin1String("/core.txt")));
    QVERIFY(QFileInfo::exists(root + QLatin1String("/plugin.txt")));

    const QString tool = root + QLatin1String("/maintenancetool");
    // Names ex.core alone, so plugin.txt disappears only if the tool finds the dependant itself.
    outcome = runProgram(tool, { QStringLiteral("remove"), QStringLiteral("ex.core"),
                                 QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")),
                                 QStringLiteral("--confirm-command") }, 50000);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.all().right(3000)));
    QVERIFY2(!QFileInfo::exists(root + QLatin1String("/core.txt")), qPrintable(outcome.all()));
    QVERIFY2(!QFileInfo::exists(root + QLatin1String("/plugin.txt")), qPrintable(outcome.all()));

    // Files and registry are checked separately, as a package whose files are gone could still be
    // registered.
    const QByteArray registry = fileBytes(root + QLatin1String("/components.xml"));
    QVERIFY2(!registry.contains("<Name>ex.plugin</Name>"), registry.constData());
    QVERIFY2(!registry.contains("<Name>ex.core</Name>"), registry.constData());
    // A package the removed one does not reach stays.
    QCOMPARE(registry.contains("<Name>ex.other</Name>"), dependencies.size() > 1);
}

QTEST_GUILESS_MAIN(tst_DependantRemoval)
#include "tst_dependantremoval.moc"
