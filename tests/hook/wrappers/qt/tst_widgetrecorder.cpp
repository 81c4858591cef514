/*
 * Drives a WidgetRecorder with mouse, key, touch, drag, menu and window input and compares the
 * event queue it leaves behind with the script calls expected there. Two kinds of scene carry the
 * tests: RecorderScene hands hand-made raw records straight to the recorder's methods, while
 * LiveScene sends input through Qt's window system interface and lets the start-up event callback
 * do the recording. In the first kind a raw record is queued, a record method adds its call, and
 * replaceEventDataWithLast() or an explicit removal then takes the raw record out. Both kinds read
 * the queue through render(), which turns each entry into one line of text. Wrapper registration
 * happens once for the process, and several Inspector and Application settings outlast a scene, so
 * tests that change those put them back.
 */
#include "eventqueuehelpers.h"
#include "faketouchdevice.h"
#include "guiobjectdelegates.h"
#include "headerviewitem.h"
#include "hook.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "menuitem.h"
#include "objectmap.h"
#include "objectname.h"
#include "qgraphicsitemdelegate.h"
#include "qgraphicsviewgeometrydelegate.h"
#include "qmodelindexgeometrydelegate.h"
#include "qmodelindexhierarchydelegate.h"
#include "qmodelindexstaticpropertydelegate.h"
#include "qt4class.h"
#include "qtguiobject.h"
#include "qtitemdelegate.h"
#include "qteventdelegate.h"
#include "qtwrapperregistration.h"
#include "qtwrapperstartup.h"
#include "wexelqtwrapper.h"
#include "widgetinputfixture.h"
#include "widgetrecorder.h"
#include "windowstate.h"

#include <QtCore/QTimer>
#include <QtGui/QStandardItemModel>
#include <QtGui/qtestsupport_gui.h>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <QtGui/QWindowStateChangeEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QDialog>
#include <QtGui/QShortcut>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

using namespace Wexel;
using namespace Wexel::QtWrapper;
using TestSupport::HookTestSeam;

namespace {
// The wrapper is dereferenced without a check, so the object has to be one that the hook can wrap.
// The result depends on the naming scheme in force at the time of the call, so take expected names
// under the same scheme as the recording.
QString nameOf(QObject *object)
{
    return wrapQObject(object)->qualifiedName();
}

// "method(object, arg, ...)" and " [item text]" when the call has one.
QString render(const EventData &data)
{
    // The object's name opens the same list as the arguments, so a call without arguments comes
    // out as "clickButton(name)" with no trailing comma.
    QStringList parts{data.objectId()};
    for (int i = 0; i < data.numArguments(); ++i)
        parts << data.argument(i).valueText();
    // A raw record has the name of its Qt event, such as "QShowEvent", where a call has its
    // method. Both kinds can therefore appear in one expected list and still be told apart.
    const QString name = data.type() == EventData::ScriptEvent ? data.eventName() : data.methodName();
    QString line = name + QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
    // The test is for null, not for empty: a call whose item text is set but empty still gets "
    // []", which keeps it distinct from a call that has no item at all.
    if (!data.itemText().isNull())
        line += QStringLiteral(" [") + data.itemText() + QLatin1Char(']');
    return line;
}

// Raw records are rendered along with the calls, in queue order. A comparison with this list
// therefore also fails when a raw press, move or key record stays behind next to its call.
QStringList rendered(const EventQueue &queue)
{
    QStringList lines;
    for (const EventData &data : queue)
        lines << render(data);
    return lines;
}

// The queue's calls only.
QStringList calls(const EventQueue &queue)
{
    QStringList lines;
    for (const EventData &data : queue) {
        // Raw Qt event records are passed over, so a test that uses this list says nothing about
        // leftovers. Use rendered() where the raw records have to be gone as well.
        if (data.type() == EventData::MethodCall)
            lines << render(data);
    }
    return lines;
}

// Mouse records as the intake makes them: the press information first,
// then the raw record, queued.
struct Mouse
{
    // A reference to the recorder of the scene's application, so a Mouse must not outlive its
    // scene.
    WidgetRecorder &recorder;

    // The event is built and handed to the recorder but not sent to the widget, so no handler of
    // the widget runs and no button changes state. Only a press or a double click refreshes the
    // press information; moves and the release work with what the last press stored.
    EventData record(QWidget *widget, QEvent::Type type, const QPoint &point, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, modifiers);
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            QWidget *view = nullptr;
            // The view found for the press is not needed here. What counts is the side effect on
            // the recorder's state, which the click, double click and drag methods read later.
            recorder.generateMousePressInfo(widget, &view, &event);
        }
        ObjectList args;
        const Event *descriptor = recorder.convertMouseEvent(&event, &args);
        // The record's name comes from the recorder and can belong to another object than the
        // widget passed in: an event on a list's viewport or a combo box's popup is a case. That
        // is why the tests compare with the record's objectId() and not with the widget's name.
        const EventData data =
            recorder.createEventData(descriptor, recorder.generateQualifiedName(widget, &event), args, widget);
        // The copy returned to the caller serves as the key by which replaceEventDataWithLast()
        // and findRev() find this entry in the queue again.
        logEvent(data);
        return data;
    }
    // Press, three moves and the release; the release's record.
    EventData click(QWidget *widget, const QPoint &point, const QPoint &releaseAt, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        record(widget, QEvent::MouseButtonPress, point, button, button, modifiers);
        // Dividing a QPoint rounds to the nearest pixel, and the third step always lands on the
        // release point. From (5, 6) to (6, 7) the offsets are 0.33, 0.67 and 1, so the moves are
        // at (5, 6), (6, 7) and (6, 7).
        for (int step = 1; step <= 3; ++step)
            record(widget, QEvent::MouseMove, point + (releaseAt - point) * step / 3, Qt::NoButton, button, modifiers);
        // The released button is the event's button but no longer part of the pressed buttons,
        // which is how Qt reports a release.
        return record(widget, QEvent::MouseButtonRelease, releaseAt, button, Qt::NoButton, modifiers);
    }
};

// A key's raw record: only its object matters to the calls.
EventData keyRecord(WidgetRecorder &recorder, QObject *object)
{
    // The argument list stays empty because the key code, modifiers and event type go to
    // recordTypeKey() as parameters of their own.
    const EventData data = recorder.createEventData(
        Inspector::self()->globalClass()->event(QStringLiteral("QKeyEvent")), nameOf(object), ObjectList(), object);
    logEvent(data);
    return data;
}

// Looks for the text in every argument of every message, in each form in which it could travel: as
// a string and as UTF-8 or UTF-16 bytes inside a serialized payload. The text must not be empty,
// since an empty one is contained in everything.
bool anyMessageHolds(const QList<HookTestSeam::Message> &messages, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is given in bytes, two per UTF-16 unit. This is the byte order of the machine; on
    // a little-endian one "qz" becomes 71 00 7a 00.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray utf16be;
    // High byte first, so "qz" becomes 00 71 00 7a. QDataStream writes strings in this order by
    // default, and without this form a text inside a serialized record would go unnoticed on a
    // little-endian machine.
    for (const QChar c : text)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
    for (const auto &message : messages) {
        for (const QVariant &argument : message.arguments) {
            const QByteArray bytes = argument.toByteArray();
            // An argument that converts to neither a string nor a byte array yields empty values
            // here and so cannot match.
            if (argument.toString().contains(text) || bytes.contains(utf8) || bytes.contains(utf16)
                || bytes.contains(utf16be))
                return true;
        }
    }
    return false;
}

// A top-level window with the widgets under test, shown.
// Objects are named by the hook's hierarchical scheme unless it has none.
struct RecorderScene
{
    // The order of the members matters. The fixture comes first because the recorder is taken from
    // its application, and since members are destroyed in reverse, the window with its widgets
    // goes before the seam and the fixture.
    QtHookFixture fixture;
    std::unique_ptr<HookTestSeam> seam;
    QWidget top;
    // Has to be declared before the mouse helper, which is initialized with it.
    WidgetRecorder &recorder = fixture.application().recorder();
    Mouse mouse{recorder};

    // Without the hook the scene stands for the time before the start-up has finished: the seam
    // stays null and names are built from properties. Tests that ask for this create a
    // HookTestSeam of their own at the point where they need one.
    explicit RecorderScene(bool withHook = true)
    {
        top.setObjectName(QStringLiteral("top"));
        if (!withHook)
            return;
        seam = std::make_unique<HookTestSeam>();
        seam->setNamingScheme(1);
    }
    // The body runs before the members are destroyed, so the seam is still there to take the
    // naming scheme back to 0.
    ~RecorderScene()
    {
        if (seam)
            seam->setNamingScheme(0);
    }
    // The window owns the widget, so callers never delete it. Add widgets before shown(): Qt
    // leaves a child that is added to a visible parent hidden until it is shown itself. The
    // geometry should fit into the 400 by 300 pixels that shown() asks for.
    template<typename W>
    W *add(const char *name, const QRect &geometry)
    {
        auto *widget = new W(&top);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(geometry);
        return widget;
    }
    // Callers have to check the result, because item rectangles, popups and the native window
    // handle are of use only once the window is up.
    bool shown() { return WidgetInput::show(top, QSize(400, 300)); }
    EventQueue &queue() { return fixture.application().eventQueue(); }
};

// A click as the window system reports it.
void systemClick(QWidget *widget, const QPoint &point)
{
    // The native window exists only after the window has been shown, so a click before shown()
    // would work on a null handle.
    QWindow *window = widget->window()->windowHandle();
    const QPoint global = widget->mapToGlobal(point);
    // The window system reports positions relative to the window, not to the widget. Point (5, 5)
    // of a widget placed at (120, 0) is therefore sent as (125, 5), and Qt finds the widget from
    // that.
    const QPointF local = window->mapFromGlobal(global);
    // Far apart in time: one click never makes a double click with the last.
    static ulong timestamp = 0;
    // Times are in milliseconds. The first click is pressed at 100000 and released at 100010, the
    // second is pressed at 200000, far beyond any usual double-click interval.
    timestamp += 100000;
    // Synchronous delivery means that the widget's handlers and the recording callback have run
    // when the call returns, so a test can look at the queue at once without running an event
    // loop.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, timestamp, local, QPointF(global), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, timestamp + 10, local, QPointF(global), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

// Typed into the window's focus widget, press and release per character.
void systemType(QWidget *window, const QString &text)
{
    // Fit for the letters a to z only, since the key code is computed as a distance from 'a': "s"
    // is 18 letters on, which gives Key_A + 18, that is Key_S. A capital letter gets the same key
    // code, but no Shift is reported with it.
    for (const QChar c : text) {
        const int key = Qt::Key_A + (c.toLower().unicode() - 'a');
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                window->windowHandle(), type, key, Qt::NoModifier, QString(c));
    }
}

// The text is a parameter of its own because it does not follow from the key: Ctrl+S, for example,
// comes with the control character 0x13 and a lone Shift with no text.
void systemKey(QWidget *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle(), type, key, modifiers, text);
}

// The key records' key codes and texts, "key:text".
QStringList keyRecordsOn(const EventQueue &queue, const QString &objectName)
{
    QStringList keys;
    for (const EventData &data : queue) {
        // A key record keeps the key code in argument 1 and the text in argument 4. Press and
        // release are separate records, so one typed letter gives two equal entries.
        if (data.eventName() == QLatin1String("QKeyEvent") && data.objectId() == objectName)
            keys << data.argument(1).valueText() + QLatin1Char(':') + data.argument(4).valueText();
    }
    return keys;
}

// Qt's events through the start-up's own event callback while it lives.
struct StartupCallback
{
    // Qt runs these callbacks ahead of handing an event to its receiver, so the recorder sees an
    // event before the widget has reacted to it.
    StartupCallback() { QInternal::registerCallback(QInternal::EventNotifyCallback, qtEventNotifyCallback); }
    ~StartupCallback() { QInternal::unregisterCallback(QInternal::EventNotifyCallback, qtEventNotifyCallback); }
    // A copy would unregister the callback in its own destructor while the first object still
    // counts on it.
    StartupCallback(const StartupCallback &) = delete;
    StartupCallback &operator=(const StartupCallback &) = delete;
};

// A scene whose input comes from the window system while the runner records.
struct LiveScene : RecorderScene
{
    // These member initializers call add(), which works because the base class with its window is
    // complete by then. The widgets thus exist before start() shows the window.
    QPushButton *button = add<QPushButton>("login", QRect(0, 0, 100, 30));
    QLineEdit *user = add<QLineEdit>("user", QRect(0, 40, 100, 30));
    QLineEdit *password = add<QLineEdit>("password", QRect(0, 80, 100, 30));
    // Stays null until start(), so whatever Qt sends while the scene is being put together does
    // not go through the recording callback.
    std::unique_ptr<StartupCallback> callback;

    // Call this once, after the test has added its own widgets, and stop the test when it returns
    // false. With compress set, input is turned into calls; without it the raw records stay in the
    // queue.
    bool start(bool compress)
    {
        password->setEchoMode(QLineEdit::Password);
        if (!shown())
            return false;
        fixture.application().parseDescriptorData(QByteArrayLiteral("<objectdescriptors/>"));
        Application::setEventCompressionEnabled(compress);
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), true);
        // Installed after the window is up, so that the show, move, resize and paint events of the
        // set-up do not reach the recorder.
        callback = std::make_unique<StartupCallback>();
        seam->setEventRecordingEnabled(true);
        // The last step: what the set-up itself has queued or sent to the runner is thrown away,
        // so the tests can compare whole queues and message lists.
        queue().clear();
        seam->clearMessages();
        return true;
    }
    // Recording stops and the callback goes first, because the base class destroys the widgets
    // afterwards and their events must not be recorded. The seam is used without a check since
    // this scene is always built with the hook. The two compression settings belong to the process
    // and would otherwise carry over into the next test.
    ~LiveScene()
    {
        seam->setEventRecordingEnabled(false);
        callback.reset();
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), false);
        Application::setEventCompressionEnabled(false);
    }
    // The letters are sent to the window, not to the line edit; Qt passes them on to the focus
    // widget. Focus therefore has to be set first.
    void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        systemType(&top, text);
    }
};

// A view named "canvas" in the scene's window, whose graphics scene holds
// one proxied line edit named "embedded".
struct EmbeddedEdit
{
    // The view belongs to the scene's window, the proxy to this graphics scene and the line edit
    // to the proxy. Declared after the RecorderScene in a test, this object is destroyed first,
    // and a graphics scene detaches itself from its views when it goes.
    QGraphicsScene graphics{0, 0, 180, 130};
    QGraphicsView *view;
    QLineEdit *edit = new QLineEdit;
    QGraphicsProxyWidget *proxy = nullptr;

    EmbeddedEdit(RecorderScene &scene, const QRect &geometry) : view(scene.add<QGraphicsView>("canvas", geometry))
    {
        view->setScene(&graphics);
        edit->setObjectName(QStringLiteral("embedded"));
        // Qt embeds only widgets without a parent, which is why the line edit is created without
        // one. From here on the proxy owns it.
        proxy = graphics.addWidget(edit);
    }
};

// Takes every touch, as a touch-aware widget does.
template<typename Base>
class TouchTaker : public Base
{
public:
    // Qt delivers touch events only to widgets that carry this attribute; without it the touch
    // would go elsewhere or come back as mouse events.
    explicit TouchTaker(QWidget *parent) : Base(parent) { this->setAttribute(Qt::WA_AcceptTouchEvents); }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            // Accepting the TouchBegin makes this widget the receiver of the later updates and the
            // end. An ignored one would travel on to the parent, and Qt would then make mouse
            // events of the touch, which is just what the touch button rows have to rule out.
            event->accept();
            return true;
        default:
            return Base::event(event);
        }
    }
};

// One frame of a touch as the window system reports it: every finger's
// point in the widget, all in one state.
void systemTouchFrame(QWidget *widget, const QList<QPoint> &fingers, QEventPoint::State state,
                      Qt::KeyboardModifiers modifiers)
{
    QWindow *window = widget->window()->windowHandle();
    QList<QEventPoint> points;
    // The position in the list is the finger's id, so a finger must keep its index from frame to
    // frame or it would be taken for another one.
    for (int id = 0; id < fingers.size(); ++id) {
        const QPoint global = widget->mapToGlobal(fingers.at(id));
        points << QEventPoint(id, state, window->mapFromGlobal(QPointF(global)), QPointF(global));
    }
    qt_handleTouchEvent(window, fakeTouchDevice(), points, modifiers);
}

// Fingers down at the first frame's points, moved through the others and
// lifted where the last one left them.
void systemTouch(QWidget *widget, const QList<QList<QPoint>> &frames, Qt::KeyboardModifiers modifiers)
{
    // At least one frame is needed, as the first one supplies the press. Two frames make three
    // events: pressed at the first, updated at the second and released at the second again.
    systemTouchFrame(widget, frames.first(), QEventPoint::State::Pressed, modifiers);
    for (int i = 1; i < frames.size(); ++i)
        systemTouchFrame(widget, frames.at(i), QEventPoint::State::Updated, modifiers);
    systemTouchFrame(widget, frames.last(), QEventPoint::State::Released, modifiers);
}

// Sends one single event, so a press needs its release from a second call. The source lets a test
// mark the event as one that the platform has made out of a touch.
void systemMouse(QWidget *widget, const QPoint &point, QEvent::Type type, Qt::MouseButtons buttons,
                 Qt::MouseButton button, Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    QWindow *window = widget->window()->windowHandle();
    const QPoint global = widget->mapToGlobal(point);
    static ulong timestamp = 90000000;
    // The counter starts at 90000000, far from the times that systemClick() uses, and moves 100000
    // ms per event. An event sent here thus does not pair up with an earlier one as a double
    // click.
    timestamp += 100000;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, timestamp, window->mapFromGlobal(QPointF(global)), QPointF(global), buttons, button, type,
        Qt::NoModifier, source);
}

// Row numbers in the texts start at 1, and columns after the first add their own index: index (2,
// 0) reads "row 3" and index (1, 2) reads "row 22". The parent owns the model and the model owns
// its items.
QStandardItemModel *rows(QObject *parent, int count, int columns = 1)
{
    auto *model = new QStandardItemModel(count, columns, parent);
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("row %1").arg(r + 1) + (c ? QString::number(c) : QString())));
    }
    return model;
}
} // namespace

// Each test builds a scene of its own on the stack, so no widget is shared between tests. What
// does outlive a scene is the wrapper registration, the recorder filters and the Inspector's
// settings per class, so a new test must restore such a setting or choose values that hit only its
// own widgets.
class tst_WidgetRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before the first test. Every scene relies on the registrations made
    // here, so they are not repeated per test.
    void initTestCase()
    {
        // The wrapper's own classes first: the widget classes build on them.
        wexelqtwrapper_init();
        initQtGUIObject();
        WidgetInput::registerOnce();
        // The base classes stand before the classes derived from them, as with
        // QAbstractScrollArea, QAbstractItemView and QListView. Keep that order when adding one.
        for (const QMetaObject *meta :
             {&QAbstractScrollArea::staticMetaObject, &QAbstractItemView::staticMetaObject,
              &QListView::staticMetaObject, &QTableView::staticMetaObject, &QGraphicsView::staticMetaObject,
              &QComboBox::staticMetaObject, &QTabBar::staticMetaObject, &QTabWidget::staticMetaObject,
              &QDockWidget::staticMetaObject, &QMenu::staticMetaObject, &QMenuBar::staticMetaObject,
              &QHeaderView::staticMetaObject, &QStandardItemModel::staticMetaObject,
              &QSizeGrip::staticMetaObject})
            QtClass::wrapClass(meta);
        // No pointer to these objects is kept, so whatever they contribute has to come from their
        // constructors, and they live until the process ends.
        new QModelIndexHierarchyDelegate;
        new QModelIndexStaticPropertyDelegate;
        new QModelIndexGeometryDelegate;
        new GUIObjectGeometryDelegate(QString::fromLatin1(QtGUIObjectClassName));
        initGraphicsViewGeometryDelegate();
        ApplicationEventDelegate::initQtEvents();
        new WindowStateClass;
        initQtFunctions();
    }

    // A nested delivery has its own press; the outer one survives it.
    void nestedLevelsKeepTheirPress()
    {
        // The state is used alone here, without a recorder, a window or events.
        RecordingState state;
        ViewItem outer;
        outer.kind = ViewItem::Widget;
        outer.name = QStringLiteral("outer");
        // The last argument, false, differs from what a new level starts with. The checks after
        // the way back can therefore tell the outer level's own value from a default.
        state.setMousePressInfo(QStringLiteral("outer"), QPoint(1, 2), outer, false);
        for (int depth = 0; depth < 5; ++depth) // past the three slots made at first
            state.incrementLevel();
        // A new level starts with no pressed object and with coordinates switched on, although the
        // outer level has both set otherwise. Nothing is inherited.
        QVERIFY(state.isMousePressOidEmpty());
        QVERIFY(state.mouseRecordCoordinates());
        state.setMousePressInfo(QStringLiteral("inner"), QPoint(3, 4), ViewItem(), true);
        QCOMPARE(state.mousePressOid(), QStringLiteral("inner"));
        // As many steps down as there were up. The inner press was set on the deepest level and is
        // left behind there, so level 0 shows its own name, point, item and flag again.
        for (int depth = 0; depth < 5; ++depth)
            state.decrementLevel();
        QCOMPARE(state.level(), std::size_t(0));
        QCOMPARE(state.mousePressOid(), QStringLiteral("outer"));
        QCOMPARE(state.mousePressPos(), QPoint(1, 2));
        QVERIFY(state.mousePressViewItem() == outer);
        QVERIFY(!state.mouseRecordCoordinates());
        // Only the item is dropped. The name of the pressed object stays, so the state still knows
        // that there was a press.
        state.invalidateMousePressViewItem();
        QVERIFY(!state.mousePressViewItem().isValid());
        QCOMPARE(state.mousePressOid(), QStringLiteral("outer"));
    }

    // A proxy or view that is gone reads as none.
    void proxyInfoForgetsDestroyedObjects()
    {
        RecordingState state;
        auto *view = new QGraphicsView;
        auto *proxy = new QGraphicsProxyWidget;
        state.setGraphicsViewProxyInfo(proxy, view);
        QCOMPARE(state.graphicsViewProxyView(), view);
        // The state is still alive and has not been told of the deletions, so both pointers have
        // to notice by themselves. Neither object sits in a scene or a parent, hence the explicit
        // deletes.
        delete proxy;
        delete view;
        QCOMPARE(state.graphicsViewProxyItem(), nullptr);
        QCOMPARE(state.graphicsViewProxyView(), nullptr);
    }

    // A press on the dock widget's own area gives no item, sets the view pointer that was passed
    // in to null and stores no press, even though the call is not a mere peek. The pointer starts
    // out as the dock so that the reset can be seen.
    void dockWidgetGivesNoItem()
    {
        RecorderScene scene;
        auto *dock = scene.add<QDockWidget>("dock", QRect(0, 0, 100, 80));
        QVERIFY(scene.shown());
        QWidget *view = dock;
        const ViewItem item = scene.recorder.getPressedItem(dock, &view, QPoint(10, 10), false, true);
        QVERIFY(!item.isValid());
        QCOMPARE(view, nullptr);
        QVERIFY(scene.recorder.state().isMousePressOidEmpty());
    }

    // Checks the two coordinate systems of a pressed cell side by side: the relative position
    // counts from the cell's corner, here (7, 5), while the view position is the same point
    // counted from the viewport's corner. The name is "row/column", both from 0, so index (1, 2)
    // gives "1/2".
    void tableCellIsRelativeToTheCell()
    {
        RecorderScene scene;
        auto *table = scene.add<QTableView>("table", QRect(0, 0, 300, 200));
        table->setModel(rows(table, 3, 3));
        QVERIFY(scene.shown());
        // visualRect() answers in viewport coordinates and depends on the layout, so it is asked
        // only after the window has been shown.
        const QRect cell = table->visualRect(table->model()->index(1, 2));
        const QPoint point = cell.topLeft() + QPoint(7, 5);
        const QMouseEvent press(QEvent::MouseButtonPress, point, table->viewport()->mapToGlobal(point),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QWidget *view = nullptr;
        // Qt delivers mouse events of an item view to its viewport, so that is what goes in. The
        // recorder has to find the table itself and give it back through the view pointer.
        scene.recorder.generateMousePressInfo(table->viewport(), &view, &press);
        QCOMPARE(view, table);
        const ViewItem item = scene.recorder.state().mousePressViewItem();
        QCOMPARE(item.kind, int(ViewItem::ItemViewItem));
        QCOMPARE(item.name, QStringLiteral("1/2"));
        QCOMPARE(QPoint(item.relX, item.relY), QPoint(7, 5));
        QCOMPARE(QPoint(item.viewX, item.viewY), point);
        QCOMPARE(item.itemTop, cell.top());
        // The press names the cell's item object, the drag starts in the cell.
        const SharedPtr<Object> cellObject = createQAbstractItemViewItem(wrapQObject(table), point.x(), point.y());
        QVERIFY(cellObject);
        QCOMPARE(scene.recorder.lastPressName(), cellObject->qualifiedName());
        QCOMPARE(scene.recorder.dragStartPos(), QPoint(7, 5));
        QCOMPARE(scene.recorder.state().mousePressOid(), scene.recorder.lastPressName());
    }

    // Where no graphics item lies under the point, the view stands in as a plain widget item. Its
    // relative position is then simply the viewport point, (10, 12).
    void graphicsViewBackgroundIsTheView()
    {
        RecorderScene scene;
        auto *view = scene.add<QGraphicsView>("canvas", QRect(0, 0, 200, 150));
        QGraphicsScene graphics(0, 0, 180, 130);
        view->setScene(&graphics);
        QVERIFY(scene.shown());
        QWidget *result = nullptr;
        const ViewItem item =
            scene.recorder.getPressedItem(view->viewport(), &result, QPoint(10, 12), false, false);
        QCOMPARE(item.kind, int(ViewItem::Widget));
        QCOMPARE(item.name, nameOf(view));
        QCOMPARE(QPoint(item.relX, item.relY), QPoint(10, 12));
        QCOMPARE(result, view);
        QCOMPARE(scene.recorder.state().mousePressOid(), nameOf(view));
        QCOMPARE(scene.recorder.state().mousePressPos(), QPoint(10, 12));
        // A peek writes nothing.
        scene.recorder.state().clearMousePressInfo();
        // With the peek argument set, the background yields no item at all, whereas the recording
        // call above returned the view. The press information was cleared just before, so anything
        // found in it now would have been written by the peek.
        QVERIFY(!scene.recorder.getPressedItem(view->viewport(), &result, QPoint(10, 12), true, false).isValid());
        QVERIFY(scene.recorder.state().isMousePressOidEmpty());
    }

    // The popup's list is a window of its own and not a child that a tester would name. With
    // compression on, a release in it is recorded under the combo box's name.
    void comboPopupClickIsNamedAfterTheBox()
    {
        RecorderScene scene;
        // The pattern covers every class, so it is switched off again at the end of the test.
        scene.seam->hook()->enableEventCompression(QStringLiteral("*"), true);
        auto *combo = scene.add<QComboBox>("combo", QRect(0, 0, 120, 30));
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        QVERIFY(scene.shown());
        combo->showPopup();
        QWidget *list = combo->view()->viewport();
        // The popup can take a moment to appear, so this polls the event loop until its list is
        // visible and does not check just once.
        QTRY_VERIFY(list->isVisible());
        const QMouseEvent release(QEvent::MouseButtonRelease, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)),
                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCOMPARE(scene.recorder.generateQualifiedName(list, &release), nameOf(combo));
        combo->hidePopup();
        scene.seam->hook()->enableEventCompression(QStringLiteral("*"), false);
    }

    void keyOnGraphicsViewGoesToItsFocusProxy()
    {
        RecorderScene scene;
        EmbeddedEdit embedded(scene, QRect(0, 0, 200, 150));
        QGraphicsView *view = embedded.view;
        QLineEdit *edit = embedded.edit;
        QGraphicsProxyWidget *proxy = embedded.proxy;
        QGraphicsScene &graphics = embedded.graphics;
        QVERIFY(scene.shown());
        // Both are needed: the view has to hold the widget focus and the proxy the focus inside
        // the graphics scene. The recorder can find the line edit only by following the two.
        view->setFocus();
        proxy->setFocus();
        QTRY_VERIFY(graphics.focusItem() == proxy);
        const QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        const QString expected = wrapEmbeddedWidget(proxy, view, edit)->qualifiedName();
        // Guards the next comparison: if both names were the same, it could not show whether the
        // key went to the line edit or to the view.
        QVERIFY(expected != nameOf(view));
        QCOMPARE(scene.recorder.generateQualifiedName(view->viewport(), &key), expected);
        // A positioned event stays the view's.
        const QMouseEvent press(QEvent::MouseButtonPress, QPoint(3, 3), view->mapToGlobal(QPoint(3, 3)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(scene.recorder.generateQualifiedName(view->viewport(), &press), nameOf(view));
    }

    // A multi-property name already in the map for the object is reused;
    // another naming scheme takes the name as it is.
    void recordedNamesAreReused()
    {
        RecorderScene scene(false);
        auto *button = scene.add<QPushButton>("ok", QRect(0, 0, 60, 30));
        // The same properties as in the map entry below but in the other order, so the entry can
        // be found only by comparing properties and not by comparing text.
        const QString generated = QStringLiteral("{type='QPushButton' name='ok'}");
        ObjectMap map;
        map.add(ObjectName(QStringLiteral("{name='ok' type='QPushButton'}")), QStringLiteral(":ok"));
        const QString existing = ObjectName(parseNameByProperties(generated, nullptr)).qualifiedName();
        QVERIFY(Application::useMultiPropertyNaming());
        QCOMPARE(scene.recorder.calculateRealName(button, generated), existing);
        // A name that is not a property list has no entry to match and comes back as it went in.
        QCOMPARE(scene.recorder.calculateRealName(button, QStringLiteral(":plain")), QStringLiteral(":plain"));
        HookTestSeam seam;
        seam.setNamingScheme(1);
        // The entry is still in the map, yet under scheme 1 it is not consulted and the generated
        // name is returned unchanged.
        QCOMPARE(scene.recorder.calculateRealName(button, generated), generated);
        seam.setNamingScheme(0);
    }

    // Until "initDone" records carry their object; its destruction clears
    // every one of them until the queue is fixed.
    void startupRecordsCarryTheirObject()
    {
        // Built without the hook, since records carry their object only for as long as the
        // start-up has not completed.
        RecorderScene scene(false);
        auto *early = new QObject;
        auto *late = new QObject;
        const Event *key = Inspector::self()->globalClass()->event(QStringLiteral("QKeyEvent"));
        // Three records share one object, so the clearing must go through the whole queue and not
        // stop at the first match. The single record of the other object shows that only matching
        // records are touched.
        for (int i = 0; i < 3; ++i)
            logEvent(scene.recorder.createEventData(key, QStringLiteral("early"), ObjectList(), early));
        logEvent(scene.recorder.createEventData(key, QStringLiteral("late"), ObjectList(), late));
        for (const EventData &data : scene.queue())
            QCOMPARE(data.extraData(), data.objectId() == QLatin1String("early") ? static_cast<void *>(early) : late);
        delete early;
        for (const EventData &data : scene.queue())
            QCOMPARE(data.extraData(), data.objectId() == QLatin1String("early") ? nullptr : static_cast<void *>(late));
        // From here on the queue no longer follows destroyed objects. The record logged next keeps
        // its pointer after the object is deleted, which the check below confirms.
        fixEventQueue();
        QVERIFY(Application::eventQueueFixed());
        logEvent(scene.recorder.createEventData(key, QStringLiteral("late"), ObjectList(), late));
        delete late; // the fixed queue is left alone
        // Only the address is compared. The object is gone by now and must not be used through
        // this pointer.
        QCOMPARE(scene.queue().back().extraData(), static_cast<void *>(late));

        HookTestSeam seam;
        QVERIFY(seam.hook()->initializationCompleted());
        auto *after = new QObject;
        // Once the hook reports that the initialization is complete, a new record carries no
        // object, even though one is passed in.
        QCOMPARE(scene.recorder.createEventData(key, QStringLiteral("x"), ObjectList(), after).extraData(), nullptr);
        delete after;
    }

    // Flags and maps carry over from one recording to the next; a
    // destroyed object's flags go with it.
    void recordingsShareTheRecordersState()
    {
        RecorderScene scene;
        HookTestSeam &seam = *scene.seam;
        auto *button = scene.add<QPushButton>("b", QRect(0, 0, 60, 30));
        auto *gone = new QObject;
        seam.setEventRecordingEnabled(true);
        // The values are set while one recording runs and read in the next one. In between, the
        // recording is switched off and on, which must leave them alone.
        scene.recorder.setPressPending(true);
        scene.recorder.setDragStart(QStringLiteral("source"), QPoint(4, 5));
        scene.recorder.setObjectFlag(WidgetRecorder::PressedObjects, button, true);
        scene.recorder.setObjectFlag(WidgetRecorder::KeyPressedObjects, gone, true);
        // Set to false on purpose, so the removal is checked for an object in more than one map
        // and with either value.
        scene.recorder.setObjectFlag(WidgetRecorder::MovedObjects, gone, false);
        seam.setEventRecordingEnabled(false);
        delete gone;
        // The pointer serves as a key only; the object behind it has already been deleted.
        QVERIFY(!scene.recorder.hasObjectFlag(WidgetRecorder::KeyPressedObjects, gone));
        QVERIFY(!scene.recorder.hasObjectFlag(WidgetRecorder::MovedObjects, gone));
        seam.setEventRecordingEnabled(true);
        QVERIFY(scene.recorder.pressPending());
        QCOMPARE(scene.recorder.dragSourceName(), QStringLiteral("source"));
        QVERIFY(scene.recorder.objectFlag(WidgetRecorder::PressedObjects, button));
        seam.setEventRecordingEnabled(false);
        // Unlike the recording switch, a reset of the application does empty the pending press and
        // the flags.
        scene.fixture.application().reset();
        QVERIFY(!scene.recorder.pressPending());
        QVERIFY(!scene.recorder.hasObjectFlag(WidgetRecorder::PressedObjects, button));
    }

    // Coordinates of list and tab rows are partly codes that clicks() resolves once the widgets
    // are laid out. A list y of -1 means the third row, -2 the same row with a position beyond its
    // height, and a tab x of -3 means the middle of the third tab. In the expected calls the
    // arguments are x, y, modifiers and button.
    void clicks_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("coordinates");
        QTest::addColumn<QStringList>("queue");

        const int left = Qt::LeftButton;
        const int right = Qt::RightButton;
        // "@" stands for the name the release is recorded against.
        QTest::newRow("left on a button") << "button" << QPoint(5, 6) << QPoint(5, 6) << left << 0 << true
                                          << QStringList{"clickButton(@)"};
        // Press and release differ so that the row shows which point is recorded: (8, 9), the
        // release. Only an unmodified left click becomes clickButton(); the right button keeps its
        // point and its number, 2.
        QTest::newRow("right on a button") << "button" << QPoint(5, 6) << QPoint(8, 9) << right << 0 << true
                                           << QStringList{"mouseClick(@, 8, 9, 0, 2)"};
        QTest::newRow("with a modifier") << "button" << QPoint(5, 6) << QPoint(5, 6) << left
                                         << int(Qt::ShiftModifier) << true
                                         << QStringList{QStringLiteral("mouseClick(@, 5, 6, %1, 1)")
                                                            .arg(int(Qt::ShiftModifier))};
        // Nothing: the press, moves and release records stay.
        QTest::newRow("released outside the button")
            << "button" << QPoint(5, 6) << QPoint(150, 6) << left << 0 << true << QStringList();
        // Without coordinates the modifiers and the button are left out too, so just the object
        // remains.
        QTest::newRow("without coordinates") << "button" << QPoint(5, 6) << QPoint(5, 6) << right << 0 << false
                                             << QStringList{"mouseClick(@)"};
        QTest::newRow("a plain widget") << "plain" << QPoint(5, 6) << QPoint(7, 6) << left << 0 << true
                                        << QStringList{"mouseClick(@, 7, 6, 0, 1)"};
        // The box is 31 pixels high, so its rows run from 0 to 30. The releases at 15 and 16 lie
        // directly on either side of the border between the two halves, which would expose an
        // error of one pixel.
        QTest::newRow("upper half of a spin box") << "spin" << QPoint(5, 6) << QPoint(5, 15) << left << 0 << true
                                                  << QStringList{"spinUp(@)"};
        QTest::newRow("lower half of a spin box") << "spin" << QPoint(5, 20) << QPoint(5, 16) << left << 0 << true
                                                  << QStringList{"spinDown(@)"};
        QTest::newRow("third row of a list") << "list" << QPoint(9, -1) << QPoint(9, -1) << left << 0 << true
                                             << QStringList{"mouseClick(@, 9, 3, 0, 1) [row 3]"};
        // "#" becomes the row height less one. With a row 20 pixels high, for example, a relative
        // y of 24 is recorded as 19, the last pixel that still belongs to the row.
        QTest::newRow("a y past the row") << "list" << QPoint(9, -2) << QPoint(9, -2) << left << 0 << true
                                          << QStringList{"mouseClick(@, 9, #, 0, 1) [row 3]"};
        // The tabs are "Files", "Tab_1" and "&Files". Without the mnemonic sign the first and the
        // third read the same, so the third is told apart by its number, "_2".
        QTest::newRow("a doubled tab title") << "tabs" << QPoint(-3, 5) << QPoint(-3, 5) << left << 0 << true
                                             << QStringList{"clickTab(@, Files_2)"};
        // The title's own underscore is escaped, otherwise "Tab_1" could be read as the first of
        // several tabs called "Tab".
        QTest::newRow("an underscore in a tab title") << "tabs" << QPoint(-2, 5) << QPoint(-2, 5) << left << 0
                                                      << true << QStringList{"clickTab(@, Tab\\_1)"};
    }

    // Press, moves and release as the intake records them, then the click.
    void clicks()
    {
        QFETCH(QString, widget);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, coordinates);
        QFETCH(QStringList, queue);

        RecorderScene scene;
        QWidget *target = nullptr;
        QListView *list = nullptr;
        QTabBar *tabs = nullptr;
        if (widget == QLatin1String("button")) {
            target = scene.add<QPushButton>("button", QRect(0, 0, 100, 30));
        } else if (widget == QLatin1String("plain")) {
            target = scene.add<QWidget>("plain", QRect(0, 0, 100, 30));
        } else if (widget == QLatin1String("spin")) {
            target = scene.add<QSpinBox>("spin", QRect(0, 0, 100, 31));
        } else if (widget == QLatin1String("list")) {
            // The viewport is the target, because that is the widget which Qt gives the mouse
            // events of a list. The record itself may carry another name, which is why the
            // expected lines take theirs from the record.
            list = scene.add<QListView>("list", QRect(0, 0, 200, 200));
            list->setModel(rows(list, 5));
            target = list->viewport();
        } else {
            tabs = scene.add<QTabBar>("tabs", QRect(0, 0, 300, 30));
            for (const char *title : {"Files", "Tab_1", "&Files"})
                tabs->addTab(QString::fromLatin1(title));
            target = tabs;
        }
        QVERIFY(scene.shown());
        // Filled in by resolve() as a side effect and used further down for the "#" in the
        // expected line.
        int height = 0;
        // Turns a coded point into a real one and must run after shown(), as the rectangles depend
        // on the layout. For the list, x = 9 becomes nine pixels from the row's left edge and y
        // always becomes three below its top. Points that carry no code pass through unchanged.
        auto resolve = [&](QPoint p) {
            if (list && p.y() < 0) {
                const QRect rect = list->visualRect(list->model()->index(2, 0));
                height = rect.height();
                return QPoint(rect.left() + p.x(), rect.top() + 3);
            }
            // The code is the tab's number counted from 1 with a minus sign: -3 gives index 2, -2
            // gives index 1.
            if (tabs && p.x() < 0)
                return tabs->tabRect(-p.x() - 1).center();
            return p;
        };
        const QPoint at = resolve(press);
        const QPoint to = resolve(release);
        const auto qtButton = Qt::MouseButton(button);
        const auto qtModifiers = Qt::KeyboardModifiers(modifiers);
        scene.mouse.record(target, QEvent::MouseButtonPress, at, qtButton, qtButton, qtModifiers);
        // Writes the stored press back unchanged except for the coordinates flag. It has to happen
        // after the press, which would otherwise overwrite it.
        if (!coordinates) {
            RecordingState &state = scene.recorder.state();
            state.setMousePressInfo(state.mousePressOid(), state.mousePressPos(), state.mousePressViewItem(), false);
        }
        // Looks at the row's own value and not at the resolved point. The item's relative y is
        // moved to four pixels past its height, as if the row had been measured differently at the
        // press.
        if (press.y() == -2) {
            RecordingState &state = scene.recorder.state();
            ViewItem item = state.mousePressViewItem();
            item.relY = item.itemHeight + 4;
            state.setMousePressInfo(state.mousePressOid(), state.mousePressPos(), item, true);
        }
        // For the release outside the button, from x = 5 to x = 150, the moves are at 53, 102 and
        // 150, so the pointer leaves the 100 pixel wide button before the release.
        for (int step = 1; step <= 3; ++step)
            scene.mouse.record(target, QEvent::MouseMove, at + (to - at) * step / 3, Qt::NoButton, qtButton,
                               qtModifiers);
        const EventData record =
            scene.mouse.record(target, QEvent::MouseButtonRelease, to, qtButton, Qt::NoButton, qtModifiers);
        // Starts as true, so the row that expects no call passes only if the recorder itself sets
        // it to false.
        bool recorded = true;
        scene.recorder.recordMouseClick(to.x(), to.y(), modifiers, button, record, target, &recorded);
        // The call has been added behind the raw release; this puts it in the release's place.
        // Without a call the last entry is the raw release itself, so the step is skipped.
        if (recorded)
            replaceEventDataWithLast(record);
        QCOMPARE(recorded, !queue.isEmpty());
        QCOMPARE(scene.recorder.clickJustLogged(), recorded);
        if (!recorded) {
            QCOMPARE(calls(scene.queue()), QStringList());
            // One press, three moves and one release: a click that is not recognized must not cost
            // any raw record.
            QCOMPARE(scene.queue().count(), 5);
            return;
        }
        QStringList expected;
        for (QString line : queue) {
            // The names are filled in only now, since the record's object is known only after the
            // widget has been created and the release recorded.
            line.replace(QLatin1Char('@'), record.objectId());
            line.replace(QLatin1Char('#'), QString::number(height - 1));
            expected << line;
        }
        QCOMPARE(rendered(scene.queue()), expected);
        // A recorded click also ends the pending press, so the next release cannot be matched with
        // it.
        QVERIFY(!scene.recorder.pressPending());
    }

    // A tab widget's tab is clicked on the widget, not on its bar.
    void tabWidgetClicks()
    {
        RecorderScene scene;
        auto *tabs = scene.add<QTabWidget>("pages", QRect(0, 0, 300, 200));
        tabs->addTab(new QWidget, QStringLiteral("Page"));
        tabs->addTab(new QWidget, QStringLiteral("P&age"));
        QVERIFY(scene.shown());
        QTabBar *bar = tabs->tabBar();
        const QPoint at = bar->tabRect(1).center();
        const EventData release = scene.mouse.click(bar, at, at, Qt::LeftButton);
        // The point lies on no tab, so nothing may be recorded. The comparison at the end would
        // show a second call if it were.
        QVERIFY(!scene.recorder.recordTabWidgetClickTab(release, tabs, bar, -5, -5));
        // The point is relative to the tab bar although the call will name the tab widget. Both
        // titles read "Page" without the mnemonic sign, so the second tab is "Page_2".
        QVERIFY(scene.recorder.recordTabWidgetClickTab(release, tabs, bar, at.x(), at.y()));
        replaceEventDataWithLast(release);
        QCOMPARE(rendered(scene.queue()), QStringList{"clickTab(" + qualifiedNameOf(tabs) + ", Page_2)"});
    }

    // A step that starts with "key" goes to recordTypeKey(), any other to recordTypeText(). In the
    // expected calls plain text stands as typed, while keys are set in angle brackets.
    void keys_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<bool>("compression");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("queue");

        const QStringList abc{"a", "b", "c"};
        QTest::newRow("typing merges") << "edit" << true << abc << QStringList{"type(@, abc)"};
        QTest::newRow("typing without compression")
            << "edit" << false << abc << QStringList{"type(@, a)", "type(@, b)", "type(@, c)"};
        // A key has a call of its own and closes the open text, so "b" and "c" start a new one and
        // do not join the "a" from before the Return.
        QTest::newRow("a key between two texts ends the first")
            << "edit" << true << QStringList{"a", "key Return", "b", "c"}
            << QStringList{"type(@, a)", "type(@, <Return>)", "type(@, bc)"};
        QTest::newRow("Ctrl+S") << "edit" << true << QStringList{"key Ctrl+S"} << QStringList{"type(@, <Ctrl+S>)"};
        QTest::newRow("keypad Enter") << "edit" << true << QStringList{"key NumPadEnter"}
                                      << QStringList{"type(@, <NumPadEnter>)"};
        // The "key30" prefix makes keys() pass 30 in place of 6 as the event type, and the key is
        // then written with doubled brackets.
        QTest::newRow("accelerator event") << "edit" << true << QStringList{"key30 Ctrl+S"}
                                           << QStringList{"type(@, <<Ctrl+S>>)"};
        QTest::newRow("a lone Shift merges away") << "edit" << true << QStringList{"key Shift"} << QStringList();
        QTest::newRow("a lone Shift without compression")
            << "edit" << false << QStringList{"key Shift"} << QStringList{"type(@, <Shift>)"};
        // Two pieces of 2 and 4 characters merge into one call with 6 stars, so masking has to
        // work on the merged text as well.
        QTest::newRow("a password field's text") << "password" << true << QStringList{"se", "cret"}
                                                 << QStringList{"type(@, ******)"};
        // The text has two characters, but the second needs two UTF-16 units, so the string's size
        // is 3. Two stars are expected: masking counts characters and not units.
        QTest::newRow("a password field's input-method commit, per character")
            << "password" << false << QStringList{QString::fromUtf8("\xc3\xa9\xf0\x9f\x94\x91")}
            << QStringList{"type(@, **)"};
        // Return and Ctrl+A enter no character, so they reveal nothing of the password and are
        // recorded by name.
        QTest::newRow("a password field's keys that are no text")
            << "password" << true << QStringList{"key Return", "key Ctrl+A"}
            << QStringList{"type(@, <Return>)", "type(@, <Ctrl+A>)"};
        // These arrive as keys and not as text but do enter a character each, so each becomes a
        // star. They stay two calls even with compression on.
        QTest::newRow("a password field's character keys")
            << "password" << true << QStringList{"key Shift+X", "key NumPad5"} << QStringList{"type(@, *)", "type(@, *)"};
    }

    void keys()
    {
        QFETCH(QString, widget);
        QFETCH(bool, compression);
        QFETCH(QStringList, input);
        QFETCH(QStringList, queue);

        RecorderScene scene;
        auto *edit = scene.add<QLineEdit>("edit", QRect(0, 0, 100, 30));
        if (widget == QLatin1String("password"))
            edit->setEchoMode(QLineEdit::Password);
        // Compression is allowed per class name and for the whole process, hence the reset at the
        // end of the test.
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), compression);
        const QString name = nameOf(edit);
        for (const QString &step : input) {
            if (!step.startsWith(QLatin1String("key"))) {
                scene.recorder.recordTypeText(step, name, edit);
                continue;
            }
            const QString keyText = step.section(QLatin1Char(' '), 1);
            const bool keypad = keyText.startsWith(QLatin1String("NumPad"));
            // mid(6) cuts off the six letters of "NumPad", so "NumPadEnter" is parsed as "Enter".
            // The keypad itself comes back as a modifier below.
            QKeyCombination combination = QKeySequence::fromString(keypad ? keyText.mid(6) : keyText)[0];
            // A modifier alone makes no key sequence, so its key code is set directly and does not
            // come from the parsed text.
            if (keyText == QLatin1String("Shift"))
                combination = QKeyCombination(Qt::Key_Shift);
            const int modifiers = int(combination.keyboardModifiers()) | (keypad ? int(Qt::KeypadModifier) : 0);
            const EventData record = keyRecord(scene.recorder, edit);
            const bool recorded = scene.recorder.recordTypeKey(int(combination.key()), modifiers,
                                                               step.startsWith(QLatin1String("key30")) ? 30 : 6,
                                                               record, edit);
            // The raw record is taken out by hand so that the final comparison sees the calls
            // alone. The search runs from the back because the record is among the newest entries.
            scene.queue().remove(scene.queue().findRev(record));
            // The one step that is reported as not recorded is a lone Shift while compression is
            // allowed, since it can merge into what is typed next.
            QCOMPARE(recorded, keyText != QLatin1String("Shift") || !compression);
        }
        QStringList expected;
        for (QString line : queue)
            expected << line.replace(QLatin1Char('@'), name);
        QCOMPARE(rendered(scene.queue()), expected);
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), false);
    }

    // The open type() call is found by its number: once the queue is
    // flushed a new call starts.
    void typingAfterAFlushStartsANewCall()
    {
        RecorderScene scene;
        auto *edit = scene.add<QLineEdit>("edit", QRect(0, 0, 100, 30));
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), true);
        scene.recorder.recordTypeText(QStringLiteral("ab"), nameOf(edit), edit);
        // Flushing empties the queue but happens behind the recorder's back: it still remembers
        // "ab". The next letter must not be added to a call that has already been sent.
        scene.fixture.application().flushEventQueue();
        scene.recorder.recordTypeText(QStringLiteral("c"), nameOf(edit), edit);
        QCOMPARE(rendered(scene.queue()), QStringList{"type(" + nameOf(edit) + ", c)"});
        // The remembered text starts over along with the call. If it read "abc", the next merged
        // call would repeat what the runner already has.
        QCOMPARE(scene.recorder.typedText(), QStringLiteral("c"));
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), false);
    }

    // The number in the call is not Qt's own value: 1 is normal, 2 maximized, 3 minimized and 4
    // full screen, whereas Qt has 1 for minimized. Entering any state but the minimized one also
    // drops the show, move and resize records that were just queued.
    void windowStates_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("queue");

        const QStringList trailing{"QShowEvent(@)", "QMoveEvent(@)", "QResizeEvent(@)"};
        QTest::newRow("maximized drops a trailing resize, move and show")
            << int(Qt::WindowNoState) << int(Qt::WindowMaximized) << QStringList{"setWindowState(@, 2)"};
        QTest::newRow("minimized keeps them")
            << int(Qt::WindowNoState) << int(Qt::WindowMinimized) << (trailing + QStringList{"setWindowState(@, 3)"});
        QTest::newRow("restored") << int(Qt::WindowMaximized) << int(Qt::WindowNoState)
                                  << QStringList{"setWindowState(@, 1)"};
        QTest::newRow("full screen") << int(Qt::WindowNoState) << int(Qt::WindowFullScreen)
                                     << QStringList{"setWindowState(@, 4)"};
        // No change of state means no call, and then the three records before it must stay too.
        QTest::newRow("normal to normal") << int(Qt::WindowNoState) << int(Qt::WindowNoState) << trailing;
    }

    void windowStates()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, queue);

        RecorderScene scene;
        // The change event holds only the old state, so the recorder has to take the new one from
        // the window. That is why the window is set first.
        scene.top.setWindowState(Qt::WindowStates(to));
        const QString name = wrapAndRegisterQObject(&scene.top)->qualifiedName();
        for (const char *event : {"QShowEvent", "QMoveEvent", "QResizeEvent"})
            logEvent(EventData(Inspector::self()->globalClass()->event(QLatin1String(event)), name, ObjectList()));
        QWindowStateChangeEvent change{Qt::WindowStates(from)};
        // The result says whether a call was made, which is the case exactly when the two states
        // differ.
        QCOMPARE(scene.recorder.recordWindowStateChanged(&change, &scene.top), from != to);
        // The same state once more is kept once.
        scene.recorder.recordWindowStateChanged(&change, &scene.top);
        QStringList expected;
        for (QString line : queue)
            expected << line.replace(QLatin1Char('@'), name);
        QCOMPARE(rendered(scene.queue()), expected);
    }

    void dragsAndDrops()
    {
        RecorderScene scene;
        scene.recorder.setDragStart(QStringLiteral(":source"), QPoint(3, 4));
        scene.recorder.recordDragAndDrop(QStringLiteral(":target"), 7, 8, 2);
        // The drop has used up the drag's start, so a later drop cannot be given a stale source.
        // The next case therefore has to set it anew.
        QCOMPARE(scene.recorder.dragSourceName(), QString());
        scene.recorder.setDragStart(QStringLiteral(":source"), QPoint(3, 4));
        const EventData release(Inspector::self()->globalClass()->event(QStringLiteral("QMouseEvent")),
                                QStringLiteral(":source"), ObjectList());
        // A context menu call on the source directly before the drag's release. It is absent from
        // the expected calls: the drag takes its place.
        logEvent(EventData(QStringLiteral("openContextMenu"), QStringLiteral(":source"), ObjectList()));
        logEvent(release);
        // The drag is recorded as start and distance. It began at (3, 4) and ends at (13, 24),
        // which gives 10 and 20, followed by the modifiers and the button.
        scene.recorder.recordMouseDrag(13, 24, 0, 1, false, release);
        scene.queue().remove(scene.queue().findRev(release));
        // In a drop the target is an argument and not the call's object, so its name carries a
        // marker in front, while the source's name stands as it is.
        QCOMPARE(calls(scene.queue()),
                 (QStringList{"dragAndDrop(:source, 3, 4, :[__wexel__symbolic__name__]:target, 7, 8, 2)",
                              "mouseDrag(:source, 3, 4, 10, 20, 0, 1)"}));
    }

    // A drag of a graphics item starts relative to the item; one shorter
    // than the drag distance is none.
    void graphicsItemDrags()
    {
        RecorderScene scene;
        auto *view = scene.add<QGraphicsView>("canvas", QRect(0, 0, 200, 150));
        // Aligned to the top left and without a frame, scene and viewport coordinates are the
        // same, so the numbers below can be read in either. The mapping check after shown()
        // confirms it.
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setFrameShape(QFrame::NoFrame);
        QGraphicsScene graphics(0, 0, 180, 130);
        view->setScene(&graphics);
        QGraphicsRectItem *item = graphics.addRect(0, 0, 40, 30);
        item->setPos(20, 20);
        QVERIFY(scene.shown());
        QWidget *viewport = view->viewport();
        QCOMPARE(view->mapFromScene(item->pos()), QPoint(20, 20));

        scene.mouse.record(viewport, QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
        const ViewItem pressed = scene.recorder.state().mousePressViewItem();
        QCOMPARE(pressed.kind, int(ViewItem::GraphicsItem));
        QVERIFY(!pressed.name.isEmpty());
        // The item sits at (20, 20), so a press at (30, 30) is (10, 10) inside it. These two
        // numbers come back as the first arguments of the drag.
        QCOMPARE(QPoint(pressed.relX, pressed.relY), QPoint(10, 10));

        const QPoint near(31, 31);
        QMouseEvent small(QEvent::MouseButtonRelease, near, viewport->mapToGlobal(near), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        const EventData smallRecord = scene.mouse.record(viewport, QEvent::MouseButtonRelease, near, Qt::LeftButton,
                                                         Qt::NoButton);
        // One pixel in each direction is below the drag distance, so nothing is recorded. The raw
        // release is then removed, and the same press serves for the longer drag that follows.
        QVERIFY(!scene.recorder.recordGraphicsViewMouseDrag(viewport, &small, smallRecord, view));
        scene.queue().remove(scene.queue().findRev(smallRecord));

        for (const QPoint &point : {QPoint(40, 38), QPoint(50, 45)})
            scene.mouse.record(viewport, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
        const QPoint end(60, 50);
        QMouseEvent release(QEvent::MouseButtonRelease, end, viewport->mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        const EventData record =
            scene.mouse.record(viewport, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        // The release at (60, 50) is 30 and 20 away from the press at (30, 30). The call thus
        // reads 10, 10 for the start in the item, 30, 20 for the distance, then no modifiers and
        // the left button.
        QVERIFY(scene.recorder.recordGraphicsViewMouseDrag(viewport, &release, record, view));
        replaceEventDataWithLast(record);
        QCOMPARE(rendered(scene.queue()), QStringList{"dragItemBy(" + pressed.name + ", 10, 10, 30, 20, 0, 1)"});
        QCOMPARE(scene.recorder.dragSourceName(), QString());
    }

    // A double click takes the click before it; its release is eaten.
    void doubleClickReplacesTheClick()
    {
        RecorderScene scene;
        auto *plain = scene.add<QWidget>("plain", QRect(0, 0, 100, 30));
        QVERIFY(scene.shown());
        const EventData release = scene.mouse.click(plain, QPoint(5, 6), QPoint(5, 6), Qt::LeftButton);
        bool recorded = false;
        // The click is turned into its call first, because a user's double click always starts
        // with a complete single click.
        scene.recorder.recordMouseClick(5, 6, 0, 1, release, plain, &recorded);
        replaceEventDataWithLast(release);
        const EventData twice = scene.mouse.record(plain, QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::LeftButton,
                                                   Qt::LeftButton);
        scene.recorder.recordMouseDoubleClick(5, 6, 0, 1, twice, plain);
        replaceEventDataWithLast(twice);
        // Only one call is left, so the double click has removed the click's call and not just its
        // own raw record.
        QCOMPARE(rendered(scene.queue()), QStringList{"doubleClick(" + release.objectId() + ", 5, 6, 0, 1)"});
        // The second release of a double click still follows. The flag makes sure that it does not
        // become another click.
        QVERIFY(scene.recorder.eatNextRelease());
        QVERIFY(!scene.recorder.clickJustLogged());
    }

    // A double click on a list's row names the row as its item.
    void doubleClickOnARow()
    {
        RecorderScene scene;
        auto *list = scene.add<QListView>("list", QRect(0, 0, 200, 200));
        list->setModel(rows(list, 5));
        QVERIFY(scene.shown());
        const QRect row = list->visualRect(list->model()->index(2, 0));
        const QPoint at = row.topLeft() + QPoint(9, 3);
        // No click comes before it here. The double click's record stores the press information by
        // itself, and the item's name and relative point, (9, 3), are taken from that.
        const EventData twice = scene.mouse.record(list->viewport(), QEvent::MouseButtonDblClick, at,
                                                   Qt::LeftButton, Qt::LeftButton);
        scene.recorder.recordMouseDoubleClick(at.x(), at.y(), 0, 1, twice, list->viewport());
        replaceEventDataWithLast(twice);
        QCOMPARE(rendered(scene.queue()), QStringList{"doubleClick(" + twice.objectId() + ", 9, 3, 0, 1) [row 3]"});
    }

    // A header section is a named item: the click is recorded on it.
    void headerSectionClick()
    {
        RecorderScene scene;
        auto *table = scene.add<QTableView>("table", QRect(0, 0, 300, 200));
        table->setModel(rows(table, 3, 3));
        QVERIFY(scene.shown());
        QHeaderView *header = table->horizontalHeader();
        // The left edge of the second section. The extra 12 pixels keep the point away from the
        // handle between two sections, where a press would start a resize.
        const int left = header->sectionViewportPosition(1);
        const QPoint at(left + 12, 5);
        const EventData release = scene.mouse.click(header->viewport(), at, at, Qt::LeftButton);
        // The stored item is still that of the press, since moves and the release do not replace
        // it.
        const ViewItem item = scene.recorder.state().mousePressViewItem();
        QCOMPARE(item.kind, int(ViewItem::NamedItem));
        QCOMPARE(scene.recorder.lastPressName(), item.name);
        bool recorded = false;
        scene.recorder.recordMouseClick(at.x(), at.y(), 0, 1, release, header->viewport(), &recorded);
        replaceEventDataWithLast(release);
        // The call names the section and not the header that the raw record belongs to, so the
        // expected line is built from the item.
        QCOMPARE(rendered(scene.queue()), QStringList{QStringLiteral("mouseClick(%1, %2, %3, 0, 1)")
                                                          .arg(item.name)
                                                          .arg(item.relX)
                                                          .arg(item.relY)});
        // Relative to the section as it is clicked, its resize handles left out.
        const QRect section = HeaderViewItem::rectWithoutHandles(header, 1);
        QCOMPARE(QPoint(item.relX, item.relY), at - section.topLeft());
    }

    // A click in a combo box's list keeps the point in the entry and names it.
    void comboListClick()
    {
        RecorderScene scene;
        auto *combo = scene.add<QComboBox>("combo", QRect(0, 0, 120, 30));
        combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        QVERIFY(scene.shown());
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        QTRY_VERIFY(list->viewport()->isVisible());
        // The rectangle can be asked for only after the popup is visible. The second entry is used
        // so that its own offset in the list matters: the call has (6, 4), not the viewport point.
        const QRect entry = list->visualRect(list->model()->index(1, 0));
        const QPoint at = entry.topLeft() + QPoint(6, 4);
        const EventData release = scene.mouse.click(list->viewport(), at, at, Qt::LeftButton);
        bool recorded = false;
        scene.recorder.recordMouseClick(at.x(), at.y(), 0, 1, release, list->viewport(), &recorded);
        QVERIFY(recorded);
        replaceEventDataWithLast(release);
        QCOMPARE(rendered(scene.queue()), QStringList{"mouseClick(" + release.objectId() + ", 6, 4, 0, 1) [two]"});
        combo->hidePopup();
    }

    // With nothing before its record there is no telling where a context
    // menu came from: nothing is recorded and the raw record stays.
    void contextMenus()
    {
        RecorderScene scene;
        auto *plain = scene.add<QWidget>("plain", QRect(0, 0, 100, 30));
        QVERIFY(scene.shown());
        const Event *menuEvent = Inspector::self()->globalClass()->event(QStringLiteral("QContextMenuEvent"));
        const EventData alone(menuEvent, nameOf(plain), ObjectList());
        logEvent(alone);
        QVERIFY(!scene.recorder.recordContextMenu(5, 6, 0, alone, plain));
        // The raw record must still be there, as it is all that is left to tell of the menu.
        QCOMPARE(scene.queue().count(), 1);
        scene.queue().clear();

        // A press on the same object directly before the menu's record is what makes the call
        // possible. It goes along with the raw record, so the queue ends up with one line.
        scene.mouse.record(plain, QEvent::MouseButtonPress, QPoint(5, 6), Qt::RightButton, Qt::RightButton);
        const EventData record(menuEvent, nameOf(plain), ObjectList());
        logEvent(record);
        QVERIFY(scene.recorder.recordContextMenu(5, 6, 0, record, plain));
        replaceEventDataWithLast(record);
        QCOMPARE(rendered(scene.queue()), QStringList{"openContextMenu(" + nameOf(plain) + ", 5, 6, 0)"});

        // Another object's record before it: nothing.
        auto *other = scene.add<QWidget>("other", QRect(0, 40, 100, 30));
        const EventData elsewhere(menuEvent, nameOf(other), ObjectList());
        logEvent(elsewhere);
        // The entry before this record is the call on the first widget, so its place says nothing
        // about this one.
        QVERIFY(!scene.recorder.recordContextMenu(5, 6, 0, elsewhere, other));
        scene.queue().clear();

        // A menu entry activated in between: the press's place and time go
        // to the menu's call, the activation stays after it.
        const EventData press =
            scene.mouse.record(plain, QEvent::MouseButtonPress, QPoint(5, 6), Qt::RightButton, Qt::RightButton);
        logEvent(EventData(QStringLiteral("activateItem"), QStringLiteral(":menu"), ObjectList()));
        const EventData late(menuEvent, nameOf(plain), ObjectList());
        logEvent(late);
        // The call is written over the press, further up in the queue, and not added at the end.
        // replaceEventDataWithLast() is therefore not used here, and the raw menu record is still
        // in the list below.
        QVERIFY(scene.recorder.recordContextMenu(5, 6, 0, late, plain));
        QCOMPARE(rendered(scene.queue()), (QStringList{"openContextMenu(" + nameOf(plain) + ", 5, 6, 0)",
                                                       "activateItem(:menu)", "QContextMenuEvent(" + nameOf(plain) + ")"}));
        QCOMPARE(scene.queue().front().timeStamp(), press.timeStamp());
        scene.queue().clear();

        // Nothing before the activation either: nothing.
        logEvent(EventData(QStringLiteral("activateItem"), QStringLiteral(":menu"), ObjectList()));
        // The same record as before, but now only the activation comes ahead of it and no press
        // can be found.
        logEvent(late);
        QVERIFY(!scene.recorder.recordContextMenu(5, 6, 0, late, plain));
    }

    // One activation in the innermost menu has to produce the whole path to it, from the menu bar
    // down, since a script must open the outer menus first.
    void menuChains()
    {
        RecorderScene scene;
        auto *bar = scene.add<QMenuBar>("bar", QRect(0, 0, 300, 25));
        QMenu *file = bar->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("file"));
        file->addAction(QStringLiteral("Open\tCtrl+O"));
        QMenu *exportMenu = file->addMenu(QStringLiteral("Export"));
        exportMenu->setObjectName(QStringLiteral("export"));
        exportMenu->addAction(QStringLiteral("PDF"));
        QAction *saveAs = exportMenu->addAction(QStringLiteral("Save As"));
        QVERIFY(scene.shown());
        // The menus are opened one by one, and each must be visible before the next is asked for.
        // The open chain is what the recorder follows back to the bar.
        bar->setActiveAction(file->menuAction());
        QTRY_VERIFY(file->isVisible());
        file->setActiveAction(exportMenu->menuAction());
        QTRY_VERIFY(exportMenu->isVisible());
        exportMenu->setActiveAction(saveAs);
        const EventData record(Inspector::self()->globalClass()->event(QStringLiteral("QMouseEvent")),
                               nameOf(exportMenu), ObjectList());
        // The index is the entry's position in the innermost menu. The outer entries are not
        // passed in; the recorder has to work them out.
        scene.recorder.recordMenuActivate(record, exportMenu->actions().indexOf(saveAs), exportMenu, exportMenu);
        // The names are the visible texts without the mnemonic sign, so "&File" is recorded as
        // "File".
        QCOMPARE(calls(scene.queue()), (QStringList{"activateItem(" + nameOf(bar) + ") [File]",
                                                    "activateItem(" + nameOf(file) + ") [Export]",
                                                    "activateItem(" + nameOf(exportMenu) + ") [Save As]"}));
        // The inner popup goes first, so no menu is still open when the scene is destroyed.
        exportMenu->hide();
        file->hide();
    }

    // A menu bar's entry is one call; an index of -1 records nothing.
    void menuBarEntries()
    {
        RecorderScene scene;
        auto *bar = scene.add<QMenuBar>("bar", QRect(0, 0, 300, 25));
        bar->addMenu(QStringLiteral("&Edit"));
        bar->addMenu(QStringLiteral("E&dit"));
        const EventData record(Inspector::self()->globalClass()->event(QStringLiteral("QMouseEvent")), nameOf(bar),
                               ObjectList());
        // The index -1 stands for no entry under the pointer. The scene is not even shown: given
        // an index, a menu bar needs no window for this.
        scene.recorder.recordMenuActivate(record, -1, bar, bar);
        QVERIFY(scene.queue().isEmpty());
        // "&Edit" and "E&dit" read the same without the mnemonic sign, so index 1 becomes
        // "Edit_2".
        scene.recorder.recordMenuActivate(record, 1, bar, bar);
        QCOMPARE(rendered(scene.queue()), QStringList{"activateItem(" + nameOf(bar) + ") [Edit_2]"});
    }

    // Real input while the runner records: a click on a button and typing
    // become the calls a tester reads; the password's text reaches neither
    // the runner nor the wrapper log.
    void userInputBecomesCalls()
    {
        LiveScene scene;
        QVERIFY(scene.start(true));
        systemClick(scene.button, QPoint(10, 10));
        scene.typeInto(scene.user, QStringLiteral("abc"));
        scene.typeInto(scene.password, QStringLiteral("secret"));
        // Makes sure that the field really received the text; otherwise the stars and the searches
        // below would prove nothing.
        QCOMPARE(scene.password->text(), QStringLiteral("secret"));
        const QStringList expected{QStringLiteral("clickButton(") + nameOf(scene.button) + QLatin1Char(')'),
                                   QStringLiteral("type(") + nameOf(scene.user) + QStringLiteral(", abc)"),
                                   QStringLiteral("type(") + nameOf(scene.password) + QStringLiteral(", ******)")};
        QCOMPARE(rendered(scene.queue()), expected);

        scene.fixture.application().flushEventQueue();
        // At least one record must have been sent, or the search for the password would pass on an
        // empty list.
        QVERIFY(!scene.seam->messagesNamed(QStringLiteral("recordEvent")).isEmpty());
        QVERIFY(!anyMessageHolds(scene.seam->messages(), QStringLiteral("secret")));
        QVERIFY(!scene.fixture.takeLog().contains("secret"));
    }

    // Keys as the window system reports them, into a line edit or into a
    // widget that ignores every key.
    void keysBecomeCalls_data()
    {
        QTest::addColumn<bool>("intoLineEdit");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const int shift = int(Qt::ShiftModifier);
        const int control = int(Qt::ControlModifier);
        QTest::newRow("shift alone") << true << int(Qt::Key_Shift) << shift << QString() << QStringList();
        QTest::newRow("shift+a") << true << int(Qt::Key_A) << shift << "A" << QStringList{"type(%1, A)"};
        // The text that comes with Ctrl+A is a control character, so the call has to be built from
        // the key and its modifier and not from the text.
        QTest::newRow("ctrl+a") << true << int(Qt::Key_A) << control << QString(QChar(0x01))
                                << QStringList{"type(%1, <Ctrl+A>)"};
        // Neither the ignored press nor its release is recorded.
        QTest::newRow("ctrl+s ignored") << true << int(Qt::Key_S) << control << QString(QChar(0x13))
                                        << QStringList();
        // A line edit ignores Return so that a dialog's default button sees it.
        QTest::newRow("return ignored, kept") << true << int(Qt::Key_Return) << 0 << "\r"
                                              << QStringList{"type(%1, <Return>)"};
        QTest::newRow("a ignored, dropped") << false << int(Qt::Key_A) << 0 << "a" << QStringList();
    }
    void keysBecomeCalls()
    {
        QFETCH(bool, intoLineEdit);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        LiveScene scene;
        // This plain widget does nothing with keys, so every press on it is ignored. It needs a
        // focus policy to get them at all and must be added before start() shows the window.
        auto *pad = scene.add<QWidget>("pad", QRect(120, 0, 100, 30));
        pad->setFocusPolicy(Qt::StrongFocus);
        QVERIFY(scene.start(true));
        QWidget *target = intoLineEdit ? static_cast<QWidget *>(scene.user) : pad;
        target->setFocus();
        const auto mods = Qt::KeyboardModifiers(modifiers);
        // On a real keyboard Shift goes down before the letter and comes up after it. The row for
        // a capital A therefore sends four events, and the Shift pair must leave no call of its
        // own.
        if (key != Qt::Key_Shift && (mods & Qt::ShiftModifier))
            systemKey(&scene.top, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString());
        systemKey(&scene.top, QEvent::KeyPress, key, mods, text);
        systemKey(&scene.top, QEvent::KeyRelease, key, mods, text);
        if (key != Qt::Key_Shift && (mods & Qt::ShiftModifier))
            systemKey(&scene.top, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, QString());
        // The row holds "%1" because the widget, and with it the name, exists only now.
        for (QString &line : expected)
            line = line.arg(nameOf(target));
        QCOMPARE(rendered(scene.queue()), expected);
    }

    // Touches from the window system while the runner records: a finger
    // that stays within the touch threshold taps, more travel or a second
    // finger makes a gesture, and a widget that takes no touches gets Qt's
    // click instead. "@" is the touched widget's name, "#" the button's.
    void touches_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QList<QList<QPoint>>>("frames");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("expected");

        const QPoint at(10, 12);
        const int shift = int(Qt::ShiftModifier);
        // The drag distance is 10 here; a finger gets 24.
        QTest::newRow("23 pixels is a tap") << "pad" << QList<QList<QPoint>>{{at}, {at + QPoint(23, 0)}} << 0
                                            << QStringList{"tapObject(@, 10, 12)"};
        // The first distance that is no longer a tap; with the row before it, it pins the
        // threshold to exactly 24.
        QTest::newRow("24 pixels is a gesture") << "pad" << QList<QList<QPoint>>{{at}, {at + QPoint(24, 0)}} << 0
                                                << QStringList{"gesture(@, ...)"};
        // The offsets add up to 23, one short of the threshold, although the finger has moved in
        // both directions.
        QTest::newRow("a diagonal short of 24") << "pad"
                                                << QList<QList<QPoint>>{{at}, {at + QPoint(12, 11)}} << 0
                                                << QStringList{"tapObject(@, 10, 12)"};
        QTest::newRow("with Shift") << "pad" << QList<QList<QPoint>>{{at}} << shift
                                    << QStringList{QStringLiteral("tapObject(@, 10, 12, %1)").arg(shift)};
        // Neither finger moves, so it is the second finger alone that makes this a gesture.
        QTest::newRow("two fingers 40 pixels apart")
            << "pad" << QList<QList<QPoint>>{{at, at + QPoint(40, 0)}} << 0 << QStringList{"gesture(@, ...)"};
        // For a button the tap is recorded with the object only: both the small travel and the
        // Shift of this row are left out.
        QTest::newRow("a button taps without a point")
            << "touch button" << QList<QList<QPoint>>{{at}, {at + QPoint(3, 2)}} << shift
            << QStringList{"tapObject(@)"};
        // Away from where other tests click it: Qt would see a double click.
        QTest::newRow("a button that takes no touches is clicked")
            << "button" << QList<QList<QPoint>>{{QPoint(60, 18)}} << 0 << QStringList{"clickButton(#)"};
        // It asks for touches but leaves them to Qt's mouse events.
        QTest::newRow("a button that ignores touches is clicked")
            << "ignoring button" << QList<QList<QPoint>>{{QPoint(75, 20)}} << 0 << QStringList{"clickButton(#)"};
        // The target's mouse move ends the sequence: no call. An empty
        // frame is a mouse move.
        QTest::newRow("a mouse move in between") << "pad" << QList<QList<QPoint>>{{at}, {}, {at}} << 0
                                                 << QStringList();
    }
    void touches()
    {
        QFETCH(QString, widget);
        QFETCH(QList<QList<QPoint>>, frames);
        QFETCH(int, modifiers);
        QFETCH(QStringList, expected);

        LiveScene scene;
        QWidget *target = nullptr;
        // Two of the targets accept touches. The remaining rows use the scene's ordinary push
        // button, on which Qt has to turn the touch into a click.
        if (widget == QLatin1String("pad"))
            target = scene.add<TouchTaker<QWidget>>("pad", QRect(120, 0, 150, 100));
        else if (widget == QLatin1String("touch button"))
            target = scene.add<TouchTaker<QPushButton>>("touchButton", QRect(120, 0, 150, 100));
        else
            target = scene.button;
        // The button now receives the touch but does not accept it, which differs from not being
        // offered it at all.
        if (widget == QLatin1String("ignoring button"))
            target->setAttribute(Qt::WA_AcceptTouchEvents);
        QVERIFY(scene.start(true));
        const auto mods = Qt::KeyboardModifiers(modifiers);
        systemTouchFrame(target, frames.first(), QEventPoint::State::Pressed, mods);
        // Keeps the points of the last frame that had any, so the release happens where the finger
        // was even when the frames hold an empty entry.
        QList<QPoint> last = frames.first();
        for (int i = 1; i < frames.size(); ++i) {
            if (frames.at(i).isEmpty()) {
                // A move without a button reaches a widget that tracks the
                // mouse, and the recorder where its class asks for moves.
                target->setMouseTracking(true);
                // This setting belongs to the class and the process, so it is on for this one move
                // only. The move goes to a neighboring point, so that it is a real change of
                // position.
                Inspector::self()->setMouseTracking(QStringLiteral("QWidget"), true);
                systemMouse(target, last.first() + QPoint(1, 1), QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
                Inspector::self()->setMouseTracking(QStringLiteral("QWidget"), false);
                continue;
            }
            systemTouchFrame(target, frames.at(i), QEventPoint::State::Updated, mods);
            last = frames.at(i);
        }
        systemTouchFrame(target, last, QEventPoint::State::Released, mods);

        QStringList got = calls(scene.queue());
        // A gesture's argument is its full sample data, so everything after the object is cut to
        // "..." here. gestureCarriesItsSamples() looks at the content.
        for (QString &line : got) {
            if (line.startsWith(QLatin1String("gesture(")))
                line = line.section(QLatin1String(", "), 0, 0) + QStringLiteral(", ...)");
        }
        for (QString &line : expected)
            line.replace(QLatin1Char('@'), nameOf(target)).replace(QLatin1Char('#'), nameOf(scene.button));
        // Compared by hand so that a failure prints the whole queue, raw records included, and not
        // only the first differing line.
        QVERIFY2(got == expected, qPrintable(rendered(scene.queue()).join(QLatin1String("; "))));
        // The touch itself never stays beside its call.
        if (!expected.isEmpty()) {
            for (const EventData &data : scene.queue())
                QVERIFY2(data.eventName() != QLatin1String("QTouchEvent"), qPrintable(render(data)));
        }
    }

    // A gesture carries every sample of the sequence relative to the
    // widget, the second finger included.
    void gestureCarriesItsSamples()
    {
        LiveScene scene;
        auto *pad = scene.add<TouchTaker<QWidget>>("pad", QRect(120, 0, 150, 100));
        QVERIFY(scene.start(true));
        // The picture is kept next to the test program for a person to look at. No check depends
        // on it, and a failed save does not fail the test.
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        scene.top.grab().save(shots + QStringLiteral("/recorder-touch.png"));
        systemTouch(pad, {{QPoint(10, 20), QPoint(60, 20)}, {QPoint(12, 30), QPoint(62, 30)}}, Qt::NoModifier);
        // Pressed, updated and released were three touch events, yet a single entry is left.
        QCOMPARE(scene.queue().size(), std::size_t(1));
        const EventData &call = scene.queue().front();
        QCOMPARE(call.methodName(), QStringLiteral("gesture"));
        const QString xml = call.argument(0).valueText();
        QVERIFY2(xml.startsWith(QLatin1String("  <multi-point")), qPrintable(xml));
        // Two samples for two frames: the release at the last points adds none. Each sample holds
        // both fingers, as the four points below show.
        QCOMPARE(xml.count(QLatin1String("<sample ")), 2);
        for (const char *point : {"pointer='0' x='10.00' y='20.00'", "pointer='1' x='60.00' y='20.00'",
                                  "pointer='0' x='12.00' y='30.00'", "pointer='1' x='62.00' y='30.00'"})
            QVERIFY2(xml.contains(QLatin1String(point)), qPrintable(xml));
    }

    // The call takes the TouchBegin's place and time in the queue; the
    // mouse events made of the tap stay out, another widget's click after
    // it does not.
    void tapKeepsItsPlace()
    {
        LiveScene scene;
        auto *pad = scene.add<TouchTaker<QWidget>>("pad", QRect(120, 0, 150, 100));
        QVERIFY(scene.start(true));
        const QTime before = QTime::currentTime();
        systemTouchFrame(pad, {QPoint(10, 12)}, QEventPoint::State::Pressed, Qt::NoModifier);
        const QTime after = QTime::currentTime();
        logEvent(EventData::fromComment(QStringLiteral("while the finger is down")));
        // Puts the release clearly later than the time taken after the press. A call stamped with
        // the release's time would then fail the range check at the end.
        QTest::qWait(30);
        systemTouchFrame(pad, {QPoint(10, 12)}, QEventPoint::State::Released, Qt::NoModifier);
        // As a platform makes them of the touch.
        systemMouse(pad, QPoint(10, 12), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                    Qt::MouseEventSynthesizedBySystem);
        systemMouse(pad, QPoint(10, 12), QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton,
                    Qt::MouseEventSynthesizedBySystem);
        systemClick(scene.button, QPoint(10, 10));
        // The order shows three things at once: the tap stands before the comment made while the
        // finger was down, the two mouse events made of the touch are absent, and the click on the
        // other button is not swallowed along with them.
        QCOMPARE(rendered(scene.queue()),
                 (QStringList{"tapObject(" + nameOf(pad) + ", 10, 12)", "(while the finger is down)",
                              "clickButton(" + nameOf(scene.button) + ")"}));
        const QTime stamp = scene.queue().front().timeStamp();
        QVERIFY(before <= stamp && stamp <= after);
    }

    // A cancelled touch stays raw: its record carries five zeros.
    void cancelledTouchIsRaw()
    {
        LiveScene scene;
        auto *pad = scene.add<TouchTaker<QWidget>>("pad", QRect(120, 0, 150, 100));
        QVERIFY(scene.start(true));
        systemTouchFrame(pad, {QPoint(10, 12)}, QEventPoint::State::Pressed, Qt::NoModifier);
        QWindowSystemInterface::handleTouchCancelEvent<QWindowSystemInterface::SynchronousDelivery>(
            pad->window()->windowHandle(), fakeTouchDevice());
        QStringList touches;
        for (const EventData &data : scene.queue()) {
            // The arguments are joined by hand because the first one, the event type, and the last
            // ones, the point, are checked separately.
            QStringList args;
            for (int i = 0; i < data.numArguments(); ++i)
                args << data.argument(i).valueText();
            touches << data.eventName() + QLatin1Char(' ') + args.join(QLatin1Char(','));
        }
        QCOMPARE(touches.size(), 2);
        QCOMPARE(touches.at(0).section(QLatin1Char(','), 0, 0), QStringLiteral("QTouchEvent 194"));
        // Argument 0 is the type, and arguments 4 and 5 are the finger's position in the widget,
        // (10, 12). The cancellation has no finger to report, hence its zeros in all five places.
        QCOMPARE(touches.at(0).section(QLatin1Char(','), 4), QStringLiteral("10,12"));
        QCOMPARE(touches.at(1), QStringLiteral("QTouchEvent 209,0,0,0,0,0"));
    }

    // Live input that completes a call on another object than it reached,
    // or on release: "@" is the widget's name.
    void liveCalls_data()
    {
        // "#" is the slider's value after the click. It is filled in afterwards because it depends
        // on the style and the layout.
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a tab widget's tab") << "tabs" << QStringList{"clickTab(@, Second)"};
        QTest::newRow("a slider") << "slider" << QStringList{"scrollTo(@, #)"};
        // The key never reaches a widget: the shortcut takes it.
        QTest::newRow("a shortcut on its owner") << "shortcut" << QStringList{"type(@, <Ctrl+S>)"};
        // No drag was started in this application, so there is no source to name and nothing can
        // be recorded.
        QTest::newRow("a drop from outside") << "drop" << QStringList();
    }
    void liveCalls()
    {
        QFETCH(QString, widget);
        QFETCH(QStringList, expected);
        LiveScene scene;
        auto *tabs = scene.add<QTabWidget>("pages", QRect(120, 0, 250, 120));
        tabs->addTab(new QWidget, QStringLiteral("First"));
        tabs->addTab(new QWidget, QStringLiteral("Second"));
        auto *slider = scene.add<QSlider>("level", QRect(120, 130, 200, 30));
        slider->setOrientation(Qt::Horizontal);
        // The shortcut belongs to the window, so the call must name the window although the focus
        // is in the line edit. The counter shows that the shortcut really fired, and only once.
        auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &scene.top);
        int saved = 0;
        QObject::connect(shortcut, &QShortcut::activated, [&saved] { ++saved; });
        QVERIFY(scene.start(true));
        QString name;
        if (widget == QLatin1String("tabs")) {
            name = nameOf(tabs);
            systemClick(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
            QCOMPARE(tabs->currentIndex(), 1);
        } else if (widget == QLatin1String("slider")) {
            name = nameOf(slider);
            // Right of the middle of a slider 200 pixels wide, so that its value has to leave 0. A
            // value that stayed put would give the recorder nothing to report.
            systemClick(slider, QPoint(150, 15));
            QVERIFY(slider->value() > 0);
        } else if (widget == QLatin1String("shortcut")) {
            name = nameOf(&scene.top);
            scene.user->setFocus();
            systemKey(&scene.top, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QString(QChar(0x13)));
            systemKey(&scene.top, QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, QString(QChar(0x13)));
            QCOMPARE(saved, 1);
        } else {
            auto *mime = new QMimeData;
            mime->setText(QStringLiteral("dropped"));
            const QPointF at(20, 10);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            // Enter and drop are sent directly to the line edit, as no window system drag is going
            // on. The events do not own the mime data, so it must live until both have been
            // handled and is deleted after that.
            QCoreApplication::sendEvent(scene.user, &enter);
            QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(scene.user, &drop);
            delete mime;
        }
        for (QString &line : expected)
            line.replace(QLatin1Char('@'), name).replace(QLatin1Char('#'), QString::number(slider->value()));
        QCOMPARE(rendered(scene.queue()), expected);
    }

    // Qt delivers a key on a focused view to the view itself, not to its
    // viewport: what is typed into an embedded line edit is its own, merged
    // and masked as the line edit's.
    void typingIntoAnEmbeddedLineEdit_data()
    {
        QTest::addColumn<int>("echo");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("plain") << int(QLineEdit::Normal) << "abc";
        QTest::newRow("password") << int(QLineEdit::Password) << "***";
    }
    void typingIntoAnEmbeddedLineEdit()
    {
        QFETCH(int, echo);
        QFETCH(QString, recorded);
        LiveScene scene;
        // Placed beside the scene's own widgets and made before start(), so it is shown together
        // with the window.
        EmbeddedEdit embedded(scene, QRect(120, 0, 250, 150));
        QGraphicsView *view = embedded.view;
        QLineEdit *edit = embedded.edit;
        edit->setEchoMode(QLineEdit::EchoMode(echo));
        QVERIFY(scene.start(true));
        view->setFocus();
        embedded.proxy->setFocus();
        // Typing before the focus has settled would send the letters elsewhere, so this waits for
        // the graphics scene to name the proxy.
        QTRY_VERIFY(embedded.graphics.focusItem() == embedded.proxy);
        // Counts what arrives at the view itself. The three key presses show that Qt really takes
        // the path that this test is about.
        EventLog reached(view);
        systemType(&scene.top, QStringLiteral("abc"));
        QCOMPARE(edit->text(), QStringLiteral("abc"));
        QCOMPARE(reached.keyLines().filter(QStringLiteral("keypress")).size(), 3);
        const QString expected = wrapEmbeddedWidget(embedded.proxy, view, edit)->qualifiedName();
        QVERIFY(expected != nameOf(view));
        // One call for three letters and under the line edit's name, which shows merging and
        // naming together; the password row adds the masking.
        QCOMPARE(rendered(scene.queue()), QStringList{QStringLiteral("type(%1, %2)").arg(expected, recorded)});
    }

    // A press whose handler runs a modal dialog: the dialog's click is
    // recorded with its own press, and the outer release still finds the
    // outer press.
    void modalDialogInsideAPress()
    {
        LiveScene scene;
        QDialog dialog(&scene.top);
        dialog.setObjectName(QStringLiteral("ask"));
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setGeometry(10, 10, 80, 30);
        // Accepting the dialog ends its exec(), and with it the press handler that is still
        // waiting further up the stack.
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // Once: the button says pressed again when the pointer comes back.
        bool asked = false;
        QObject::connect(scene.button, &QPushButton::pressed, &dialog, [&] {
            if (std::exchange(asked, true))
                return;
            // Has to be queued before exec(), which does not return until the dialog is closed.
            // The timer then fires inside the dialog's own event loop, and the click waits until
            // the dialog is exposed.
            QTimer::singleShot(0, &dialog, [&] {
                if (QTest::qWaitForWindowExposed(&dialog))
                    systemClick(ok, QPoint(20, 10));
            });
            dialog.exec();
        });
        QVERIFY(scene.start(true));
        QWindow *window = scene.top.windowHandle();
        const QPoint global = scene.button->mapToGlobal(QPoint(10, 10));
        const QPointF local = window->mapFromGlobal(QPointF(global));
        // This call comes back only after the dialog has been opened, clicked and closed, since
        // the whole exchange happens inside the button's press handler.
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, 8000000, local, QPointF(global), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QVERIFY(!dialog.isVisible());
        // The dialog's click took Qt's press grab: without a grab of its own
        // the release would reach no widget.
        scene.button->grabMouse();
        // Sent at the same place as the press, so the button counts it as a click and the recorder
        // can match it with the outer press.
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, 8000010, local, QPointF(global), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        scene.button->releaseMouse();
        // The outer press's record stays before the dialog's call.
        QCOMPARE(calls(scene.queue()), (QStringList{"clickButton(" + nameOf(ok) + ")",
                                                       "clickButton(" + nameOf(scene.button) + ")"}));
    }

    // Moves of a shown window: the first one is the window manager's, the
    // next ones close together leave the later one.
    void windowMoveBursts_data()
    {
        QTest::addColumn<int>("gap");
        QTest::newRow("300 ms apart") << 300;
        QTest::newRow("600 ms apart") << 600;
    }
    void windowMoveBursts()
    {
        QFETCH(int, gap);
        LiveScene scene;
        QVERIFY(scene.start(true));
        QWindow *window = scene.top.windowHandle();
        // Reports a new position as the window system would, with the size left alone so that no
        // resize is recorded along with it.
        const auto moveTo = [window](int x) {
            QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
                window, QRect(QPoint(x, 40), window->geometry().size()));
        };
        // The first move after showing is expected to leave no record, so the ones that count are
        // those to 50 and 70.
        moveTo(30);
        QCOMPARE(rendered(scene.queue()), QStringList());
        moveTo(50);
        // A wait can take longer than asked for, so the real gap is measured and read before the
        // third move is sent.
        QElapsedTimer between;
        between.start();
        QTest::qWait(gap);
        const qint64 elapsed = between.elapsed();
        moveTo(70);
        QStringList xs;
        for (const EventData &data : scene.queue()) {
            QCOMPARE(data.eventName(), QStringLiteral("QMoveEvent"));
            xs << data.argument(0).valueText();
        }
        // What a busy machine made of the gap decides.
        // The record's x counts the window frame in.
        const int frame = scene.top.pos().x() - scene.top.geometry().x();
        const QString later = QString::number(70 + frame);
        // Up to 499 ms the later move replaces the earlier one, so the 300 ms row normally leaves
        // just the last position and the 600 ms row leaves both.
        QCOMPARE(xs, elapsed <= 499 ? QStringList{later} : (QStringList{QString::number(50 + frame), later}));
    }

    // The release that ends a context menu opened by the mouse is not
    // recorded, even where every other event stays raw.
    void contextMenuReleaseIsNotRecorded()
    {
        LiveScene scene;
        auto *pad = scene.add<QWidget>("pad", QRect(120, 0, 100, 30));
        // Compression is off, so no click is put together and each raw record that was admitted
        // can be inspected.
        QVERIFY(scene.start(false));
        QWindow *window = scene.top.windowHandle();
        const QPoint global = pad->mapToGlobal(QPoint(5, 5));
        const QPointF local = window->mapFromGlobal(global);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, 7000000, local, QPointF(global), Qt::RightButton, Qt::RightButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, 7000010, local, QPointF(global), Qt::NoButton, Qt::RightButton, QEvent::MouseButtonRelease);
        // The flag was raised by the menu and is lowered again by the release that it suppresses.
        // Left on, it would swallow a release of some later click.
        QVERIFY(!scene.recorder.contextMenuOpened());
        QStringList records;
        for (const EventData &data : scene.queue())
            records << render(data);
        const QString all = records.join(QLatin1String("; "));
        // Makes sure that a context menu event took place, since without one the check for the
        // release would be about something else.
        QVERIFY2(records.filter(QStringLiteral("QContextMenuEvent")).size() == 1, qPrintable(all));
        // Argument 0 of a mouse record is the event type, and 3 is Qt's value for a button
        // release.
        for (const EventData &data : scene.queue())
            QVERIFY2(!(data.eventName() == QLatin1String("QMouseEvent") && data.argument(0).valueText() == "3"),
                     qPrintable(all));
    }

    // The window system resizes the window after a press on its size grip:
    // the resize replays the press, which leaves the queue.
    void sizeGripPressGoesWithTheResize()
    {
        LiveScene scene;
        // Under scheme 0 names are built from properties, which is what the descriptors below
        // describe. The scene's own scheme is put back at the end of the test.
        scene.seam->setNamingScheme(0);
        auto *grip = scene.add<QSizeGrip>("grip", QRect(300, 280, 16, 16));
        QVERIFY(scene.start(true));
        // Must come after start(), which reads an empty set of descriptors itself. Here every
        // QWidget is identified by its type and name.
        scene.fixture.application().parseDescriptorData(QByteArrayLiteral(
            "<objectdescriptors><descriptor><type name=\"QWidget\"/><realidentifiers>"
            "<property>type</property><property>name</property></realidentifiers></descriptor></objectdescriptors>"));
        QWindow *window = scene.top.windowHandle();
        const QPoint global = grip->mapToGlobal(QPoint(4, 4));
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, 5000000, QPointF(window->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, Qt::LeftButton,
            QEvent::MouseButtonPress);
        // The press alone is in the queue at first, so its later absence can only be due to the
        // resize.
        QCOMPARE(scene.queue().size(), std::size_t(1));
        // Two resizes in a row, to 420 and 440 pixels, must leave a single record, as only the
        // final size matters.
        for (const int width : {420, 440}) {
            QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
                window, QRect(window->geometry().topLeft(), QSize(width, 300)));
        }
        QStringList names;
        for (const EventData &data : scene.queue())
            names << data.eventName();
        QCOMPARE(names, QStringList{QStringLiteral("QResizeEvent")});
        // Sent although nothing is checked after it: Qt would otherwise go on counting the left
        // button as held down in the tests that follow.
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, 5000010, QPointF(window->mapFromGlobal(global)), QPointF(global), Qt::NoButton, Qt::LeftButton,
            QEvent::MouseButtonRelease);
        scene.seam->setNamingScheme(1);
    }

    // Without compression every admitted event stays a raw record; those of
    // a password field carry "*" for each character, key code included.
    void rawKeyRecordsHideAPassword()
    {
        LiveScene scene;
        QVERIFY(scene.start(false));
        systemClick(scene.button, QPoint(10, 10));
        scene.typeInto(scene.user, QStringLiteral("ab"));
        scene.typeInto(scene.password, QStringLiteral("qz"));
        QVERIFY(calls(scene.queue()).isEmpty());
        QStringList mouse;
        for (const EventData &data : scene.queue()) {
            // Qt may add a move to where the press is.
            if (data.eventName() == QLatin1String("QMouseEvent") && data.argument(0).valueText() != QLatin1String("5"))
                mouse << data.argument(0).valueText();
        }
        QCOMPARE(mouse, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        const QString a = QString::number(Qt::Key_A) + QStringLiteral(":a");
        const QString b = QString::number(Qt::Key_B) + QStringLiteral(":b");
        // Each letter appears twice, once for its press and once for its release, because nothing
        // is merged here.
        QCOMPARE(keyRecordsOn(scene.queue(), nameOf(scene.user)), (QStringList{a, a, b, b}));
        // The key code has to change along with the text, as Key_Q would give the letter away just
        // as well. Two letters make four such records.
        const QString star = QString::number(Qt::Key_Asterisk) + QStringLiteral(":*");
        QCOMPARE(keyRecordsOn(scene.queue(), nameOf(scene.password)), (QStringList{star, star, star, star}));
        scene.fixture.application().flushEventQueue();
        QVERIFY(!anyMessageHolds(scene.seam->messages(), QStringLiteral("qz")));
    }

    // The runner's filters and the recording switch keep events out.
    void filteredInputIsNotRecorded_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("recording");
        // Filters stay for the process: each row's filter hits only its target.
        QTest::newRow("not recording") << QString() << QString() << "box" << false;
        // This row hides an event type and not a widget, so it needs a wheel event; a click on the
        // same box would be recorded.
        QTest::newRow("event type") << "EventType" << "QWheelEvent" << "box" << true;
        QTest::newRow("object type") << "ObjectType" << "QRadioButton" << "radio" << true;
        QTest::newRow("object name") << "ObjectName" << "*skip*" << "skipBox" << true;
    }
    void filteredInputIsNotRecorded()
    {
        QFETCH(QString, section);
        QFETCH(QString, pattern);
        QFETCH(QString, target);
        QFETCH(bool, recording);
        LiveScene scene;
        scene.add<QCheckBox>("box", QRect(120, 0, 100, 30));
        scene.add<QRadioButton>("radio", QRect(120, 40, 100, 30));
        scene.add<QCheckBox>("skipBox", QRect(120, 80, 100, 30));
        QVERIFY(scene.start(true));
        // An empty section means that the row sets no filter and relies on the recording switch
        // alone.
        if (!section.isEmpty())
            Inspector::self()->setRecorderFilter(section, pattern);
        scene.seam->setEventRecordingEnabled(recording);
        auto *widget = scene.top.findChild<QWidget *>(target);
        if (section == QLatin1String("EventType")) {
            QWindow *window = scene.top.windowHandle();
            const QPoint global = widget->mapToGlobal(QPoint(5, 5));
            QWindowSystemInterface::handleWheelEvent(window, QPointF(window->mapFromGlobal(global)),
                                                     QPointF(global), QPoint(), QPoint(0, 120));
            // The wheel event was only queued, as no synchronous delivery was asked for. It has to
            // be delivered now, or the empty queue below would prove nothing.
            QWindowSystemInterface::flushWindowSystemEvents();
        } else {
            systemClick(widget, QPoint(5, 5));
        }
        QCOMPARE(rendered(scene.queue()), QStringList());
        // The same input elsewhere is recorded.
        systemClick(scene.button, QPoint(10, 10));
        // A click on the login button must still come through, which shows that the filter is no
        // wider than meant. With the recording off, this one stays out as well.
        QCOMPARE(calls(scene.queue()).size(), recording ? 1 : 0);
    }

    void passwordNeverLeavesInTheClear()
    {
        RecorderScene scene;
        HookTestSeam &seam = *scene.seam;
        auto *button = scene.add<QPushButton>("login", QRect(0, 0, 100, 30));
        auto *password = scene.add<QLineEdit>("password", QRect(0, 40, 100, 30));
        // This mode shows the characters while they are being typed, so masking must not depend on
        // what is visible in the field.
        password->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        QVERIFY(scene.shown());
        seam.setEventRecordingEnabled(true);
        seam.clearMessages();
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), true);

        const EventData release = scene.mouse.click(button, QPoint(5, 6), QPoint(6, 7), Qt::LeftButton);
        bool recorded = false;
        scene.recorder.recordMouseClick(6, 7, 0, 1, release, button, &recorded);
        replaceEventDataWithLast(release);
        // Pieces of 3, 1 and 2 characters merge into one call with six stars, so neither a piece
        // nor the joined text may show up on the way.
        for (const char *typed : {"sec", "r", "et"})
            scene.recorder.recordTypeText(QLatin1String(typed), nameOf(password), password);
        const QString clickLine = "clickButton(" + release.objectId() + ")";
        const QString typeLine = "type(" + nameOf(password) + ", ******)";
        QCOMPARE(rendered(scene.queue()), (QStringList{clickLine, typeLine}));

        QStringList logged;
        // The first argument of a log message is the method's name. Both calls must be reported
        // there, and by name only, as the final search covers these messages too.
        for (const auto &message : seam.messagesNamed(QStringLiteral("log")))
            logged << message.arguments.value(0).toString();
        QVERIFY(logged.contains(QStringLiteral("clickButton")));
        QVERIFY(logged.contains(QStringLiteral("type")));

        scene.fixture.application().flushEventQueue();
        QStringList sent;
        for (const auto &message : seam.messagesNamed(QStringLiteral("recordEvent"))) {
            QDataStream stream(message.arguments.value(0).toByteArray());
            // The stream version must be the one that the record was written with, otherwise the
            // strings and numbers in it could be read back wrongly.
            stream.setVersion(3);
            EventData back;
            back.readObject(stream);
            sent << render(back);
        }
        // What the runner receives is read back and compared with the queue, so the call is shown
        // to be masked before it is serialized and not only when displayed.
        QCOMPARE(sent, (QStringList{clickLine, typeLine}));
        QVERIFY(!anyMessageHolds(seam.messages(), QStringLiteral("secret")));
        Inspector::self()->setAllowKeyEventCompression(QStringLiteral("QLineEdit"), false);
        seam.setEventRecordingEnabled(false);
    }
};

// Creates the QApplication that the widgets need and runs the tests. The moc file is included
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_WidgetRecorder)
#include "tst_widgetrecorder.moc"
