#include "autprocess.h"
#include "class.h"
#include "geometrydelegate.h"
#include "hook.h"
#include "hookfixture.h"
#include "inspector.h"
#include "objectservicesfixture.h"
#include "recordingnativeinterface.h"
#include "runnerstandin.h"
#include "screenrectangleclass.h"
#include "screenshot.h"
#include "stdoutcapture.h"
#include "widgethighlighter.h"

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

ServicesModel::Node panelNode{QStringLiteral("panel"), QStringLiteral("panel"), QStringLiteral("Panel"), {}};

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
    void initTestCase()
    {
        // Before anything asks the inspector for its top-level objects.
        ServicesModel::install();
        ServicesModel::tops() = {&panelNode};
    }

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

    // The runner waits for an object that is ready on its third check,
    // reading the reason in between, highlights a rectangle for a moment
    // and takes a screenshot of the desktop.
    void waitsHighlightsAndShoots()
    {
        TestSupport::RecordingPlatformPlugin plugin;
        QImage desktop(8, 6, QImage::Format_RGB32);
        desktop.fill(Qt::darkCyan);
        plugin.native()->setScreenshot(Screenshot(desktop, QPoint(0, 0), 1.0, 1.0));
        ServicesModel::Wrapper wrapper;
        wrapper.reasons.insert(&panelNode, {QStringLiteral("busy 1"), QStringLiteral("busy 2")});
        RunnerStandInThread runner;
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        std::unique_ptr<Hook> hook(Hook::connectAndCreateHook(&wrapper, new AUTProcess, &plugin, 0));
        QVERIFY(hook->initializationCompleted());

        for (int check = 1; check <= 2; ++check) {
            QCOMPARE(ask(runner, "objectReady", {"panel"}), QVariant());
            QCOMPARE(ask(runner, "getLastError", {}), QVariant(QStringLiteral("Object 'panel' not ready: busy %1").arg(check)));
        }
        const int panel = idOf(ask(runner, "objectReady", {"panel"}));
        QCOMPARE(ServicesModel::nodeOf(hook->objectById(panel)), &panelNode);

        const int area = idOf(hook->objectToVariant(wrapScreenRectangle(ScreenRectangle(10, 20, 30, 40))));
        TestSupport::RecordingWidgetHighlighter *frame = plugin.highlighter();
        QCOMPARE(ask(runner, "highlightObject", {area, 300}), QVariant(QString()));
        QVERIFY(frame->isVisible());
        QVERIFY(frame->calls().contains(QStringLiteral("setGeometry 10 20 30 40")));
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isVisible(), 20000);

        const QVariantMap shot = ask(runner, "desktopScreenshot", {"0"}).toMap();
        QVERIFY(!shot.value(QStringLiteral("image")).toByteArray().isEmpty());
        QCOMPARE(plugin.native()->calls(), QStringList{"desktopScreenshot 0 0 -1 -1 0"});
    }
};

QTEST_GUILESS_MAIN(tst_ObjectRunner)

#include "tst_objectrunner.moc"
