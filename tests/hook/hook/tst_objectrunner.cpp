#include "autprocess.h"
#include "class.h"
#include "geometrydelegate.h"
#include "hook.h"
#include "hookfixture.h"
#include "inspector.h"
#include "recordingnativeinterface.h"
#include "runnerstandin.h"
#include "stdoutcapture.h"

#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;

namespace {

// An object on screen at (10, 20), 100 by 50.
class PanelClass : public Class
{
public:
    PanelClass() : Class("RunnerTestPanel", Inspector::self()->globalNamespace(), true)
    {
        setNumConstructors(0);
        setNumMethods(0);
        setNumProperties(0);
        setNumEnums(0);
    }
    void initSuperClass() override { setSuperClass(nullptr); }
};

class PanelGeometry : public GeometryDelegate
{
public:
    PanelGeometry() : GeometryDelegate(QStringLiteral("RunnerTestPanel")) {}
    Rect<> globalBounds(SharedPtr<Object>) override { return Rect<>(10, 20, 100, 50); }
    SharedPtr<Object> childAt(SharedPtr<Object>, int, int) override { return SharedPtr<Object>(); }
    SharedPtr<Object> focusProxy(SharedPtr<Object>) override { return SharedPtr<Object>(); }
};

int idOf(const QVariant &wire)
{
    return wire.toString().section(QLatin1Char(','), 0, 0).toInt();
}

} // namespace

class tst_ObjectRunner : public QObject
{
    Q_OBJECT

private:
    // The runner's call, answered while the GUI thread serves the hook.
    QVariant ask(RunnerStandInThread &runner, const QString &name, const ArgumentList &arguments)
    {
        const int before = int(runner.runner()->hookReplies().size());
        runner.callHook(name, arguments);
        if (!QTest::qWaitFor([&] { return runner.runner()->hookReplies().size() > before; }, 20000))
            return QStringLiteral("<no reply>");
        const FunctionCallResult<ArgumentList> reply = runner.runner()->hookReplies().at(before);
        return reply.value().isEmpty() ? QVariant() : reply.value().first();
    }

private Q_SLOTS:
    // A runner on its own thread makes, reads, changes and releases a
    // string, then presses at the centre of an object's bounds.
    void endToEnd()
    {
        TestSupport::RecordingPlatformPlugin plugin;
        RunnerStandInThread runner;
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        std::unique_ptr<Hook> hook(Hook::connectAndCreateHook(nullptr, new AUTProcess, &plugin, 0));
        QVERIFY(hook->initializationCompleted());

        const QString hello = QStringLiteral("h\u00e9llo");
        const int text = idOf(ask(runner, "createPrimitive", {"char*", hello}));
        QVERIFY(text > 0);
        QCOMPARE(ask(runner, "objectToString", {text}), QVariant(hello));
        ask(runner, "objectFromString", {text, QStringLiteral("w\u00f6rld")});
        QCOMPARE(ask(runner, "objectToString", {text}), QVariant(QStringLiteral("w\u00f6rld")));
        runner.sendToHook("remoteObjectDestroyed", {text});
        QVariant gone;
        const QByteArray line = TestSupport::captureStderr([&] {
            runner.sendToHook("remoteObjectDestroyed", {text});
            gone = ask(runner, "objectToString", {text});
        });
        QCOMPARE(gone, QVariant());
        QCOMPARE(line, "Hook::objectToString: invalid object id" + QByteArray::number(text) + '\n');

        static PanelClass *panelClass = new PanelClass;
        static PanelGeometry *geometry = new PanelGeometry;
        Q_UNUSED(geometry)
        const int panel = idOf(hook->objectToVariant(SharedPtr<Object>(
            new Object(panelClass, panelClass, ObjectAttribute::Pointer()))));
        const int bounds = idOf(ask(runner, "objectGlobalBounds", {panel}));
        QVERIFY(bounds > 0);
        QCOMPARE(ask(runner, "mousePress", {bounds, 1, 0, 0, 0, 0, true, true}), QVariant(true));
        QCOMPARE(plugin.native()->calls(), QStringList{"pointerPress 16 1 60 45 0 1"});
    }
};

QTEST_GUILESS_MAIN(tst_ObjectRunner)

#include "tst_objectrunner.moc"
