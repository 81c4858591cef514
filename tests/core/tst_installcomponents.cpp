/*
 * Runs the steps of an installation, from choosing components through download and unpacking to
 * registration, against a small repository built once in initTestCase(). makeInstaller() gives a
 * test a core with its own target directory, addComponent() fills it, and
 * calculateComponentsToInstall() has to run before a download. Several tests call the unpack and
 * install steps directly on PackageManagerCorePrivate. Results are read from the texts that
 * Progress collects, the list of operations performed in the session, the core's status and the
 * components.xml on disk. Failures come from FlakyOperation or missing archives, and preset
 * answers stand in for the person at the message box.
 */
#include "componentfixture.h"
#include "repositorybuilder.h"

#include "errors.h"
#include "localpackagehub.h"
#include "messageboxhandler.h"
#include "packagemanagercore_p.h"
#include "progresscoordinator.h"
#include "updateoperation.h"
#include "updateoperationfactory.h"

#include "init.h"
#include "messageboxhandler.h"

#include <QtTest/QtTest>

using namespace Tavlo;
using namespace ComponentFixture;
using LumoUpdater::UpdateOperation;

namespace {

// Fails its first perform steps: arguments are the number of failures
// (-1 for always) and the error code of a failure.
class FlakyOperation : public UpdateOperation
{
public:
    // The name is the same one initTestCase() registers with the factory, through which
    // addOperation() creates the object.
    explicit FlakyOperation(AbstractPackageManager *core)
        : UpdateOperation(core)
    {
        setName(QStringLiteral("Flaky"));
    }
    void backup() override {}
    // Counts the call first, then decides. With "2" as first argument, attempts 1 and 2 fail and
    // attempt 3 returns true; with "-1" the first half of the condition is false, so no attempt
    // succeeds.
    bool performOperation() override
    {
        ++attempts;
        // A missing argument reads as 0, which makes the first attempt succeed.
        const int failures = arguments().value(0).toInt();
        if (failures >= 0 && attempts > failures)
            return true;
        // The error code matters to the caller: the rows of failureQuestion_data() expect a failed
        // operation with code 1 to stay out of the session's list and one with code 128 to be in
        // it.
        setError(arguments().value(1).toInt(), QStringLiteral("flaky failure %1").arg(attempts));
        return false;
    }
    bool undoOperation() override { return true; }
    bool testOperation() override { return true; }

    // Read by the test to see how often the step was retried.
    int attempts = 0;
};

// Keeps order and duplicates, so callers can count how often an operation of one name was
// performed.
QStringList namesOf(const QList<UpdateOperation *> &operations)
{
    QStringList names;
    for (const UpdateOperation *operation : operations)
        names.append(operation->name());
    return names;
}

// What the progress display was told during a step.
struct Progress
{
    // The connections have no receiver object, only lambdas that hold this object's address. They
    // therefore have to be cut by hand in the destructor.
    Progress()
    {
        ProgressCoordinator *coordinator = ProgressCoordinator::instance();
        connections << QObject::connect(coordinator, &ProgressCoordinator::detailTextChanged,
                                        [this](const QString &text) { details.append(text); });
        connections << QObject::connect(coordinator,
                                        &ProgressCoordinator::additionalProgressStatusChanged,
                                        [this](const QString &text) { statuses.append(text); });
    }
    // The coordinator is shared and outlives this object; a connection left in place would append
    // to destroyed lists at the next signal.
    ~Progress()
    {
        for (const QMetaObject::Connection &connection : std::as_const(connections))
            QObject::disconnect(connection);
    }
    QList<QMetaObject::Connection> connections;
    QStringList details;
    QStringList statuses;
};

} // namespace

// Tests share the repository and the process-wide singletons, such as the message box handler and
// the progress coordinator; cores and target directories are created anew where they are needed.
class tst_InstallComponents : public QObject
{
    Q_OBJECT

private:
    // A core installing into a fresh target directory.
    std::unique_ptr<PackageManagerCore> makeInstaller(QTemporaryDir &target)
    {
        // Sets both the target directory and the file of the package hub. The hub has to point to
        // components.xml in the target, because registeredPackages() reads the result from there.
        // The caller must keep the temporary directory alive longer than the core.
        auto core = makeCore();
        core->setValue(QStringLiteral("TargetDir"), target.path());
        PackageManagerCorePrivate::get(core.get())->m_localPackageHub->setFileName(
            target.filePath(QStringLiteral("components.xml")));
        return core;
    }

    // Adds a checked root component, so it has to be called before the components to install are
    // calculated.
    Component *addComponent(PackageManagerCore *core, const QString &name,
                            const QHash<QString, QString> &values = {})
    {
        QHash<QString, QString> all = values;
        // Replaces any version passed in. The archive names the tests expect, such as
        // "1.0.0content.7z", are built on this value.
        all.insert(QStringLiteral("Version"), QStringLiteral("1.0.0"));
        Component *component = makeComponent(core, name, all);
        core->appendRootComponent(component);
        component->setCheckState(Qt::Checked);
        return component;
    }

    QStringList registeredPackages(const QString &targetDir)
    {
        // A separate hub reads the file again, so the result shows what was written to disk and
        // not what the core holds in memory.
        LumoUpdater::LocalPackageHub hub;
        hub.setFileName(targetDir + QLatin1String("/components.xml"));
        QStringList names;
        for (const LumoUpdater::LocalPackage &package : hub.packageInfos())
            names.append(package.name);
        // Lets callers compare with a fixed list, whatever order the packages were registered in.
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        Tavlo::init();
        // A question without a preset answer is rejected instead of showing a box that would block
        // the run.
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
        // Without this, addOperation() would have no class to create for the name "Flaky".
        LumoUpdater::UpdateOperationFactory::instance().registerProduct<FlakyOperation>(
            QStringLiteral("Flaky"));
        TestSupport::RepositorySpec spec;
        // Package A holds the one file a/readme.txt with "text of A", and B and C follow the same
        // pattern, so the packages never write to the same path.
        for (const QString &name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }) {
            TestSupport::RepositoryPackage package;
            package.name = name;
            package.archives.first().files = {
                { QStringLiteral("%1/readme.txt").arg(name.toLower()), "text of " + name.toUtf8(),
                  0644, {} } };
            spec.packages.append(package);
        }
        QString error;
        QVERIFY2(TestSupport::RepositoryBuilder::write(spec, m_repository.path(), &error),
                 qPrintable(error));
    }

    void cleanup()
    {
        // No test waits for a person.
        MessageBoxHandler::instance()->setDefaultAction(MessageBoxHandler::Reject);
    }

    // Download, verify, extract in parallel, install and register; a second
    // installation from the same download cache works the same way.
    void downloadAndInstall()
    {
        // Declared outside the loop so that the second round finds the archives of the first; the
        // target directory inside the loop is new each time.
        QTemporaryDir cache;
        for (int round = 0; round < 2; ++round) {
            QTemporaryDir target;
            auto core = makeInstaller(target);
            const QStringList names = { "A", "B", "C" };
            for (const QString &name : names) {
                Component *component = addComponent(core.get(), name,
                    { { QStringLiteral("CompressedSize"), QStringLiteral("100") } });
                component->setRepositoryUrl(QUrl::fromLocalFile(m_repository.path()));
                // All three components use one cache folder, which works because the packages'
                // files are kept apart by component name.
                component->setLocalTempPath(cache.path());
                component->addDownloadableArchives(QStringLiteral("content.7z"));
            }
            QVERIFY(core->calculateComponentsToInstall());
            const QList<Component *> ordered = core->orderedComponentsToInstall();
            QCOMPARE(ordered.size(), 3);

            Progress progress;
            // Has to exist before the download starts, since a spy records only signals sent after
            // its creation.
            QSignalSpy finished(core.get(), &PackageManagerCore::downloadArchivesFinished);
            // The result is the number of archives fetched, one for each component. The argument
            // is the share of the whole progress given to the download; the other 0.7 is spread
            // over the operations below.
            QCOMPARE(core->downloadNeededArchives(0.3), 3);
            QCOMPARE(finished.count(), 1);
            QVERIFY(progress.details.contains(QStringLiteral("\nDownloading packages...")));
            // The archive's name is the component's version directly followed by the file name:
            // "1.0.0" and "content.7z".
            QVERIFY(progress.details.contains(
                QStringLiteral("Archive \"1.0.0content.7z\" downloaded for component B.")));
            QVERIFY(progress.statuses.contains(QStringLiteral("All downloads finished.")));

            PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
            const int progressOperations = PackageManagerCorePrivate::countProgressOperations(ordered);
            // Each component has at least its extraction to count. The check also keeps the
            // division below from dividing by zero.
            QVERIFY(progressOperations >= 3);
            // Each operation gets an equal part of the remaining 0.7; with 7 operations that would
            // be 0.1 each.
            d->unpackAndInstallComponents(ordered, 0.7 / progressOperations);

            for (const QString &name : names) {
                QFile file(target.filePath(name.toLower() + QLatin1String("/readme.txt")));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                QCOMPARE(file.readAll(), "text of " + name.toUtf8());
                QVERIFY(core->componentByName(name)->isInstalled());
            }
            QCOMPARE(registeredPackages(target.path()), names);
            // One extraction per component: an archive unpacked in the parallel step must not be
            // extracted or recorded again by the install step.
            QCOMPARE(namesOf(d->m_performedOperationsCurrentSession).count(QStringLiteral("Extract")),
                     3);
            QVERIFY(progress.statuses.contains(QStringLiteral("2 of 3 components installed.")));
            QCOMPARE(progress.statuses.last(), QStringLiteral("All components installed."));
            // Installed components hand their operations to the core.
            core->commitSessionOperations();
        }
    }

    // Nothing to download: no label, no job, 0.
    void nothingToDownload()
    {
        QTemporaryDir target;
        auto core = makeInstaller(target);
        addComponent(core.get(), QStringLiteral("A"),
                     { { QStringLiteral("CompressedSize"), QStringLiteral("100") } });
        QVERIFY(core->calculateComponentsToInstall());
        Progress progress;
        // Although the component states a compressed size, it has no archive, and the archives
        // decide the result.
        QCOMPARE(core->downloadNeededArchives(0.3), 0);
        QVERIFY(progress.details.isEmpty());
    }

    // A download error ends the step with the job's text.
    void downloadFailure()
    {
        QTemporaryDir target;
        QTemporaryDir cache;
        auto core = makeInstaller(target);
        Component *a = addComponent(core.get(), QStringLiteral("A"));
        a->setRepositoryUrl(QUrl::fromLocalFile(m_repository.path()));
        a->setLocalTempPath(cache.path());
        // The repository has no archive of this name, so the fetch itself fails while the
        // component is otherwise valid.
        a->addDownloadableArchives(QStringLiteral("missing.7z"));
        QVERIFY(core->calculateComponentsToInstall());
        QVERIFY_THROWS_EXCEPTION(Error, core->downloadNeededArchives(0.3));
        QFile missing(QStringLiteral("installer://A/1.0.0missing.7z"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
    }

    // The download's label lets events through; a cancel taken there stops
    // the step before anything is fetched.
    void cancelWhileDownloadLabelShows()
    {
        QTemporaryDir target;
        QTemporaryDir cache;
        auto core = makeInstaller(target);
        Component *a = addComponent(core.get(), QStringLiteral("A"),
                                    { { QStringLiteral("CompressedSize"), QStringLiteral("100") } });
        a->setRepositoryUrl(QUrl::fromLocalFile(m_repository.path()));
        a->setLocalTempPath(cache.path());
        a->addDownloadableArchives(QStringLiteral("content.7z"));
        QVERIFY(core->calculateComponentsToInstall());

        Progress progress;
        // The lambda runs inside downloadNeededArchives(), at the moment the label is sent. The
        // core is the context object, so the connection also ends with the core if a check returns
        // before the disconnect.
        const QMetaObject::Connection canceling = connect(ProgressCoordinator::instance(),
            &ProgressCoordinator::detailTextChanged, core.get(), [&core](const QString &text) {
                if (text == QLatin1String("\nDownloading packages..."))
                    core->interrupt();
            });
        QVERIFY_THROWS_EXCEPTION(Error, core->downloadNeededArchives(0.3));
        disconnect(canceling);
        QCOMPARE(core->status(), int(PackageManagerCore::Canceled));
        // The texts are joined so that one search covers them all and a failure prints everything
        // that was shown.
        QVERIFY2(!progress.details.join(QLatin1Char('|')).contains(QLatin1String("downloaded for component")),
                 qPrintable(progress.details.join(QLatin1Char('|'))));
        QFile fetched(QStringLiteral("installer://A/1.0.0content.7z"));
        QVERIFY(!fetched.open(QIODevice::ReadOnly));
    }

    void failureQuestion_data()
    {
        // The first three columns are the input: the button pressed, the number of failing
        // attempts and the error code. The others are the expected outcome: whether
        // installComponent() throws, whether the operation is in the session's list and how often
        // it ran.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<int>("attempts");

        const int ignore = QMessageBox::Ignore;
        const int retry = QMessageBox::Retry;
        const int cancel = QMessageBox::Cancel;
        QTest::newRow("ignore invalid arguments") << ignore << -1 << 1 << false << false << 1;
        // Ignoring lets the installation go on, yet the operation is recorded although it failed;
        // only the error code differs from the row above.
        QTest::newRow("ignore failure") << ignore << -1 << 128 << false << true << 1;
        // Attempts 1 and 2 fail and are answered with Retry, and attempt 3 succeeds, so it ran 3
        // times.
        QTest::newRow("retry succeeds") << retry << 2 << 128 << false << true << 3;
        // The operation never succeeds and Retry is the answer each time; the step ends after the
        // first attempt and 5 retries, 6 in all, and counts as canceled.
        QTest::newRow("retry gives up") << retry << -1 << 128 << true << true << 6;
        QTest::newRow("cancel") << cancel << -1 << 128 << true << true << 1;
        QTest::newRow("cancel invalid arguments") << cancel << -1 << 1 << true << false << 1;
    }

    void failureQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, failures);
        QFETCH(int, errorCode);
        QFETCH(bool, throws);
        QFETCH(bool, recorded);
        QFETCH(int, attempts);

        // The answer is tied to the identifier of the failure question, so other questions still
        // get the default action.
        MessageBoxHandler::instance()->setAutomaticAnswer(
            QStringLiteral("installationErrorWithCancel"), QMessageBox::StandardButton(answer));
        QTemporaryDir target;
        auto core = makeInstaller(target);
        Component *a = addComponent(core.get(), QStringLiteral("A"));
        // Leaves the Flaky operation as the only one the component has, so first() below returns
        // it and the cast to FlakyOperation holds.
        a->setAutoCreateOperations(false);
        QVERIFY(a->addOperation(QStringLiteral("Flaky"),
                                { QString::number(failures), QString::number(errorCode) }));
        auto *flaky = static_cast<FlakyOperation *>(a->operations(UpdateOperation::All).first());

        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
        bool thrown = false;
        try {
            // Called directly, without calculating components or downloading, as the component has
            // no archives.
            d->installComponent(a, 0.1);
        } catch (const Error &error) {
            thrown = true;
            QVERIFY(error.message().startsWith(QLatin1String("flaky failure")));
        }
        QCOMPARE(thrown, throws);
        QCOMPARE(d->m_performedOperationsCurrentSession.contains(flaky), recorded);
        QCOMPARE(flaky->attempts, attempts);
        // Giving up after the retries leaves the same status as pressing Cancel, so one column
        // serves for both checks.
        QCOMPARE(core->status() == PackageManagerCore::Canceled, throws);
        // A component whose failure was ignored is registered as installed; one whose step threw
        // is not.
        QCOMPARE(registeredPackages(target.path()).contains(QStringLiteral("A")), !throws);
        if (!recorded && !throws)
            delete flaky; // neither the component nor the run owns it now
        if (recorded)
            d->m_performedOperationsCurrentSession.removeOne(flaky);
    }

    // A cancel in the unpack question still records the extractions that
    // worked, so that a rollback undoes them.
    void cancelDuringUnpack()
    {
        MessageBoxHandler::instance()->setAutomaticAnswer(
            QStringLiteral("installationErrorWithCancel"), QMessageBox::Cancel);
        QTemporaryDir target;
        auto core = makeInstaller(target);
        Component *good = addComponent(core.get(), QStringLiteral("A"));
        Component *bad = addComponent(core.get(), QStringLiteral("B"));
        // With automatic operations on, the components could add their own extractions and the
        // recorded list would no longer be just the two given below.
        for (Component *component : { good, bad })
            component->setAutoCreateOperations(false);
        QVERIFY(good->addOperation(QStringLiteral("Extract"),
            { m_repository.filePath(QStringLiteral("A/1.0.0content.7z")), target.path() }));
        // No such archive exists in the repository, so this extraction fails and raises the
        // question that is answered with Cancel.
        QVERIFY(bad->addOperation(QStringLiteral("Extract"),
            { m_repository.filePath(QStringLiteral("B/nothing.7z")), target.path() }));

        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
        // Both components are unpacked in one call. The comparison below expects the operations in
        // the order of the components passed here.
        QVERIFY_THROWS_EXCEPTION(Error, d->unpackComponents({ good, bad }, 0.1));
        QCOMPARE(core->status(), int(PackageManagerCore::Canceled));
        // The failed one is recorded too: its error code is above 1.
        QCOMPARE(d->m_performedOperationsCurrentSession,
                 good->operations(UpdateOperation::Unpack) + bad->operations(UpdateOperation::Unpack));
        // Proves that the first extraction really happened; without it, the check after the
        // rollback would pass for a file that was never there.
        QVERIFY(QFileInfo::exists(target.filePath(QStringLiteral("a/readme.txt"))));
        core->rollBackInstallation();
        QVERIFY(!QFileInfo::exists(target.filePath(QStringLiteral("a/readme.txt"))));
    }

    // Only MinimumProgress: no label; paths for uninstallation become
    // operations of the run; stop-process requests one more.
    void registrationOfPaths()
    {
        QTemporaryDir target;
        QDir(target.path()).mkpath(QStringLiteral("kept/sub"));
        QDir(target.path()).mkpath(QStringLiteral("wiped/sub"));
        // The temporary object closes at the end of the statement and leaves an empty file behind.
        QFile(target.filePath(QStringLiteral("kept/file"))).open(QIODevice::WriteOnly);
        auto core = makeInstaller(target);
        Component *a = addComponent(core.get(), QStringLiteral("R"));
        // The second argument asks for forced removal: the folder is recorded as one Mkdir with
        // "forceremoval" true, and its contents are not listed.
        a->registerPathForUninstallation(QStringLiteral("@TargetDir@/wiped"), true);
        // Without forced removal, the folder is walked and what it contains is recorded entry by
        // entry, so "kept" gives three operations: itself, its subfolder and its file.
        a->registerPathForUninstallation(QStringLiteral("@TargetDir@/kept"));
        a->addStopProcessForUpdateRequest(QStringLiteral("/opt/app/tool"));

        Progress progress;
        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
        d->installComponent(a, 0.1);
        for (const QString &detail : std::as_const(progress.details))
            QVERIFY2(!detail.contains(QLatin1String("Installing component")), qPrintable(detail));
        QVERIFY(!progress.details.contains(QStringLiteral("Done")));

        QStringList registered;
        for (const UpdateOperation *operation : std::as_const(d->m_performedOperationsCurrentSession)) {
            if (operation->name() != QLatin1String("Mkdir") && operation->name() != QLatin1String("Copy"))
                continue;
            // Builds texts such as "Mkdir wiped true". The last argument is the path in both kinds
            // of operation. Entries found inside a folder have no "forceremoval" value, so their
            // text ends with a space, as in "Copy kept/file ".
            registered.append(QStringLiteral("%1 %2 %3").arg(operation->name(),
                QDir(target.path()).relativeFilePath(operation->arguments().constLast()),
                operation->value(QStringLiteral("forceremoval")).toString()));
        }
        QVERIFY(registered.contains(QStringLiteral("Mkdir wiped true")));
        QVERIFY(registered.contains(QStringLiteral("Mkdir kept false")));
        QVERIFY(registered.contains(QStringLiteral("Mkdir kept/sub ")));
        QVERIFY(registered.contains(QStringLiteral("Copy kept/file ")));
        QVERIFY(!registered.contains(QStringLiteral("Mkdir wiped/sub ")));
        const QStringList names = namesOf(d->m_performedOperationsCurrentSession);
        QCOMPARE(names.count(QStringLiteral("FakeStopProcessForUpdate")), 1);
        // One for "wiped" and three for "kept"; a larger sum would mean that entries were recorded
        // twice or that "wiped" was walked as well.
        QCOMPARE(names.count(QStringLiteral("Mkdir")) + names.count(QStringLiteral("Copy")), 4);
        QCOMPARE(registeredPackages(target.path()), QStringList { "R" });
    }

    // Components shown with more than MinimumProgress; the empty list still
    // ends with its status.
    void labelsAndEmptyList()
    {
        QTemporaryDir target;
        auto core = makeInstaller(target);
        Component *a = addComponent(core.get(), QStringLiteral("L"));
        // Gives the component an operation besides MinimumProgress, which is what makes the label
        // and the closing "Done" appear.
        QVERIFY(a->addOperation(QStringLiteral("Mkdir"), { target.filePath(QStringLiteral("x")) }));
        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());

        Progress progress;
        // Runs before installComponent(), so the status checked next can come only from the empty
        // list.
        d->unpackAndInstallComponents({}, 0.1);
        QCOMPARE(progress.statuses.last(), QStringLiteral("All components installed."));
        d->installComponent(a, 0.1);
        QVERIFY(progress.details.contains(QStringLiteral("\nInstalling component L")));
        QCOMPARE(progress.details.last(), QStringLiteral("Done"));
    }

    // The test program carries no binary content: an installer counts the
    // fixed size in place of its executable; other run modes need nothing.
    void installationResourcesSpace_data()
    {
        QTest::addColumn<qint64>("marker");
        QTest::addColumn<quint64>("space");
        // The casts are needed: a value streamed into a row must have exactly the type of its
        // column, or the test library aborts. 58720256 bytes are 56 times 1024 times 1024.
        QTest::newRow("installer") << qint64(BinaryMarker::Installer) << quint64(58720256);
        QTest::newRow("maintenance tool") << qint64(BinaryMarker::Uninstaller) << quint64(0);
        QTest::newRow("updater") << qint64(BinaryMarker::Updater) << quint64(0);
        QTest::newRow("package manager") << qint64(BinaryMarker::PackageManager) << quint64(0);
    }

    void installationResourcesSpace()
    {
        QFETCH(qint64, marker);
        QFETCH(quint64, space);
        auto core = makeCore(marker);
        PackageManagerCorePrivate *d = PackageManagerCorePrivate::get(core.get());
        QCOMPARE(d->installationResourcesSpace(), space);
        // Asked a second time on the same core, because the answer must not change or add up
        // between calls.
        QCOMPARE(d->installationResourcesSpace(), space);
    }

private:
    // Written once in initTestCase() and only read by the tests after that. As a member it lives
    // as long as the test object, so the archives stay available to every test.
    QTemporaryDir m_repository;
};

// Creates the application object and runs the slots. The class with Q_OBJECT is defined in this
// source file, so its moc output has to be included after it.
QTEST_MAIN(tst_InstallComponents)

#include "tst_installcomponents.moc"
