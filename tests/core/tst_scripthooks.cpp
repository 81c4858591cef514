/*
 * Drives a PackageManagerCore as component scripts do and checks both the value a call returns and
 * the signals it emits. The script tests build a core in the wanted mode, give it one component
 * with a loaded form, bind that component to a script variable and evaluate calls as text. Signal
 * spies are set up before the calls, since they record only what is emitted after they exist.
 * Other tests call the core directly for its GUI object, its two engines, script loading with
 * progress and cancellation, and an operation that needs a method run on the GUI thread.
 */
#include "componentfixture.h"

#include "component.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "scriptengine.h"
#include "updateoperation.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <atomic>

using namespace Tavlo;
using namespace ComponentFixture;
using LumoUpdater::UpdateOperation;

namespace {

// Tests look the form up as "Extra", the spelling used in here, while the file is stored as
// extra.ui. Renaming it here means changing the script calls and the expected messages too.
const QByteArray scForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Extra</class>
 <widget class="QWidget" name="Extra"/>
</ui>
)";

// An operation that asks for one of its methods to run on the GUI thread.
class BlockingOperation : public QObject, public UpdateOperation
{
    Q_OBJECT

public:
    BlockingOperation()
        : UpdateOperation(nullptr)
    {
        setName(QStringLiteral("Blocking"));
    }

    // Nothing to save or undo: performing this operation changes no more than its own fields.
    void backup() override {}
    bool performOperation() override
    {
        // The flag is read straight after the emit, so it is true only if the emit did not return
        // before onGuiThread had run. With a plain queued connection the emit would return at once
        // and the flag could still be false.
        emit requestBlockingExecution(QStringLiteral("onGuiThread"));
        ranBeforeReturn = ran.load();
        return true;
    }
    bool undoOperation() override { return true; }
    bool testOperation() override { return true; }

    // Q_INVOKABLE lets the method be called by name, which is all the request carries, so the
    // string in performOperation has to follow a rename. The thread is stored before the atomic
    // flag: whoever reads ran as true also sees the stored thread.
    Q_INVOKABLE void onGuiThread()
    {
        thread = QThread::currentThread();
        ran = true;
    }

    // Written on the thread that runs onGuiThread and read on the one that performs the operation,
    // hence atomic.
    std::atomic<bool> ran { false };
    bool ranBeforeReturn = false;
    QThread *thread = nullptr;

signals:
    void requestBlockingExecution(const QString &method);
};

// A component with one loaded form, "Extra".
Component *componentWithForm(PackageManagerCore *core, MetadataRepository &repository)
{
    // The path is the package name followed by the file name that the package record lists. The
    // repository is the caller's, so it outlives this function along with the component loaded
    // from it.
    repository.addFile(QStringLiteral("A/extra.ui"), scForm);
    const auto updates = repository.updates(
        { package(QStringLiteral("A"), QStringLiteral("<UserInterfaces>extra.ui</UserInterfaces>")) });
    auto *component = new Component(core);
    // One record goes in and front() needs a list that is not empty, so the record must yield an
    // update.
    component->loadDataFromPackage(updates.front());
    core->appendRootComponent(component);
    return component;
}

std::unique_ptr<PackageManagerCore> coreOfKind(bool headless)
{
    auto core = makeCore();
    // Set before a test asks for the script engine, so scripts meet a core whose mode is already
    // fixed.
    core->setCommandLineInstance(headless);
    return core;
}

} // namespace

// Each test builds its own core, so no component, engine or GUI object carries over from one test
// to the next.
class tst_ScriptHooks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A debug message can be matched by QTest::ignoreMessage only if it is really emitted, so
        // the category is turned on before the first test.
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.developer.build.debug=true"));
    }

    // The calls are script text and use a variable named component, which the test defines before
    // evaluating them. An empty message means that no log line is expected.
    void headlessRequests_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("message");

        QTest::newRow("page") << "installer.addWizardPage(component, \"Extra\", Tavlo.TargetDirectory)"
                              << "Headless installation: skip wizard page addition: Extra";
        QTest::newRow("page removal") << "installer.removeWizardPage(component, \"Extra\")"
                                      << "Headless installation: skip wizard page removal: Extra";
        QTest::newRow("item") << "installer.addWizardPageItem(component, \"Extra\", Tavlo.TargetDirectory)"
                              << "Headless installation: skip wizard page item addition: Extra";
        // The expected message ends with the warning's id, warn1, and not with its text; the page
        // and item rows end with the form's name instead.
        QTest::newRow("warning")
            << "installer.addWizardPageWarning(\"Careful\", Tavlo.TargetDirectory, \"warn1\")"
            << "Headless installation: skip warning page item addition: warn1";
        // Both removals below still answer false, but without a message, unlike the page removal
        // above.
        QTest::newRow("item removal") << "installer.removeWizardPageItem(component, \"Extra\")" << "";
        QTest::newRow("warning removal") << "installer.removeWizardPageWarning(\"warn1\")" << "";
    }

    void headlessRequests()
    {
        QFETCH(QString, call);
        QFETCH(QString, message);

        auto core = coreOfKind(true);
        MetadataRepository repository;
        Component *component = componentWithForm(core.get(), repository);
        // Makes sure the form is really there. Otherwise a false answer could come from a missing
        // form and prove nothing about headless mode.
        QVERIFY(component->userInterface(QStringLiteral("Extra")));
        ScriptEngine *engine = core->componentScriptEngine();
        // A var at the top level becomes a global of the engine, so the later evaluate calls can
        // use it.
        engine->evaluate(QStringLiteral("var component = installer.componentByName(\"A\");"));

        QSignalSpy pages(core.get(), &PackageManagerCore::wizardPageInsertionRequested);
        QSignalSpy items(core.get(), &PackageManagerCore::wizardWidgetInsertionRequested);
        QSignalSpy warnings(core.get(), &PackageManagerCore::wizardPageWarningInsertionRequested);
        // The expectation must stand before the call that logs. It also fails the test if the
        // message does not come, which is why the silent rows skip it.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        const QJSValue result = engine->evaluate(call);
        // A script exception comes back as an error value. Checking for it first makes the failure
        // show the script's own message and not a bare mismatch of booleans.
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
        QCOMPARE(result.toBool(), false);
        // Counts cannot be negative, so a sum of zero means that none of the three requests was
        // sent.
        QCOMPARE(pages.count() + items.count() + warnings.count(), 0);
    }

    // Outside headless mode the same kind of call returns true and sends one request. No wizard
    // exists here; the spies take its place, so the test sees what a wizard would be asked to do.
    void requestsWithWizard()
    {
        auto core = coreOfKind(false);
        MetadataRepository repository;
        Component *component = componentWithForm(core.get(), repository);
        QWidget *form = component->userInterface(QStringLiteral("Extra"));
        QVERIFY(form);
        ScriptEngine *engine = core->componentScriptEngine();
        engine->evaluate(QStringLiteral("var component = installer.componentByName(\"A\");"));

        QSignalSpy pages(core.get(), &PackageManagerCore::wizardPageInsertionRequested);
        QVERIFY(engine->evaluate(QStringLiteral(
            "installer.addWizardPage(component, \"Extra\", Tavlo.ReadyForInstallation)")).toBool());
        QCOMPARE(pages.count(), 1);
        // The request carries the component's own widget, not a copy, followed by the page it
        // belongs to.
        QCOMPARE(pages.first().at(0).value<QWidget *>(), form);
        QCOMPARE(pages.first().at(1).value<PackageManagerCore::WizardPage>(),
                 PackageManagerCore::ReadyForInstallation);

        // An unknown form name answers false and sends nothing, so the count stays at the 1 from
        // the call before.
        QVERIFY(!engine->evaluate(QStringLiteral(
            "installer.addWizardPage(component, \"NoSuchForm\", Tavlo.TargetDirectory)")).toBool());
        QCOMPARE(pages.count(), 1);

        QSignalSpy items(core.get(), &PackageManagerCore::wizardWidgetInsertionRequested);
        QVERIFY(engine->evaluate(QStringLiteral(
            "installer.addWizardPageItem(component, \"Extra\", Tavlo.TargetDirectory)")).toBool());
        QCOMPARE(items.count(), 1);
        // The script gave no number for this argument; 100 is what arrives in its place. The
        // warning request below has the same default, one position later.
        QCOMPARE(items.first().at(2).toInt(), 100);

        QSignalSpy warnings(core.get(), &PackageManagerCore::wizardPageWarningInsertionRequested);
        QVERIFY(engine->evaluate(QStringLiteral(
            "installer.addWizardPageWarning(\"Careful\", Tavlo.TargetDirectory, \"warn1\")"))
                    .toBool());
        QCOMPARE(warnings.count(), 1);
        // The arguments are the text, the page, the id and the number, in that order, as the
        // indexes 0, 2 and 3 show.
        QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("Careful"));
        QCOMPARE(warnings.first().at(2).toString(), QStringLiteral("warn1"));
        QCOMPARE(warnings.first().at(3).toInt(), 100);

        QSignalSpy removals(core.get(), &PackageManagerCore::wizardWidgetRemovalRequested);
        QVERIFY(engine->evaluate(QStringLiteral(
            "installer.removeWizardPageItem(component, \"Extra\")")).toBool());
        QCOMPARE(removals.count(), 1);

        // A form deleted elsewhere is no form any more.
        delete form;
        // Comes last because the widget is gone from here on. The component must notice this and
        // answer as for an unknown form, not hand out a dangling pointer.
        QVERIFY(!engine->evaluate(QStringLiteral(
            "installer.removeWizardPage(component, \"Extra\")")).toBool());
    }

    void requestsThatIgnoreHeadless_data()
    {
        QTest::addColumn<bool>("headless");
        QTest::newRow("headless") << true;
        QTest::newRow("with wizard") << false;
    }

    // The mode goes into coreOfKind and nowhere else: both rows must give the same results, so
    // these two requests are sent with or without a wizard.
    void requestsThatIgnoreHeadless()
    {
        QFETCH(bool, headless);

        auto core = coreOfKind(headless);
        QSignalSpy visibility(core.get(), &PackageManagerCore::wizardPageVisibilityChangeRequested);
        QSignalSpy validator(core.get(), &PackageManagerCore::setValidatorForCustomPageRequested);
        ScriptEngine *engine = core->componentScriptEngine();
        QVERIFY(engine->evaluate(QStringLiteral(
            "installer.setDefaultPageVisible(Tavlo.LicenseCheck, false)")).toBool());
        // The null component does not stop the request. The returned value is not checked here,
        // only the signal.
        engine->evaluate(QStringLiteral(
            "installer.setValidatorForCustomPage(null, \"Extra\", \"check\")"));
        QCOMPARE(visibility.count(), 1);
        // The script passes the page and then the visibility, while the signal carries them the
        // other way round: index 0 is the flag, index 1 the page.
        QCOMPARE(visibility.first().at(0).toBool(), false);
        QCOMPARE(visibility.first().at(1).toInt(), int(PackageManagerCore::LicenseCheck));
        QCOMPARE(validator.count(), 1);
        QCOMPARE(validator.first().at(2).toString(), QStringLiteral("check"));
    }

    // The signal marks a change, not a call: setting the same object twice counts once, and
    // clearing it makes the count 2. Clearing also means that the core holds no pointer to gui
    // when that local object is destroyed, which happens before the core is.
    void guiObject()
    {
        auto core = makeCore();
        QSignalSpy changed(core.get(), &PackageManagerCore::guiObjectChanged);
        QObject gui;
        core->setGuiObject(&gui);
        core->setGuiObject(&gui);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(core->guiObject(), &gui);
        core->setGuiObject(nullptr);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().value<QObject *>(), nullptr);
    }

    // Asking again returns the engine made the first time, so globals set by one script stay
    // visible to later ones in that engine. Component and control scripts get separate engines and
    // do not share globals.
    void enginesAreMadeOnce()
    {
        auto core = makeCore();
        ScriptEngine *components = core->componentScriptEngine();
        ScriptEngine *control = core->controlScriptEngine();
        QVERIFY(components);
        QVERIFY(control);
        QVERIFY(components != control);
        QCOMPARE(core->componentScriptEngine(), components);
        QCOMPARE(core->controlScriptEngine(), control);
        // As children of the core both engines are deleted with it, so these pointers must not be
        // used after the core is gone.
        QCOMPARE(components->parent(), core.get());
        QCOMPARE(control->parent(), core.get());
    }

    // The expected percentages are 100 * done / count, rounded to the nearest whole number. With 3
    // components that is 33.3, 66.7 and 100, so 33, 67 and 100.
    void loadingProgress_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("progress");

        QTest::newRow("four") << 4 << QList<int> { 25, 50, 75, 100 };
        QTest::newRow("three") << 3 << QList<int> { 33, 67, 100 };
        // One of eight is 12.5, which becomes 13; three of eight is 37.5, which becomes 38.
        // Cutting off the fraction would give 12 and 37.
        QTest::newRow("eight, halves up") << 8 << QList<int> { 13, 25, 38, 50, 63, 75, 88, 100 };
    }

    void loadingProgress()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, progress);

        auto core = makeCore();
        MetadataRepository repository;
        QStringList records;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("C%1").arg(i);
            // The smallest script used here: a constructor function that does nothing, so loading
            // it has no effect but the progress.
            repository.addFile(name + QLatin1String("/installscript.qs"),
                               "function Component() {}\n");
            records.append(package(name, QStringLiteral("<Script>installscript.qs</Script>")));
        }
        QList<Component *> components;
        for (const LumoUpdater::Update &update : repository.updates(records)) {
            auto *component = new Component(core.get());
            component->loadDataFromPackage(update);
            core->appendRootComponent(component);
            components.append(component);
        }

        // Created after the packages are loaded, so the counts cover loadComponentScripts alone.
        QSignalSpy info(core.get(), &PackageManagerCore::metaJobInfoMessage);
        QSignalSpy steps(core.get(), &PackageManagerCore::metaJobProgress);
        QVERIFY(core->loadComponentScripts(components));
        // One message announces the whole run, however many components there are; progress is
        // reported once per component.
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.first().first().toString(), QStringLiteral("Loading component scripts..."));
        QList<int> seen;
        for (const QList<QVariant> &step : std::as_const(steps))
            seen.append(step.first().toInt());
        QCOMPARE(seen, progress);
        // The progress values alone do not tell how a component came out of loading, so its state
        // is checked as well.
        for (Component *component : std::as_const(components))
            QVERIFY(!component->isUnstable());
    }

    // Canceling before the load makes loadComponentScripts return false, and the component in the
    // list does not emit loaded.
    void canceledCoreLoadsNothing()
    {
        auto core = makeCore();
        MetadataRepository repository;
        repository.addFile(QStringLiteral("A/installscript.qs"), "function Component() {}\n");
        const auto updates = repository.updates(
            { package(QStringLiteral("A"), QStringLiteral("<Script>installscript.qs</Script>")) });
        auto *component = new Component(core.get());
        component->loadDataFromPackage(updates.front());
        core->appendRootComponent(component);

        QSignalSpy loaded(component, &Component::loaded);
        core->setCanceled();
        QVERIFY(!core->loadComponentScripts(QList<Component *> { component }));
        QCOMPARE(loaded.count(), 0);
    }

    void blockingExecutionRunsOnTheGuiThread()
    {
        auto core = makeCore();
        BlockingOperation operation;
        // Must come before the operation is performed. Without a receiver the emit would return at
        // once, and both ran and ranBeforeReturn would stay false.
        PackageManagerCorePrivate::get(core.get())->connectOperationCallMethodRequest(&operation);
        // The test sits in this call on the GUI thread while onGuiThread has to run on that same
        // thread. The call must therefore let requests through while it waits, or the two threads
        // would wait for each other.
        QVERIFY(PackageManagerCorePrivate::performOperationThreaded(&operation));
        QVERIFY(operation.ran);
        QVERIFY(operation.ranBeforeReturn);
        QCOMPARE(operation.thread, QThread::currentThread());
    }
};

// The forms are widgets, so the test needs the QApplication that this macro creates.
QTEST_MAIN(tst_ScriptHooks)

#include "tst_scripthooks.moc"
