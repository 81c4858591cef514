#include "componentfixture.h"
#include "repositorybuilder.h"

#include "binaryformatenginehandler.h"
#include "messageboxhandler.h"
#include "updateoperation.h"

#include <QtQml/QJSEngine>
#include "init.h"
#include "messageboxhandler.h"

#include <QtTest/QtTest>

using namespace Tavlo;
using namespace ComponentFixture;
using LumoUpdater::UpdateOperation;

namespace {

QStringList names(const QList<UpdateOperation *> &operations)
{
    QStringList result;
    for (const UpdateOperation *operation : operations)
        result.append(operation->name());
    return result;
}

// The target an operation sees for a text with installer variables.
QString targetArgument(PackageManagerCore *core, const UpdateOperation *operation,
                       const QString &text)
{
    return operation->requiresUnreplacedVariables() ? text : core->replaceVariables(text);
}

} // namespace

class tst_ComponentOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Tavlo::init();
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
        // A real 7z archive and a file that no archive handler reads.
        TestSupport::RepositorySpec spec;
        TestSupport::RepositoryPackage package;
        package.name = QStringLiteral("A");
        package.archives.first().files = { { QStringLiteral("bin/tool"), "tool", 0755, {} } };
        spec.packages = { package };
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, m_dir.path(), &error), qPrintable(error));
        m_archive = m_dir.filePath(QStringLiteral("A/1.0.0content.7z"));
        m_plainFile = m_dir.filePath(QStringLiteral("readme.txt"));
        QFile plain(m_plainFile);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not an archive");
        plain.close();

        BinaryFormatEngineHandler *handler = BinaryFormatEngineHandler::instance();
        handler->registerResource(QStringLiteral("installer://A/1.0content.7z"), m_archive);
        handler->registerResource(QStringLiteral("installer://A/1.0content.7z.sha1"),
                                  m_archive + QLatin1String(".sha1"));
        handler->registerResource(QStringLiteral("installer://A/2.0content.7z"), m_archive);
        handler->registerResource(QStringLiteral("installer://P/1.0readme.txt"), m_plainFile);
    }

    void cleanup()
    {
        // No test waits for a person.
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
    }

    // Resources of other versions are left out; the checksum of an existing
    // archive gets no operation; the archive is extracted into the target.
    void archivesOfTheVersion()
    {
        auto core = makeCore();
        core->setValue(QStringLiteral("TargetDir"), m_dir.path());
        std::unique_ptr<Component> a(makeComponent(core.get(), QStringLiteral("A"),
                                                   { { QStringLiteral("Version"), QStringLiteral("1.0") } }));
        QCOMPARE(a->archives(), QStringList({ QStringLiteral("installer://A/1.0content.7z"),
                                              QStringLiteral("installer://A/1.0content.7z.sha1") }));

        const QList<UpdateOperation *> unpack = a->operations(UpdateOperation::Unpack);
        QCOMPARE(names(unpack), QStringList({ QStringLiteral("Extract") }));
        QCOMPARE(unpack.first()->arguments(),
                 QStringList({ QStringLiteral("installer://A/1.0content.7z"),
                               targetArgument(core.get(), unpack.first(),
                                              QStringLiteral("@TargetDir@")) }));
        QCOMPARE(unpack.first()->value(QStringLiteral("component")).toString(),
                 QStringLiteral("A"));
        QVERIFY(a->operationsCreatedSuccessfully());
    }

    // A resource that no handler reads is copied below the target directory.
    void unsupportedResourceIsCopied()
    {
        auto core = makeCore();
        std::unique_ptr<Component> p(makeComponent(core.get(), QStringLiteral("P"),
                                                   { { QStringLiteral("Version"), QStringLiteral("1.0") } }));
        const QList<UpdateOperation *> install = p->operations(UpdateOperation::Install);
        QCOMPARE(names(install), QStringList({ QStringLiteral("Copy"),
                                               QStringLiteral("MinimumProgress") }));
        QCOMPARE(install.first()->arguments().value(1),
                 targetArgument(core.get(), install.first(),
                                QStringLiteral("@TargetDir@/1.0readme.txt")));
    }

    // Package-description operations: Extract targets by archive name or for
    // all archives, the others in order; an unknown name asks the user.
    void packageDescriptionOperations_data()
    {
        QTest::addColumn<QString>("operations");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("extractTarget");
        QTest::addColumn<QStringList>("installNames");
        QTest::addColumn<bool>("createdSuccessfully");

        const QString perArchive = QStringLiteral(
            "<Operation name=\"Extract\"><Argument>@TargetDir@/lib</Argument>"
            "<Argument>content.7z</Argument></Operation>");
        const QString forAll = QStringLiteral(
            "<Operation name=\"Extract\"><Argument>@TargetDir@/opt</Argument></Operation>");
        const QString mkdir = QStringLiteral(
            "<Operation name=\"Mkdir\"><Argument>@TargetDir@/share</Argument></Operation>");
        const QString unknown = QStringLiteral(
            "<Operation name=\"NoSuchThing\"><Argument>x</Argument></Operation>");

        QTest::newRow("per archive") << perArchive + mkdir << int(QMessageBox::Ok)
                                     << "@TargetDir@/lib"
                                     << QStringList { "Mkdir", "MinimumProgress" } << true;
        QTest::newRow("for all archives") << forAll << int(QMessageBox::Ok) << "@TargetDir@/opt"
                                          << QStringList { "MinimumProgress" } << true;
        QTest::newRow("unknown ignored") << mkdir + unknown + mkdir << int(QMessageBox::Ignore)
                                         << "@TargetDir@"
                                         << QStringList { "Mkdir", "Mkdir", "MinimumProgress" }
                                         << true;
        QTest::newRow("unknown aborted") << unknown + mkdir << int(QMessageBox::Abort)
                                         << "@TargetDir@"
                                         << QStringList { "Mkdir", "MinimumProgress" } << false;
    }

    void packageDescriptionOperations()
    {
        QFETCH(QString, operations);
        QFETCH(int, answer);
        QFETCH(QString, extractTarget);
        QFETCH(QStringList, installNames);
        QFETCH(bool, createdSuccessfully);

        MessageBoxHandler::instance()->setAutomaticAnswer(
            QStringLiteral("OperationDoesNotExistError"), QMessageBox::StandardButton(answer));

        auto core = makeCore();
        MetadataRepository repository;
        const auto updates = repository.updates({ package(
            QStringLiteral("A"), QStringLiteral("<Operations>%1</Operations>").arg(operations),
            QStringLiteral("1.0")) });
        QCOMPARE(updates.size(), size_t(1));
        Component a(core.get());
        a.loadDataFromPackage(updates.front());

        const QList<UpdateOperation *> unpack = a.operations(UpdateOperation::Unpack);
        QCOMPARE(unpack.size(), 1);
        QCOMPARE(unpack.first()->arguments().value(1),
                 targetArgument(core.get(), unpack.first(), extractTarget));
        QCOMPARE(names(a.operations(UpdateOperation::Install)), installNames);
        QCOMPARE(a.operationsCreatedSuccessfully(), createdSuccessfully);
    }

    // Groups filter in list order; explicit operations only without
    // automatic creation; only elevated additions carry "admin" while no
    // elevated client runs.
    void groupsAndExplicitOperations()
    {
        auto core = makeCore();
        Component a(core.get());
        a.setValue(QStringLiteral("Name"), QStringLiteral("A"));
        a.setAutoCreateOperations(false);
        QVERIFY(a.addOperation(QStringLiteral("Mkdir"), { QStringLiteral("/tmp/x") }));
        QVERIFY(a.addElevatedOperation(QStringLiteral("Extract"),
                                       { QStringLiteral("a.7z"), QStringLiteral("/tmp/y") }));
        QVERIFY(a.addOperation(QStringLiteral("Copy"), { QStringLiteral("a"), QStringLiteral("b") }));

        QCOMPARE(names(a.operations(UpdateOperation::Unpack)), QStringList { "Extract" });
        QCOMPARE(names(a.operations(UpdateOperation::Install)), QStringList({ "Mkdir", "Copy" }));
        const QList<UpdateOperation *> all = a.operations(UpdateOperation::All);
        QCOMPARE(names(all), QStringList({ "Mkdir", "Extract", "Copy" }));
        QCOMPARE(all.at(0)->hasValue(QStringLiteral("admin")), false);
        QCOMPARE(all.at(1)->value(QStringLiteral("admin")).toBool(), true);

        // Null parameters are left out, empty ones kept.
        std::unique_ptr<UpdateOperation> created(a.createOperation(
            QStringLiteral("Copy"), QStringLiteral("a"), QString(), QLatin1String(""),
            QStringLiteral("d")));
        QCOMPARE(created->arguments(), QStringList({ "a", "", "d" }));
    }

    void scriptForms_data()
    {
        QTest::addColumn<QString>("script"); // an array of the call's arguments
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("text and array") << "[\"Copy\", \"a\", [\"b\", \"c\"]]" << true
                                        << QStringList { "a", "b", "c" };
        QTest::newRow("name only") << "[\"Mkdir\"]" << false << QStringList();
        QTest::newRow("numbers") << "[\"Mkdir\", 7]" << true << QStringList { "7" };
    }

    void scriptForms()
    {
        QFETCH(QString, script);
        QFETCH(bool, added);
        QFETCH(QStringList, arguments);

        auto core = makeCore();
        Component a(core.get());
        a.setAutoCreateOperations(false);
        QJSEngine engine;
        const QJSValue array = engine.evaluate(script);
        QJSValueList values;
        for (int i = 0; i < array.property(QStringLiteral("length")).toInt(); ++i)
            values.append(array.property(quint32(i)));

        QCOMPARE(a.addElevatedOperation(values), added);
        const QList<UpdateOperation *> all = a.operations(UpdateOperation::All);
        QCOMPARE(all.size(), added ? 1 : 0);
        if (added) {
            QCOMPARE(all.first()->arguments(), arguments);
            QVERIFY(all.first()->value(QStringLiteral("admin")).toBool());
        }
    }

    void downloadableArchivesAndRequests()
    {
        auto core = makeCore();
        std::unique_ptr<Component> a(makeComponent(core.get(), QStringLiteral("A"),
                                                   { { QStringLiteral("Version"), QStringLiteral("2.0") } }));
        a->addDownloadableArchives(QStringLiteral("a.7z, b.7z"));
        QCOMPARE(a->downloadableArchives(), QStringList({ "2.0a.7z", "2.0b.7z" }));
        QCOMPARE(a->downloadableArchives(),
                 QStringList({ "2.0a.7z", "2.0b.7z", "2.0a.7z", "2.0b.7z" }));
        a->removeDownloadableArchive(QStringLiteral("2.0a.7z"));
        QCOMPARE(a->downloadableArchives(),
                 QStringList({ "2.0b.7z", "2.0b.7z", "2.0a.7z", "2.0b.7z" }));

        a->addStopProcessForUpdateRequest(QStringLiteral("/opt//app/./bin/tool"));
        a->setStopProcessForUpdateRequest(QStringLiteral("/x"), true);
        a->setStopProcessForUpdateRequest(QStringLiteral("/x"), false);
        QCOMPARE(a->stopProcessForUpdateRequests(), QStringList { "/opt/app/bin/tool" });

        a->registerPathForUninstallation(QStringLiteral("@TargetDir@/cache"), true);
        a->registerPathForUninstallation(QStringLiteral("@TargetDir@/cache"));
        const QList<std::pair<QString, bool>> expected = { { "@TargetDir@/cache", true },
                                                           { "@TargetDir@/cache", false } };
        QCOMPARE(a->pathsForUninstallation(), expected);
    }

    // Licences add a License operation with the texts by file name.
    void licenseOperation()
    {
        auto core = makeCore();
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/license.txt"), "Terms");
        repository.addFile(QStringLiteral("A/privacy.txt"), "Privacy");
        const auto updates = repository.updates({ package(
            QStringLiteral("A"),
            QStringLiteral("<Licenses><License name=\"Terms\" file=\"license.txt\"/>"
                           "<License name=\"Privacy\" file=\"privacy.txt\"/></Licenses>")) });
        QCOMPARE(updates.size(), size_t(1));
        Component a(core.get());
        a.loadDataFromPackage(updates.front());
        const auto byName = a.licenses();
        QCOMPARE(byName.size(), 2);
        QCOMPARE(byName.value(QStringLiteral("Privacy")).value(QStringLiteral("content")).toString(),
                 QStringLiteral("Privacy"));

        const QList<UpdateOperation *> install = a.operations(UpdateOperation::Install);
        QCOMPARE(names(install), QStringList({ "MinimumProgress", "License" }));
        const QVariantMap licenses = install.last()->value(QStringLiteral("licenses")).toMap();
        QCOMPARE(licenses.size(), 2);
        QCOMPARE(licenses.value(QStringLiteral("license.txt")).toString(), QStringLiteral("Terms"));
        QCOMPARE(licenses.value(QStringLiteral("privacy.txt")).toString(), QStringLiteral("Privacy"));
        QCOMPARE(install.last()->value(QStringLiteral("component")).toString(),
                 QStringLiteral("A"));
    }

private:
    QTemporaryDir m_dir;
    QString m_archive;
    QString m_plainFile;
};

QTEST_MAIN(tst_ComponentOperations)

#include "tst_componentoperations.moc"
