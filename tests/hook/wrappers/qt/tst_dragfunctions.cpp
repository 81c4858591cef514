#include "clicktab.h"
#include "fakeguiobject.h"
#include "globalcallfixture.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "mousedrag.h"
#include "opencontextmenu.h"
#include "primitive.h"
#include "qtguiobject.h"
#include "qtinteractioninterface.h"
#include "qtwrapperregistration.h"
#include "tapfixture.h"
#include "touchsupport.h"
#include "widgetinputfixture.h"

#include <QtTest/QtTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

// Answers the context menu itself, or refuses it.
struct FakeQtInteraction : QtInteractionInterface
{
    mutable QStringList calls;
    bool answer = true;
    bool openContextMenu(int x, int y, int modifier) override
    {
        calls << QStringLiteral("openContextMenu %1 %2 %3").arg(x).arg(y).arg(modifier);
        return answer;
    }
};

// Clicks nothing.
struct RefusingInteraction : InteractionInterface
{
    bool click(int, int, int, int) const override { return false; }
};

// Touch points of a widget: "begin x,y" and "end x,y" in its coordinates.
class TouchLog : public QObject
{
public:
    explicit TouchLog(QWidget *watched)
    {
        watched->setAttribute(Qt::WA_AcceptTouchEvents);
        watched->installEventFilter(this);
    }
    QStringList lines;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::TouchBegin && event->type() != QEvent::TouchEnd)
            return false;
        const auto *touch = static_cast<QTouchEvent *>(event);
        const QPoint at = touch->points().first().position().toPoint();
        lines << QStringLiteral("%1 %2,%3")
                     .arg(event->type() == QEvent::TouchBegin ? QStringLiteral("begin") : QStringLiteral("end"))
                     .arg(at.x())
                     .arg(at.y());
        event->accept();
        return true;
    }
};

TouchBuilder::MultiTouchInfo tapGesture(int x, int y)
{
    TouchBuilder::MultiTouchInfo gesture;
    TouchBuilder::Sample down(0);
    down.points.emplace_back(1, float(x), float(y), 1.0f, 1.0f, TouchBuilder::Down);
    TouchBuilder::Sample up(16);
    up.points.emplace_back(1, float(x), float(y), 1.0f, 1.0f, TouchBuilder::Up);
    gesture.samples = {down, up};
    return gesture;
}

} // namespace

// mouseDrag, dragItemBy, openContextMenu, clickTab and the touch functions
// on widgets.
class tst_DragFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WidgetInput::registerOnce();
        m_taps = tapRecorder();
        // The fixture's own once covers the widget classes only.
        static const bool registered = [] {
            for (const QMetaObject *meta :
                 {&QTabWidget::staticMetaObject, &QTabBar::staticMetaObject, &QListView::staticMetaObject})
                QtClass::wrapClass(meta);
            initQtGUIObject();
            return true;
        }();
        Q_UNUSED(registered)
        initQtFunctions();
    }

    // The two names are one function, by name and by object.
    void dragTwins()
    {
        Scene scene;
        auto *target = scene.add<QWidget>("target", QRect(10, 10, 120, 80));
        QVERIFY(scene.shown());
        target->setMouseTracking(true);
        EventLog log(target);
        const QList<int> values{5, 6, 30, 20, 0, int(Qt::LeftButton)};
        QStringList first;
        for (GlobalMethod *method : {mouseDragByNameMethod(), dragItemByByNameMethod()}) {
            log.lines.clear();
            RawArgs args(QStringLiteral("top.target"), values);
            QCOMPARE(outcome(method->rawFunction()(args.data(), nullptr)), QStringLiteral("<done>"));
            QTRY_VERIFY(!log.lines.filter(QStringLiteral("release")).isEmpty());
            if (first.isEmpty())
                first = log.lines;
            QCOMPARE(log.lines, first);
        }
        QCOMPARE(first.filter(QStringLiteral("press")), QStringList{"press 5,6 1 1 0"});
        QCOMPARE(first.filter(QStringLiteral("release")), QStringList{"release 35,26 1 0 0"});
        for (const char *name : {"mouseDrag", "dragItemBy"}) {
            log.lines.clear();
            const std::unique_ptr<GlobalMethod> method(QLatin1String(name) == QLatin1String("mouseDrag")
                                                           ? createMouseDragByObjectMethod(QStringLiteral("QWidget"))
                                                           : createDragItemByByObjectMethod(QStringLiteral("QWidget")));
            QCOMPARE(outcome(method->listFunction()(listOf(WidgetInput::wrapped(target), values), nullptr)),
                     QStringLiteral("<done>"));
            QTRY_VERIFY(!log.lines.filter(QStringLiteral("release")).isEmpty());
            QCOMPARE(log.lines, first);
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("null");
        QTest::addColumn<QString>("error");
        QTest::newRow("drag null") << "drag" << true << "Can't drag null object of type QWidget";
        QTest::newRow("drag no delegate") << "drag" << false << "Don't know how to drag object of type int";
        QTest::newRow("menu null") << "menu" << true << "Can't open context menu on null object of type QWidget";
        QTest::newRow("menu no delegate") << "menu" << false << "Don't know how to click on an object of type int";
        QTest::newRow("tap null") << "tap" << true << "Can't tap on null object of type QWidget";
        QTest::newRow("gesture null") << "gesture" << true << "Can't execute gesture on null object of type QWidget";
    }

    void refusals()
    {
        QFETCH(QString, function);
        QFETCH(bool, null);
        QFETCH(QString, error);
        QtHookFixture fixture;
        const SharedPtr<Object> object = null ? Inspector::self()->createNull(widgetClass()) : wrap(7);
        SharedPtr<Object> result;
        if (function == QLatin1String("drag"))
            result = dragItemByByObject(listOf(object, {1, 1, 5, 5, 0, 1}), nullptr);
        else if (function == QLatin1String("menu"))
            result = openContextMenu(object, 1, 1, 0);
        else if (function == QLatin1String("tap"))
            result = touchTapByObject(ObjectList{object}, nullptr);
        else
            result = touchGestureByObject(ObjectList{object, SharedPtr<Object>()}, nullptr);
        QVERIFY(!result);
        QCOMPARE(Inspector::self()->lastError(), error);
    }

    void contextMenuOnWidget()
    {
        Scene scene;
        auto *target = scene.add<QWidget>("target", QRect(10, 10, 120, 80));
        QVERIFY(scene.shown());
        EventLog log(target);
        RawArgs args(QStringLiteral("top.target"), {7, 8, int(Qt::ShiftModifier)});
        QCOMPARE(outcome(openContextMenuByName(args.data(), nullptr)), QStringLiteral("<done>"));
        QTRY_COMPARE(log.lines.filter(QStringLiteral("context")), QStringList{"context 7,8 2000000"});
    }

    // An extension's object answers itself when it can, else it is clicked
    // with the context-menu button code.
    void contextMenuOnGUIObject()
    {
        QtHookFixture fixture;
        auto *plain = new FakeGUIObject<FakeInteraction>;
        const SharedPtr<Object> clicked = wrapObject(GUIObjectPtr(plain));
        QCOMPARE(outcome(openContextMenu(clicked, 3, 4, 0)), QStringLiteral("<done>"));
        QCOMPARE(static_cast<FakeInteraction *>(plain)->calls, QStringList{"click 3 4 0 3"});
        const SharedPtr<Object> refusing = wrapObject(GUIObjectPtr(new FakeGUIObject<RefusingInteraction>));
        QCOMPARE(outcome(openContextMenu(refusing, 3, 4, 0)), QStringLiteral("GUIObjectProxy.click failed"));

        auto *own = new FakeGUIObject<FakeInteraction, FakeQtInteraction>;
        const SharedPtr<Object> answering = wrapObject(GUIObjectPtr(own));
        QCOMPARE(outcome(openContextMenu(answering, 5, 6, 0)), QStringLiteral("<done>"));
        QCOMPARE(static_cast<FakeQtInteraction *>(own)->calls, QStringList{"openContextMenu 5 6 0"});
        QCOMPARE(static_cast<FakeInteraction *>(own)->calls, QStringList());
        static_cast<FakeQtInteraction *>(own)->answer = false;
        QCOMPARE(outcome(openContextMenu(answering, 5, 6, 0)),
                 QStringLiteral("QtInteractionInterface.openContextMenu failed"));
    }

    // The first matching tab is clicked at its centre; a doubled backslash
    // stands for one and shows doubled when nothing matches.
    void tabs_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("error");
        QTest::newRow("first of two") << "Two" << 1 << QString();
        QTest::newRow("backslash") << "C:\\\\Data" << 3 << QString();
        QTest::newRow("missing") << "Five\\\\x" << 0 << "clickTab(): can't find tab 'Five\\\\x'";
    }

    void tabs()
    {
        QFETCH(QString, tab);
        QFETCH(int, index);
        QFETCH(QString, error);
        Scene scene;
        auto *tabs = scene.add<QTabWidget>("tabs", QRect(0, 0, 300, 150));
        for (const char *text : {"One", "Two", "Two", "C:\\Data"})
            tabs->addTab(new QWidget, QLatin1String(text));
        QVERIFY(scene.shown());
        EventLog log(tabs->tabBar());
        RawArgs args(QStringLiteral("top.tabs"), Text{tab});
        const SharedPtr<Object> result = clickTabByName(args.data(), nullptr);
        if (!error.isEmpty()) {
            QCOMPARE(outcome(result), error);
            QCOMPARE(tabs->currentIndex(), 0);
            return;
        }
        QCOMPARE(outcome(result), QStringLiteral("<done>"));
        QTRY_COMPARE(tabs->currentIndex(), index);
        const QPoint centre = tabs->tabBar()->tabRect(index).center();
        QCOMPARE(log.lines.filter(QStringLiteral("press")),
                 QStringList{QStringLiteral("press %1,%2 1 1 0").arg(centre.x()).arg(centre.y())});
    }

    void tabRefusals()
    {
        Scene scene;
        auto *button = scene.add<QPushButton>("button");
        QVERIFY(scene.shown());
        RawArgs onButton(button, Text{QStringLiteral("One")});
        QCOMPARE(outcome(clickTabByObject(onButton.data(), nullptr)),
                 QStringLiteral("clickTab(): can't click tab on 'QPushButton'"));
        RawArgs none(static_cast<void *>(nullptr), Text{QStringLiteral("One")});
        QCOMPARE(outcome(clickTabByObject(none.data(), nullptr)), QStringLiteral("clickTab() got null or invalid object"));
    }

    // tapObject(widget) leaves the point to the delegate; by name the
    // point is passed on.
    void taps()
    {
        Scene scene;
        auto *pad = scene.add<QDial>("pad");
        QVERIFY(scene.shown());
        m_taps->taps.clear();
        QCOMPARE(outcome(touchTapByObject(ObjectList{WidgetInput::wrapped(pad)}, nullptr)), QStringLiteral("<done>"));
        QCOMPARE(outcome(touchTapByObject(listOf(WidgetInput::wrapped(pad), {3, 4, 0, 50}), nullptr)),
                 QStringLiteral("<done>"));
        RawArgs byName(QStringLiteral("top.pad"), {9, 8});
        QCOMPARE(outcome(tapObjectMethodWithXY ? findTapByName(2)->rawFunction()(byName.data(), nullptr)
                                               : SharedPtr<Object>()),
                 QStringLiteral("<done>"));
        QCOMPARE(m_taps->taps, (QStringList{"-1 -1 0 0", "3 4 0 50", "9 8 0 0"}));
        RawArgs missing(QStringLiteral("top.nothere"), {});
        QVERIFY(!findTapByName(0)->rawFunction()(missing.data(), nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Object not found: 'top.nothere'"));
    }

    // Of two gestures the second is replayed, its points moved from the
    // list's viewport into the window.
    void gestureOnAList()
    {
        Scene scene;
        auto *list = scene.add<QListView>("list", QRect(20, 30, 200, 120));
        QVERIFY(scene.shown());
        TouchLog log(list->viewport());
        TouchBuilder builder;
        builder.gestures = {tapGesture(70, 60), tapGesture(12, 14)};
        QCOMPARE(outcome(widgetGesture(list, &builder)), QStringLiteral("<done>"));
        QTRY_COMPARE(log.lines, (QStringList{"begin 12,14", "end 12,14"}));
        TouchBuilder empty;
        QCOMPARE(outcome(widgetGesture(list, &empty)), QStringLiteral("Empty GestureBuilder"));
        QVERIFY(!touchGestureByObject(ObjectList{WidgetInput::wrapped(list), SharedPtr<Object>()}, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Can't execute null gesture on object list"));
    }

    // A name that finds no widget: the by-name gesture refuses it.
    void gestureByNameOnAWindow()
    {
        Scene scene;
        QWindow window;
        window.setObjectName(QStringLiteral("win"));
        window.setGeometry(20, 20, 100, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TouchBuilder builder;
        builder.gestures = {tapGesture(5, 5)};
        GlobalMethod *byName = nullptr;
        for (const Method *method : Inspector::self()->globalClass()->methods(QStringLiteral("gesture"))) {
            const Signature &signature = method->signature();
            if (signature.first().type() && signature.first().type()->className() == QLatin1String("char"))
                byName = const_cast<GlobalMethod *>(static_cast<const GlobalMethod *>(method));
        }
        QVERIFY(byName);
        QByteArray name("win");
        void *args[] = {name.data(), &builder};
        QVERIFY(!byName->rawFunction()(args, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("invalid type (QWindow) for object name 'win'"));
        QByteArray missing("nowhere");
        void *none[] = {missing.data(), &builder};
        QVERIFY(!byName->rawFunction()(none, nullptr));
        QCOMPARE(Inspector::self()->lastError(), QStringLiteral("Object not found: 'nowhere'"));
    }

private:
    // The by-name tapObject form with that many values after the name.
    static GlobalMethod *findTapByName(int values)
    {
        const Class *global = Inspector::self()->globalClass();
        for (const Method *method : global->methods(QStringLiteral("tapObject"))) {
            const Signature &signature = method->signature();
            if (signature.size() == values + 1 && signature.first().type()
                && signature.first().type()->className() == QLatin1String("char"))
                return const_cast<GlobalMethod *>(static_cast<const GlobalMethod *>(method));
        }
        return nullptr;
    }

    TapRecorder *m_taps = nullptr;
};

QTEST_MAIN(tst_DragFunctions)
#include "tst_dragfunctions.moc"
