#include "fakestopprocessforupdateoperation.h"
#include "licenseoperation.h"
#include "mkdiroperation.h"
#include "operationfixture.h"
#include "operationtracer.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "binarymarker.h"
#include "packagemanagercore.h"

using namespace Tavlo;
using namespace OperationFixture;

// What the operations take from a real core: its target directory, status,
// variables and running processes.
class tst_OperationsWithCore : public QObject
{
    Q_OBJECT

    std::unique_ptr<PackageManagerCore> m_core;

private slots:
    void initTestCase()
    {
        LumoUpdater::UpdateOperationFactory::instance().registerProduct<LicenseOperation>("License");
    }

    void init()
    {
        m_core = std::make_unique<PackageManagerCore>(BinaryMarker::Installer, QList<OperationBlob>());
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
        m_dir = QDir(m_temporary->path());
        m_core->setValue("TargetDir", m_dir.path());
    }

    void cleanup()
    {
        m_core.reset();
        m_temporary.reset();
    }

    void storedFormRelocatesTargetDirectory()
    {
        m_core->setValue("TargetDir", "/opt/sdk");
        TestOperation operation(m_core.get(), "Copy");
        operation.setArguments({"/opt/sdk/lib/a.so", "/opt/sdk/lib/b.so", "/x/opt/sdk"});
        operation.setValue("backup", QString("/opt/sdk/lib/b.so.bak"));
        operation.setValue("count", 2);
        const QDomElement root = operation.toXml().documentElement();
        const QDomNodeList arguments = root.firstChildElement("arguments").childNodes();
        QCOMPARE(arguments.count(), 3);
        QCOMPARE(arguments.at(0).toElement().text(), QString("@RELOCATABLE_PATH@/lib/a.so"));
        QCOMPARE(arguments.at(1).toElement().text(), QString("@RELOCATABLE_PATH@/lib/b.so"));
        QCOMPARE(arguments.at(2).toElement().text(), QString("/x/opt/sdk"));
        const QDomElement backup = root.firstChildElement("values").firstChildElement("value");
        QCOMPARE(backup.attribute("name"), QString("backup"));
        QCOMPARE(backup.text(), QString("@RELOCATABLE_PATH@/lib/b.so.bak"));
    }

    void failedInstallationUndoesMarkedOperations()
    {
        TestOperation operation(m_core.get(), "Copy");
        operation.setArguments({"a", "b", "UNDOOPERATION", ""});
        QVERIFY(operation.skipUndoOperation());
        m_core->setCanceled();
        QVERIFY(!operation.skipUndoOperation());
    }

    void mkdirUndoFindsTargetDirectory()
    {
        build(m_dir.path(), Tree{{"sub/", ""}});
        LumoUpdater::MkdirOperation operation(m_core.get());
        operation.setArguments({"/elsewhere/sub"});
        operation.setValue("createddir", QString("@RELOCATABLE_PATH@/sub"));
        QVERIFY(operation.undoOperation());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("sub")));
    }

    void licensesShareTheirDirectory()
    {
        LicenseOperation first(m_core.get());
        first.setValue("licenses", QVariantMap{{"a.txt", QString::fromUtf8("Lizenz \u00e4")}});
        QVERIFY2(first.performOperation(), qPrintable(first.errorString()));
        QCOMPARE(first.arguments(), QStringList(m_dir.filePath("Licenses")));

        LicenseOperation second(m_core.get());
        second.setValue("licenses", QVariantMap{{"b.txt", "B"}});
        QVERIFY(second.performOperation());
        QCOMPARE(snapshot(m_dir.path()), Tree({{"Licenses/", ""}, {"Licenses/a.txt", QString::fromUtf8("Lizenz \u00e4")},
                                               {"Licenses/b.txt", "B"}}));
        QVERIFY(second.undoOperation());
        QCOMPARE(snapshot(m_dir.path()), Tree({{"Licenses/", ""}, {"Licenses/a.txt", QString::fromUtf8("Lizenz \u00e4")}}));
        QVERIFY(first.undoOperation());
        QCOMPARE(snapshot(m_dir.path()), Tree());
    }

    // Components often ship a licence file of one name: each keeps its own.
    void licensesOfComponentsStayApart()
    {
        LicenseOperation first(m_core.get());
        first.setValue("component", QString("A"));
        first.setValue("licenses", QVariantMap{{"copyright.txt", "A's terms"}});
        QVERIFY2(first.performOperation(), qPrintable(first.errorString()));
        QCOMPARE(first.arguments(), QStringList(m_dir.filePath("Licenses/A")));

        LicenseOperation second(m_core.get());
        second.setValue("component", QString("lib-b"));
        second.setValue("licenses", QVariantMap{{"copyright.txt", "B's terms"}});
        QVERIFY(second.performOperation());
        QCOMPARE(snapshot(m_dir.path()), Tree({{"Licenses/", ""}, {"Licenses/A/", ""},
                                               {"Licenses/A/copyright.txt", "A's terms"},
                                               {"Licenses/lib-b/", ""},
                                               {"Licenses/lib-b/copyright.txt", "B's terms"}}));
        QVERIFY(first.undoOperation());
        QCOMPARE(snapshot(m_dir.path()), Tree({{"Licenses/", ""}, {"Licenses/lib-b/", ""},
                                               {"Licenses/lib-b/copyright.txt", "B's terms"}}));
        QVERIFY(second.undoOperation());
        QCOMPARE(snapshot(m_dir.path()), Tree());
    }

    void componentNamesStayInTheLicenseDirectory_data()
    {
        QTest::addColumn<QString>("component");
        QTest::newRow("parent") << "..";
        QTest::newRow("separator") << "a/../../b";
    }

    void componentNamesStayInTheLicenseDirectory()
    {
        QFETCH(QString, component);
        LicenseOperation operation(m_core.get());
        operation.setValue("component", component);
        operation.setValue("licenses", QVariantMap{{"copyright.txt", "text"}});
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(snapshot(m_dir.path()), Tree());
    }

    void licenseNamesStayInTheirDirectory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../outside.txt";
        QTest::newRow("deeper parent") << "sub/../../outside.txt";
        QTest::newRow("missing subdirectory") << "sub/a.txt";
    }

    void licenseNamesStayInTheirDirectory()
    {
        QFETCH(QString, name);
        LicenseOperation operation(m_core.get());
        operation.setValue("licenses", QVariantMap{{name, "text"}});
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(operation.errorString(), QString("Can not write license file \"%1\".").arg(name));
        QCOMPARE(snapshot(m_dir.path()), Tree({{"Licenses/", ""}}));
    }

    void fakeStopNamesRunningPrograms()
    {
        // A copy of its own, so that no other program on the machine matches.
        const QString sleep = m_dir.filePath("napper");
        if (!QFile::copy(QStandardPaths::findExecutable("sleep"), sleep))
            QSKIP("No sleep program to copy here.");
        QVERIFY(QFile::setPermissions(sleep, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Tavlo::FakeStopProcessForUpdateOperation operation(m_core.get());
        operation.setArguments({"/opt/a/bin/app,," + sleep});
        QVERIFY(operation.undoOperation());
        QCOMPARE(operation.error(), 0);

        QProcess process;
        process.start(sleep, {"30"});
        QVERIFY(process.waitForStarted());
        QVERIFY(!operation.undoOperation());
        QCOMPARE(operation.errorString(),
                 QString("This process should be stopped before continuing: %1").arg(sleep));
        operation.setArguments({sleep + "," + sleep});
        QVERIFY(!operation.undoOperation());
        QCOMPARE(operation.errorString(),
                 QString("These processes should be stopped before continuing: \n   \u2022 %1\n   \u2022 %1").arg(sleep));
        process.kill();
        process.waitForFinished();
    }

    void tracerShowsReplacedVariables()
    {
        m_core->setValue("Probe", "value");
        TestOperation operation(m_core.get(), "Copy");
        operation.setArguments({"@Probe@/x"});
        operation.setRequiresUnreplacedVariables(true);
        QTest::ignoreMessage(QtDebugMsg, "perform  operation: Copy");
        QTest::ignoreMessage(QtDebugMsg, "\t- arguments: value/x");
        QTest::ignoreMessage(QtDebugMsg, "Done");
        OperationTracer tracer(&operation);
        tracer.trace("perform");
    }

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QDir m_dir;
};

OPERATION_TEST_MAIN(tst_OperationsWithCore)

#include "tst_operationswithcore.moc"
