#include "createplatformplugin.h"
#include "modelindexobject.h"
#include "opencontextmenu.h"
#include "qabstractitemviewgeometrydelegate.h"
#include "qmodelindexgeometrydelegate.h"
#include "qmodelindexinteractiondelegate.h"
#include "drag.h"
#include "draganddrop.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "primitive.h"
#include "qpaplatformplugin.h"
#include "qtwrapperregistration.h"
#include "recordingnativeinterface.h"
#include "runnerglobalcall.h"
#include "selfchild.h"
#include "wexelqtwrapper.h"
#include "widgetinputfixture.h"
#include "xcbchild.h"

#include <QtCore/QMimeData>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
const char MinimalChild[] = "TAVLO_DRAGANDDROP_ON_MINIMAL";
const char XcbChild[] = "TAVLO_DRAGANDDROP_ON_XCB";

bool onMinimal()
{
    return qEnvironmentVariableIsSet(MinimalChild);
}

bool onXcb()
{
    return qEnvironmentVariableIsSet(XcbChild);
}

bool inChild()
{
    return onMinimal() || onXcb();
}

// Starts a real drag once the pressed pointer has moved far enough.
class DragSource : public QWidget
{
public:
    using QWidget::QWidget;
    Qt::DropAction result = Qt::IgnoreAction;
    int drags = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override { m_pressed = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || drags > 0
            || (event->position().toPoint() - m_pressed).manhattanLength() < QApplication::startDragDistance())
            return;
        ++drags;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setText(QStringLiteral("dragged"));
        drag->setMimeData(data);
        result = drag->exec(Qt::CopyAction | Qt::MoveAction);
    }

private:
    QPoint m_pressed;
};

class DropTarget : public QWidget
{
public:
    explicit DropTarget(QWidget *parent) : QWidget(parent) { setAcceptDrops(true); }
    int enters = 0;
    int drops = 0;
    QString text;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        ++enters;
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        ++drops;
        text = event->mimeData()->text();
        event->acceptProposedAction();
    }
};

// The worker drives a copy of the interface: every copy writes its drag
// steps into one log, read once the call has ended.
class DragLog
{
public:
    void add(const QString &line)
    {
        QMutexLocker lock(&m_mutex);
        m_lines << line;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

class DragLogNativeInterface : public TestSupport::RecordingNativeInterface
{
public:
    explicit DragLogNativeInterface(std::shared_ptr<DragLog> log) : m_log(std::move(log)) {}
    FunctionCallResult<void> pointerDragAndDropBegin(const NativePoint &point, MouseButton::Value button,
                                                     int stepFactor) override
    {
        m_log->add(QStringLiteral("begin %1,%2 button %3 factor %4")
                       .arg(point.x)
                       .arg(point.y)
                       .arg(int(button))
                       .arg(stepFactor));
        return RecordingNativeInterface::pointerDragAndDropBegin(point, button, stepFactor);
    }
    FunctionCallResult<void> pointerDragAndDropEnd(const NativePoint &point, MouseButton::Value button,
                                                   int nativeModifiers, bool drop) override
    {
        m_log->add(QStringLiteral("end %1,%2 button %3 modifiers %4 %5")
                       .arg(point.x)
                       .arg(point.y)
                       .arg(int(button))
                       .arg(nativeModifiers)
                       .arg(drop ? QStringLiteral("drop") : QStringLiteral("release")));
        return RecordingNativeInterface::pointerDragAndDropEnd(point, button, nativeModifiers, drop);
    }
    NativeInterface *threadSafeCopy() override { return new DragLogNativeInterface(m_log); }

private:
    std::shared_ptr<DragLog> m_log;
};

class DragLogPlugin : public TestSupport::RecordingPlatformPlugin
{
public:
    NativeInterface *nativeInterface() const override { return &m_native; }
    const std::shared_ptr<DragLog> log = std::make_shared<DragLog>();

private:
    mutable DragLogNativeInterface m_native{log};
};

struct DragScene
{
    QtHookFixture fixture;
    TestSupport::HookTestSeam seam;
    TestSupport::RunnerGlobalCall runner{seam};
    QWidget top;
    DragSource *source = new DragSource(&top);

    explicit DragScene(PlatformPlugin *plugin) : seam(nullptr, plugin)
    {
        seam.setNamingScheme(1);
        top.setObjectName(QStringLiteral("top"));
        source->setObjectName(QStringLiteral("source"));
        source->setGeometry(10, 10, 80, 80);
    }
    bool shown() { return WidgetInput::show(top, QSize(300, 120)); }
    int text(const QString &value)
    {
        return runner.idOf(runner.reply(QStringLiteral("createPrimitive"), {QStringLiteral("char*"), value}));
    }
    // dragAndDrop by names, the left button, a move.
    void dragByNames(const QString &target)
    {
        runner.call(QStringLiteral("dragAndDrop"),
                    {text(QStringLiteral("top.source")), runner.integer(40), runner.integer(40), text(target),
                     runner.integer(20), runner.integer(20), runner.integer(int(Qt::MoveAction))},
                    QStringLiteral("char"));
    }
    int count(const char *name) const { return seam.messagesNamed(QLatin1String(name)).size(); }
    // The call has ended; true when without a value, as a success ends.
    bool endedWithoutValue() const
    {
        const auto done = seam.messagesNamed(QStringLiteral("waitForFinishDone"));
        return done.size() == 1 && done.first().arguments.isEmpty();
    }
};
} // namespace

// Drags and drops through the native interface: refusals before any input
// on offscreen, a real drop on the minimal platform, and the platforms'
// own refusals on minimal and xcb.
class tst_DragAndDrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The bindings make the item class before the widget classes.
        wexelqtwrapper_init();
        WidgetInput::registerOnce();
        QtClass::wrapClass(&QListView::staticMetaObject);
        new QModelIndexInteractionDelegate;
        new QAbstractItemViewGeometryDelegate;
        new QModelIndexGeometryDelegate;
        initQtFunctions();
        // Each phase settles a tenth of its real second here; the late
        // target's case keeps the real one.
        QCOMPARE(DragAndDrop::settleTime(), 1000);
        DragAndDrop::setSettleTime(100);
    }

    void nativeModifiers_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("mask");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("copy") << int(Qt::CopyAction) << 2;
        QTest::newRow("move") << int(Qt::MoveAction) << 1;
        QTest::newRow("link") << int(Qt::LinkAction) << 4;
        QTest::newRow("copy and move") << int(Qt::CopyAction | Qt::MoveAction) << 1;
        QTest::newRow("copy and link") << int(Qt::CopyAction | Qt::LinkAction) << 6;
        QTest::newRow("move and link") << int(Qt::MoveAction | Qt::LinkAction) << 5;
    }

    void nativeModifiers()
    {
        QFETCH(int, action);
        QFETCH(int, mask);
        QCOMPARE(DragAndDrop::nativeModifiers(action), mask);
    }

    void nativeButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("native");
        QTest::newRow("left") << int(Qt::LeftButton) << int(MouseButton::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton) << int(MouseButton::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton) << int(MouseButton::MiddleButton);
        QTest::newRow("back is left") << int(Qt::BackButton) << int(MouseButton::LeftButton);
    }

    void nativeButtons()
    {
        QFETCH(int, button);
        QFETCH(int, native);
        QCOMPARE(int(DragAndDrop::nativeButton(button)), native);
    }

    // The object forms with a target object, by their two classes.
    void objectPairs()
    {
        QStringList pairs;
        for (const Method *method : Inspector::self()->globalClass()->methods(QStringLiteral("dragAndDrop"))) {
            QStringList classes;
            for (const Argument &argument : method->signature())
                classes << (argument.type() ? argument.type()->className() : QString());
            if (classes.size() == 7 && classes.at(3) != QLatin1String("char"))
                pairs << classes.at(0) + QLatin1String(" to ") + classes.at(3);
        }
        for (const char *pair : {"QWidget to QWidget", "QGraphicsItem to QGraphicsItem", "QGraphicsItem to QWidget",
                                 "QWidget to QGraphicsItem", "QModelIndex to QModelIndex"})
            QVERIFY2(pairs.count(QLatin1String(pair)) == 1, qPrintable(pairs.join(QLatin1String(", "))));
    }

    // What cannot take part fails at once: no worker, no wait for the runner.
    void refusedBeforeAnyInput()
    {
        if (inChild())
            QSKIP("The parent's case");
        TestSupport::RecordingPlatformPlugin plugin;
        DragScene scene(&plugin);
        QVERIFY(scene.shown());
        QWidget hidden(&scene.top);
        hidden.setGeometry(100, 10, 50, 50);
        hidden.hide();
        const SharedPtr<Object> null = Inspector::self()->createNull(Inspector::self()->type(QStringLiteral("QWidget")));
        const SharedPtr<Object> source = WidgetInput::wrapped(scene.source);
        const SharedPtr<Object> unseen = WidgetInput::wrapped(&hidden);
        scene.seam.clearMessages();

        QVERIFY(!startDragImpl(null, QPoint(1, 1), Qt::LeftButton));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("invalid type (QWidget) of source object"));
        QVERIFY(!startDragImpl(unseen, QPoint(1, 1), Qt::LeftButton));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("invalid type (QWidget) of source object"));
        QVERIFY(!dropOnImpl(unseen, QPoint(1, 1), Qt::MoveAction, Qt::LeftButton));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("invalid type (QWidget) of target object"));
        QVERIFY(!dragAndDropImpl(source, QPoint(1, 1), unseen, QPoint(1, 1), Qt::MoveAction, Qt::LeftButton));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("invalid type (QWidget) of target object"));
        QVERIFY(!dragAndDropImpl(null, QPoint(1, 1), QStringLiteral("top.later"), QPoint(1, 1), Qt::MoveAction,
                                 Qt::LeftButton));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("invalid type (QWidget) of source object"));

        // An object source with a target name that does not resolve: the
        // lookup's error, before any input.
        Inspector::self()->setError(QString());
        QVERIFY(!Inspector::self()->findObject(QStringLiteral("top.nowhere")));
        const QString lookup = Inspector::self()->lastError();
        const std::unique_ptr<GlobalMethod> method(createDragAndDropOCNCAMethod(QStringLiteral("QWidget")));
        const ObjectList args{source, wrap(1), wrap(1), Inspector::self()->createPrimitive("top.nowhere"),
                              wrap(1), wrap(1), wrap(int(Qt::MoveAction))};
        QVERIFY(!method->listFunction()(args, nullptr));
        QCOMPARE(Inspector::self()->lastError(), lookup);

        QCOMPARE(scene.count("waitForFinish"), 0);
        QCOMPARE(scene.count("waitForFinishDone"), 0);
    }

    // Items of a view: refused while the view is hidden, dragged from item
    // to item once shown; the context menu opens at the item's point.
    void modelIndexes()
    {
        if (inChild())
            QSKIP("The parent's case");
        TestSupport::RecordingPlatformPlugin plugin;
        DragScene scene(&plugin);
        QStandardItemModel model;
        for (const char *text : {"a", "b", "c"})
            model.appendRow(new QStandardItem(QLatin1String(text)));
        auto *view = new QListView(&scene.top);
        view->setModel(&model);
        view->setGeometry(100, 0, 150, 110);
        view->hide();
        const SharedPtr<Object> first = wrapModelIndex(view, model.index(0, 0));
        const SharedPtr<Object> third = wrapModelIndex(view, model.index(2, 0));
        QVERIFY(first);
        QVERIFY(scene.shown());
        scene.seam.clearMessages();
        QVERIFY(!startDragImpl(first, QPoint(2, 2), Qt::LeftButton));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("invalid type (QModelIndex) of source object"));
        QCOMPARE(scene.count("waitForFinish"), 0);

        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(&scene.top));
        QCOMPARE(dragAndDropImpl(first, QPoint(2, 2), third, QPoint(2, 2), Qt::MoveAction, Qt::LeftButton),
                 Inspector::self()->voidObject());
        QCOMPARE(scene.count("waitForFinish"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(scene.count("waitForFinishDone"), 1, 10000);
        QVERIFY(scene.endedWithoutValue());

        EventLog log(view->viewport());
        QCOMPARE(openContextMenu(third, 3, 4, 0), Inspector::self()->voidObject());
        const QPoint at = view->visualRect(model.index(2, 0)).topLeft() + QPoint(3, 4);
        QTRY_COMPARE(log.lines.filter(QStringLiteral("context")),
                     QStringList{QStringLiteral("context %1,%2 0").arg(at.x()).arg(at.y())});
    }

    // The phases the worker drives, with the native button and modifier
    // mask; "S" and "T" stand for the source's and target's native points.
    void nativeSteps_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("by names, left by default")
            << "names" << QStringList{"begin S button 1 factor 9", "end T button 1 modifiers 1 drop"};
        QTest::newRow("by names, right button")
            << "names right" << QStringList{"begin S button 4 factor 9", "end T button 4 modifiers 1 drop"};
        QTest::newRow("by names, button 8 is left")
            << "names 8" << QStringList{"begin S button 1 factor 9", "end T button 1 modifiers 1 drop"};
        QTest::newRow("onto itself")
            << "itself" << QStringList{"begin S button 1 factor 9", "end S button 1 modifiers 6 drop"};
        QTest::newRow("start drag") << "start" << QStringList{"begin S button 1 factor 9"};
        QTest::newRow("drop on") << "drop" << QStringList{"end T button 1 modifiers 5 drop"};
    }

    void nativeSteps()
    {
        if (inChild())
            QSKIP("The parent's case");
        QFETCH(QString, call);
        QFETCH(QStringList, steps);
        DragLogPlugin plugin;
        DragScene scene(&plugin);
        auto *target = new DropTarget(&scene.top);
        target->setObjectName(QStringLiteral("target"));
        target->setGeometry(150, 10, 80, 80);
        QVERIFY(scene.shown());
        const SharedPtr<Object> source = WidgetInput::wrapped(scene.source);
        const SharedPtr<Object> to = WidgetInput::wrapped(target);
        scene.seam.clearMessages();
        const auto names = [&](int button) {
            QList<int> ids{scene.text(QStringLiteral("top.source")), scene.runner.integer(40),
                           scene.runner.integer(40), scene.text(QStringLiteral("top.target")),
                           scene.runner.integer(20), scene.runner.integer(20),
                           scene.runner.integer(int(Qt::MoveAction))};
            if (button)
                ids << scene.runner.integer(button);
            scene.runner.call(QStringLiteral("dragAndDrop"), ids, QStringLiteral("char"));
        };
        if (call == QLatin1String("names"))
            names(0);
        else if (call == QLatin1String("names right"))
            names(int(Qt::RightButton));
        else if (call == QLatin1String("names 8"))
            names(8);
        else if (call == QLatin1String("itself"))
            dragAndDropImpl(source, QPoint(40, 40), source, QPoint(40, 40), Qt::CopyAction | Qt::LinkAction,
                            Qt::LeftButton);
        else if (call == QLatin1String("start"))
            startDragImpl(source, QPoint(40, 40), Qt::LeftButton);
        else
            dropOnImpl(to, QPoint(20, 20), Qt::MoveAction | Qt::LinkAction, Qt::LeftButton);
        QCOMPARE(Inspector::self()->lastError(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(scene.count("waitForFinishDone"), 1, 10000);
        QVERIFY(scene.endedWithoutValue());
        const NativePoint from = dndTarget(source, QPoint(40, 40));
        const NativePoint at = dndTarget(to, QPoint(20, 20));
        QStringList expected;
        for (QString step : steps)
            expected << step.replace(QLatin1String(" S "), QStringLiteral(" %1,%2 ").arg(from.x).arg(from.y))
                            .replace(QLatin1String(" T "), QStringLiteral(" %1,%2 ").arg(at.x).arg(at.y));
        QCOMPARE(plugin.log->lines(), expected);
    }

    // A named target that cannot be used at drop time: its error, the
    // button let go in place, one call opened and ended without success.
    void namedTargetUnusable_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("error");
        QTest::newRow("never there") << "top.never" << "object not found: 'top.never'";
        QTest::newRow("disabled") << "top.disabled" << "object 'top.disabled' not ready: ";
    }

    void namedTargetUnusable()
    {
        if (inChild())
            QSKIP("The parent's case");
        QFETCH(QString, target);
        QFETCH(QString, error);
        TestSupport::RecordingPlatformPlugin plugin;
        DragScene scene(&plugin);
        auto *disabled = new QWidget(&scene.top);
        disabled->setObjectName(QStringLiteral("disabled"));
        disabled->setGeometry(150, 10, 50, 50);
        disabled->setEnabled(false);
        QVERIFY(scene.shown());
        scene.seam.clearMessages();

        scene.dragByNames(target);
        QCOMPARE(scene.count("waitForFinish"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(scene.count("waitForFinishDone"), 1, 10000);
        QVERIFY(!scene.endedWithoutValue());
        QVERIFY2(Inspector::self()->lastError().startsWith(error), qPrintable(Inspector::self()->lastError()));
        QCOMPARE(scene.count("waitForFinish"), 1);
    }

    // A refused begin ends the call with the refusal and drops nothing.
    void refusedBeginFailsTheCall()
    {
        if (inChild())
            QSKIP("The parent's case");
        TestSupport::RecordingPlatformPlugin plugin;
        plugin.native()->failWith(QStringLiteral("pointerDragAndDropBegin"), QStringLiteral("no pointer here"));
        DragScene scene(&plugin);
        auto *target = new DropTarget(&scene.top);
        target->setObjectName(QStringLiteral("target"));
        target->setGeometry(150, 10, 80, 80);
        QVERIFY(scene.shown());
        scene.seam.clearMessages();

        scene.dragByNames(QStringLiteral("top.target"));
        QTRY_COMPARE_WITH_TIMEOUT(scene.count("waitForFinishDone"), 1, 10000);
        QVERIFY(!scene.endedWithoutValue());
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("no pointer here"));
        QCOMPARE(scene.count("waitForFinish"), 1);
    }

    // A drag ends the call of the hook that opened it, never a later
    // hook's: that one hears only its own call end.
    void endsOnlyItsOwnCall()
    {
        if (inChild())
            QSKIP("The parent's case");
        TestSupport::RecordingPlatformPlugin plugin;
        QtHookFixture fixture;
        QWidget top;
        auto *source = new QWidget(&top);
        source->setGeometry(10, 10, 50, 50);
        auto *target = new QWidget(&top);
        target->setGeometry(100, 10, 50, 50);
        QVERIFY(WidgetInput::show(top, QSize(200, 100)));
        const SharedPtr<Object> from = WidgetInput::wrapped(source);
        const SharedPtr<Object> to = WidgetInput::wrapped(target);
        const auto drag = [&] {
            return dragAndDropImpl(from, QPoint(5, 5), to, QPoint(5, 5), Qt::CopyAction, Qt::LeftButton);
        };
        // The first drag fails at once, while the second hook lives; the
        // second succeeds after settling.
        plugin.native()->failWith(QStringLiteral("pointerDragAndDropBegin"), QStringLiteral("refused"));
        {
            TestSupport::HookTestSeam first(nullptr, &plugin);
            QCOMPARE(drag(), Inspector::self()->voidObject());
            QCOMPARE(first.messagesNamed(QStringLiteral("waitForFinish")).size(), 1);
        }
        plugin.native()->failWith(QStringLiteral("pointerDragAndDropBegin"), QString());
        TestSupport::HookTestSeam second(nullptr, &plugin);
        second.clearMessages();
        QCOMPARE(drag(), Inspector::self()->voidObject());
        QTRY_COMPARE_WITH_TIMEOUT(second.messagesNamed(QStringLiteral("waitForFinishDone")).size(), 1, 10000);
        QCOMPARE(second.messagesNamed(QStringLiteral("waitForFinish")).size(), 1);
        QCOMPARE(second.messagesNamed(QStringLiteral("waitForFinishDone")).first().arguments, ArgumentList());
    }

    void onMinimalPlatform()
    {
        if (inChild())
            QSKIP("The child's own run");
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
        const QByteArray output = TestSupport::runSelfChild(
            MinimalChild, {QStringLiteral("dropOnLateTarget"), QStringLiteral("refusalReachesTheRunner")}, extra);
        QVERIFY2(output.contains("Totals: 4 passed, 0 failed"), output.constData());
    }

    // End to end: by names, onto a target that comes 300 ms after the call.
    void dropOnLateTarget()
    {
        if (!onMinimal())
            QSKIP("Runs on the minimal platform");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("minimal"));
        // The target comes while the begin settles.
        DragAndDrop::setSettleTime(DragAndDrop::DefaultSettleTime);
        const auto shorten = qScopeGuard([] { DragAndDrop::setSettleTime(100); });
        QPAPlatformPlugin plugin;
        DragScene scene(&plugin);
        QVERIFY(scene.shown());
        DropTarget *target = nullptr;
        QTimer::singleShot(300, &scene.top, [&] {
            target = new DropTarget(&scene.top);
            target->setObjectName(QStringLiteral("later"));
            target->setGeometry(180, 10, 80, 80);
            target->show();
        });
        scene.seam.clearMessages();

        scene.dragByNames(QStringLiteral("top.later"));
        QCOMPARE(Inspector::self()->lastError(), QString());
        QCOMPARE(scene.count("waitForFinish"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(scene.count("waitForFinishDone"), 1, 15000);
        QVERIFY2(scene.endedWithoutValue(), qPrintable(Inspector::self()->lastError()));
        QVERIFY(target);
        QCOMPARE(target->drops, 1);
        QCOMPARE(target->text, QStringLiteral("dragged"));
        QCOMPARE(scene.source->result, Qt::MoveAction);
        QCOMPARE(scene.count("waitForFinish"), 1);
    }

    void onXvfb()
    {
        if (inChild())
            QSKIP("The child's own run");
        const XcbChildRun run = runOnXvfb(XcbChild, {QStringLiteral("refusalReachesTheRunner")}, 3);
        if (run.skipped)
            QSKIP(qPrintable(run.message));
        QVERIFY2(run.message.isEmpty(), qPrintable(run.message));
    }

    // The platform's own plug-in refuses native input: the call ends as
    // failed, with the refusal's text.
    void refusalReachesTheRunner()
    {
        if (!inChild())
            QSKIP("Runs on the private X server and on the minimal platform");
        const QString refusal = onXcb()
            ? QStringLiteral("Native functions not supported: Wexel compiled without Xlib support")
            : QStringLiteral("Native functions are not supported on QPA platform 'minimal'");
        QCOMPARE(QGuiApplication::platformName(), onXcb() ? QStringLiteral("xcb") : QStringLiteral("minimal"));
        const std::unique_ptr<PlatformPlugin> plugin(createPlatformPlugin());
        DragScene scene(plugin.get());
        auto *target = new DropTarget(&scene.top);
        target->setGeometry(150, 10, 80, 80);
        QVERIFY(scene.shown());
        scene.seam.clearMessages();

        QCOMPARE(dragAndDropImpl(WidgetInput::wrapped(scene.source), QPoint(40, 40), WidgetInput::wrapped(target),
                                 QPoint(20, 20), Qt::MoveAction, Qt::LeftButton),
                 Inspector::self()->voidObject());
        QTRY_COMPARE_WITH_TIMEOUT(scene.count("waitForFinishDone"), 1, 10000);
        QVERIFY(!scene.endedWithoutValue());
        QCOMPARE(Inspector::self()->lastError(), refusal);
        QCOMPARE(target->drops, 0);
    }
};

QTEST_MAIN(tst_DragAndDrop)
#include "tst_draganddrop.moc"
