/*
 * Runs the silent uninstall command on a registry holding one component, base, with names that are
 * not in it or with no names at all. It checks the returned status, the warnings and that the
 * registry file is still there afterwards.
 */
#include "componentfixture.h"

#include "packagemanagercore.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Tavlo;

// What the remove command answers when nothing it names can be removed.
class tst_UninstallCommand : public QObject
{
    Q_OBJECT

private slots:
    void nothingRemoved_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("warning"); // empty for none

        // Not installed: gone already, so the run's own status stands.
        QTest::newRow("not installed") << QStringList { "nosuch" } << int(PackageManagerCore::Success)
            << "Cannot uninstall component nosuch. Component not found in install tree.";
        // The row holds the warning for the last name; the test itself adds the one for nosuch.
        QTest::newRow("two not installed") << QStringList { "nosuch", "other" } << int(PackageManagerCore::Success)
            << "Cannot uninstall component other. Component not found in install tree.";
        // Without names there is nothing to warn about, yet the status is Canceled and not
        // Success.
        QTest::newRow("no names") << QStringList() << int(PackageManagerCore::Canceled) << QString();
    }

    void nothingRemoved()
    {
        QFETCH(QStringList, names);
        QFETCH(int, status);
        QFETCH(QString, warning);

        QTemporaryDir target;
        QVERIFY(ComponentFixture::writeRegistry(target.path(), { "base" }));
        auto core = ComponentFixture::makeCore(BinaryMarker::PackageManager,
                                               { { QStringLiteral("TargetDir"), target.path() } });
        // An expected message that does not arrive fails the test, so the row without a warning
        // must not register one.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        if (names.size() == 2)
            QTest::ignoreMessage(QtWarningMsg, "Cannot uninstall component nosuch. Component not found in install tree.");
        QCOMPARE(int(core->uninstallComponentsSilently(names)), status);
        // A command that removes nothing must leave the installation's registry in place.
        QVERIFY(QFileInfo::exists(target.filePath(QStringLiteral("components.xml"))));
    }
};

QTEST_GUILESS_MAIN(tst_UninstallCommand)

#include "tst_uninstallcommand.moc"
