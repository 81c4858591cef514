/*
 * Sends Qt events through a live application and checks which of them an event filter turns into
 * tracker reports, and with what object path, name, position and data. Most tests call track(),
 * which builds a recording tracker and then a filter on top of it, deliver events, and read the
 * list the tracker has filled. Some events are held back until another event arrives, so those
 * tests must deliver one more, often through nextEvent(), before they read the list. Log lines are
 * checked through a shared capture that is emptied before each test. The program can also start
 * itself as a child process without an application object, to check that case from outside.
 */
#include "buttonwindow.h"
#include "capturedlog.h"
#include "trackerhome.h"
#include "ovalotrackerimpl.h"
#include "qovalocategoryfilter.h"
#include "qovaloeventfilter.h"

#include <QtCore/QMimeData>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPointingDevice>
#include <QtGui/qevent.h>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The arguments of one sendEvent() call. Position and data stay optional so that a test can tell
// "none given" from a point at 0,0 or an empty text.
struct Recorded
{
    QString type;
    QString object;
    QString name;
    std::optional<OvaloTracker::EventCoordinates> position;
    std::optional<QString> data;
};

// A tracker of the test's own that keeps what the filter reports.
class RecordingTracker : public OvaloTrackerImpl
{
public:
    // Stores the report and does not call the base class, so a test sees each call in the order in
    // which the filter made it.
    void sendEvent(const QString &type, const QString &object, const QString &objectName,
                   const std::optional<OvaloTracker::EventCoordinates> &position,
                   const std::optional<QString> &data) override
    {
        events.append({ type, object, objectName, position, data });
    }
    QList<Recorded> events;
};

// Any event at all lets a held-back one go.
void nextEvent()
{
    // sendEvent() delivers before it returns, so both locals live long enough. No test here tracks
    // Timer events, so this one adds no record of its own.
    QObject object;
    QTimerEvent timer(1);
    QCoreApplication::sendEvent(&object, &timer);
}

using EventFactory = std::function<QEvent *()>;
using Position = std::optional<OvaloTracker::EventCoordinates>;

// Gives one category to objects named "tool" and a null string to the rest, which stands for "no
// category".
class ByName : public QOvaloCategoryFilter
{
public:
    QString category(QObject *object) override
    {
        return object->objectName() == QLatin1String("tool") ? QStringLiteral("toolbar") : QString();
    }
};

// Shared by both ends: noApplication() passes it to the child process and main() compares its
// first argument with it.
const char *const noApplicationMode = "--no-application";

// Body of the child process. Returning 0 shows that the filter could be built and destroyed
// without an application; the message it logs is read by the parent process from standard error.
int noApplicationMain()
{
    RecordingTracker tracker;
    tracker.configuration()->setEvents({ QStringLiteral("Quit") });
    QOvaloEventFilter filter(&tracker);
    return 0;
}

} // namespace

// These declarations let the two types travel as test data columns. They specialise a template in
// the global namespace, so they have to stay outside the unnamed one.
Q_DECLARE_METATYPE(EventFactory)
Q_DECLARE_METATYPE(Position)

class tst_QOvaloEventFilter : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordingTracker> m_tracker;
    // Declared after m_tracker because members are destroyed in reverse order: the filter, which
    // was given a raw pointer to the tracker, goes first.
    std::unique_ptr<QOvaloEventFilter> m_filter;

    // The event names are set before the filter is built, so it starts with them. Call this once
    // per test or data row: assigning m_tracker destroys an earlier tracker while an earlier
    // filter would still exist. cleanup() empties both in between.
    void track(const QStringList &events)
    {
        m_tracker = std::make_unique<RecordingTracker>();
        m_tracker->configuration()->setEvents(events);
        m_filter = std::make_unique<QOvaloEventFilter>(m_tracker.get());
    }

    // Valid only after track(), and still valid once m_filter alone has been reset, because the
    // list belongs to the tracker.
    QList<Recorded> &recorded() { return m_tracker->events; }

private slots:
    void initTestCase()
    {
        CapturedLog::install();
    }

    // Runs before each data row, so a line logged by an earlier row can't satisfy a later search.
    void init()
    {
        CapturedLog::clear();
    }

    // Runs after each row, even when a failed check has left the test function early. The filter
    // must go before the tracker it points to.
    void cleanup()
    {
        m_filter.reset();
        m_tracker.reset();
    }

    void eventNames_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QList<int>>("tracked");
        QTest::addColumn<QStringList>("unknown");
        QTest::addColumn<QString>("summary");

        QTest::newRow("the installer's") << QStringList{ "MouseButtonRelease", "Quit" }
            << QList<int>{ QEvent::MouseButtonRelease, QEvent::Quit } << QStringList()
            << "tracking events QList(\"MouseButtonRelease\", \"Quit\")";
        // The summary follows the numeric order of the event types, not the order given: KeyPress
        // is 6 and Quit is 20, so "Quit", "KeyPress" is logged as KeyPress, Quit.
        QTest::newRow("ascending type order") << QStringList{ "Quit", "KeyPress" }
            << QList<int>{ QEvent::KeyPress, QEvent::Quit } << QStringList()
            << "tracking events QList(\"KeyPress\", \"Quit\")";
        // Names match by exact case. With its only name rejected, the list ends up the same as an
        // empty one.
        QTest::newRow("letter case differs") << QStringList{ "mousebuttonrelease" } << QList<int>()
            << QStringList{ "mousebuttonrelease" } << "no events to track";
        // An unknown name is reported and skipped; the valid names beside it still count.
        QTest::newRow("qualified name") << QStringList{ "QEvent::Quit", "Show" }
            << QList<int>{ QEvent::Show } << QStringList{ "QEvent::Quit" } << "tracking events QList(\"Show\")";
        QTest::newRow("empty list") << QStringList() << QList<int>() << QStringList() << "no events to track";
    }

    void eventNames()
    {
        QFETCH(QStringList, events);
        QFETCH(QList<int>, tracked);
        QFETCH(QStringList, unknown);
        QFETCH(QString, summary);

        track(events);
        for (const QString &name : unknown) {
            const std::optional<CapturedLog::Line> line = CapturedLog::find(QStringLiteral("unknown event enabled: \"%1\"").arg(name));
            QVERIFY2(line, qPrintable(name));
            QCOMPARE(line->type, QtWarningMsg);
        }
        QVERIFY2(CapturedLog::find(summary), qPrintable(summary));
        // Each of the four types is checked both ways, so a type that is tracked without being
        // asked for fails as well.
        for (int type : { QEvent::MouseButtonRelease, QEvent::Quit, QEvent::KeyPress, QEvent::Show }) {
            QEvent event{ QEvent::Type(type) };
            QCOMPARE(m_filter->isTracked(&event), tracked.contains(type));
        }

        // Installed on the application: an event sent to any object is seen,
        // and the filter lets it through.
        QObject object;
        QEvent show(QEvent::Show);
        QVERIFY(!m_filter->eventFilter(&object, &show));
        // Counted after the direct call above, which may itself add a record. The difference then
        // holds just what came in through the application: 1 in the row that tracks Show, 0 in the
        // others.
        const qsizetype direct = recorded().size();
        QCoreApplication::sendEvent(&object, &show);
        QCOMPARE(recorded().size() - direct, tracked.contains(QEvent::Show) ? 1 : 0);
    }

    // Needs a process of its own, because this one already has a QApplication for as long as the
    // tests run.
    void noApplication()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(noApplicationMode) });
        QVERIFY(child.waitForFinished(30000));
        // A critical message must not end the process: the child has to get past the constructor
        // and return normally.
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(child.readAllStandardError().contains(
                     "QGuiApplication needs to be created before the Brenvo Ovalo Tracker can be initialized"),
                 "no critical message");
    }

    void names_data()
    {
        QTest::addColumn<QStringList>("chain"); // outermost first; "" is nameless
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("nameless") << QStringList{ "", "" } << "QObject/QObject" << "";
        // A nameless object takes the name of its nearest named ancestor, while its path uses the
        // class name for each nameless step.
        QTest::newRow("named parent") << QStringList{ "", "main", "" } << "QObject/main/QObject" << "main";
        QTest::newRow("own name wins") << QStringList{ "outer", "inner" } << "outer/inner" << "inner";
        QTest::newRow("alone") << QStringList{ "solo" } << "solo" << "solo";
    }

    void names()
    {
        QFETCH(QStringList, chain);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QObject root;
        QObject *object = &root;
        root.setObjectName(chain.first());
        for (qsizetype i = 1; i < chain.size(); ++i) {
            // Each object becomes the child of the one before, so the loop ends with the innermost
            // in hand. The root on the stack deletes the others.
            object = new QObject(object);
            object->setObjectName(chain.at(i));
        }
        QCOMPARE(QOvaloEventFilter::generateName(object), path);
        QCOMPARE(QOvaloEventFilter::objectName(object), name);
    }

    // The release reaches the window, then the button: one event, for the
    // button, and only once the next event comes.
    void click()
    {
        ButtonWindow shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QSignalSpy clicked(shown.button, &QPushButton::clicked);

        track({ QStringLiteral("MouseButtonRelease"), QStringLiteral("Quit") });
        // Clicks on the native window rather than on the button widget, so Qt itself passes the
        // release from the window down to the button.
        QTest::mouseClick(shown.window.windowHandle(), Qt::LeftButton, {}, shown.inWindow());
        // Proves that the button still got its click, so the filter did not swallow the event.
        QCOMPARE(clicked.size(), 1);
        // Without this the release would still be held back and the list empty.
        nextEvent();

        QCOMPARE(recorded().size(), 1);
        const Recorded &event = recorded().first();
        QCOMPARE(event.type, QStringLiteral("MouseButtonRelease"));
        // The button has no name, so its path ends in its class name, and the name reported next
        // is that of its parent, "main".
        QCOMPARE(event.object, QStringLiteral("QMainWindow/main/QPushButton"));
        QCOMPARE(event.name, QStringLiteral("main"));
        QCOMPARE(event.data, QStringLiteral("LeftButton"));
        QVERIFY(event.position);
        // The position is in screen coordinates, not relative to the window or the button.
        QCOMPARE(event.position->x, shown.global().x());
        QCOMPARE(event.position->y, shown.global().y());
    }

    void quit_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("quit()") << false;
        QTest::newRow("last window closed") << true;
    }

    void quit()
    {
        QFETCH(bool, closeWindow);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        track({ QStringLiteral("MouseButtonRelease"), QStringLiteral("Quit") });
        // The delay of 0 makes this run once exec() has started its loop; a quit() before that
        // would have no effect. Closing the last visible window makes Qt quit by itself.
        QTimer::singleShot(0, &window, [&window, closeWindow] {
            if (closeWindow)
                window.close();
            else
                QCoreApplication::quit();
        });
        // Exit code 1 when nothing quits.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        // nextEvent() is not called here: the Quit must already be on record when exec() returns,
        // since no later event can be counted on to let it go.
        QCOMPARE(recorded().size(), 1);
        QCOMPARE(recorded().first().type, QStringLiteral("Quit"));
        QCOMPARE(recorded().first().object, QOvaloEventFilter::generateName(qApp));
        QVERIFY(!recorded().first().position);
        QVERIFY(!recorded().first().data);
    }

    void keys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");

        // Typed text is reported as the fixed word "[text]", so the characters themselves don't
        // reach the tracker. Each press still gives a record of its own, three here, even on the
        // same widget.
        QTest::newRow("three letters") << QList<int>{ Qt::Key_A, Qt::Key_B, Qt::Key_C } << QList<int>{ 0, 0, 0 }
            << QStringList{ "a", "b", "c" } << QStringList{ "[text]", "[text]", "[text]" };
        QTest::newRow("shift") << QList<int>{ Qt::Key_A } << QList<int>{ Qt::ShiftModifier }
            << QStringList{ "A" } << QStringList{ "[text]" };
        // Ctrl+S carries a text too, a control character, so having text is not enough to be
        // masked. With Ctrl or Alt held, the key combination is reported instead.
        QTest::newRow("ctrl+s") << QList<int>{ Qt::Key_S } << QList<int>{ Qt::ControlModifier }
            << QStringList{ "\x13" } << QStringList{ "Ctrl+S" };
        QTest::newRow("alt+f") << QList<int>{ Qt::Key_F } << QList<int>{ Qt::AltModifier }
            << QStringList{ "f" } << QStringList{ "Alt+F" };
        // The keypad and AltGr modifiers, unlike Ctrl and Alt, don't turn a key into a shortcut:
        // these presses count as typing.
        QTest::newRow("keypad digit") << QList<int>{ Qt::Key_1 } << QList<int>{ Qt::KeypadModifier }
            << QStringList{ "1" } << QStringList{ "[text]" };
        QTest::newRow("altgr") << QList<int>{ Qt::Key_At } << QList<int>{ Qt::GroupSwitchModifier }
            << QStringList{ "@" } << QStringList{ "[text]" };
        QTest::newRow("no text") << QList<int>{ Qt::Key_Left } << QList<int>{ 0 } << QStringList{ "" }
            << QStringList{ "Left" };
    }

    void keys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, modifiers);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);

        QWidget widget;
        widget.setObjectName(QStringLiteral("editor"));
        track({ QStringLiteral("KeyPress") });
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const auto mods = Qt::KeyboardModifiers(modifiers.at(i));
            QKeyEvent press(QEvent::KeyPress, keys.at(i), mods, texts.at(i));
            // Gives each event its own rising time, as real input has: the first press is at 100
            // and its release at 101, the second press at 102.
            press.setTimestamp(quint64(100 + 2 * i));
            QCoreApplication::sendEvent(&widget, &press);
            // KeyRelease is not in the tracked list, so it must add no record.
            QKeyEvent release(QEvent::KeyRelease, keys.at(i), mods, texts.at(i));
            release.setTimestamp(quint64(101 + 2 * i));
            QCoreApplication::sendEvent(&widget, &release);
        }
        // Lets go of the last press in case it is still held back.
        nextEvent();
        QCOMPARE(recorded().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(recorded().at(i).type, QStringLiteral("KeyPress"));
            QCOMPARE(recorded().at(i).object, QStringLiteral("editor"));
            QCOMPARE(recorded().at(i).data, expected.at(i));
            QVERIFY(!recorded().at(i).position);
        }
    }

    void resizesThenPress()
    {
        QWidget window;
        auto *child = new QWidget(&window);
        child->setObjectName(QStringLiteral("panel"));
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        track({ QStringLiteral("Resize"), QStringLiteral("MouseButtonPress") });
        // Three resizes of one object in a row, with no other event between them, must collapse
        // into a single record that holds the last size.
        for (const QSize size : { QSize(10, 20), QSize(30, 40), QSize(51, 62) }) {
            QResizeEvent resize(size, child->size());
            QCoreApplication::sendEvent(child, &resize);
        }
        QVERIFY(recorded().isEmpty());
        // This brings the next events, which let the held-back resize go. The press is then held
        // back in turn until nextEvent().
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
        nextEvent();
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));

        QCOMPARE(recorded().size(), 2);
        QCOMPARE(recorded().at(0).type, QStringLiteral("Resize"));
        QCOMPARE(recorded().at(0).object, QStringLiteral("QWidget/panel"));
        QVERIFY(recorded().at(0).position);
        // A resize has no point of its own, so x and y carry the new width and height: 51 by 62,
        // from the last of the three.
        QCOMPARE(recorded().at(0).position->x, 51);
        QCOMPARE(recorded().at(0).position->y, 62);
        QVERIFY(!recorded().at(0).data);
        QCOMPARE(recorded().at(1).type, QStringLiteral("MouseButtonPress"));
        QCOMPARE(recorded().at(1).data, QStringLiteral("LeftButton"));
    }

    void heldBackMove()
    {
        QWidget widget;
        track({ QStringLiteral("MouseMove") });
        // The third point is the global one. It differs from the other two so that the checks
        // below show which one is reported, and its negative x must survive.
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 2), QPointF(1, 2), QPointF(-7, 9), Qt::NoButton,
                         Qt::NoButton, {});
        QCoreApplication::sendEvent(&widget, &move);
        QVERIFY(recorded().isEmpty());
        QTimer timer;
        timer.setSingleShot(true);
        QSignalSpy fired(&timer, &QTimer::timeout);
        // Uses a running event loop instead of nextEvent(), to show that ordinary timer traffic is
        // enough to let the move go.
        timer.start(0);
        QVERIFY(fired.wait());
        // Looks only at the first record, as the event loop may have delivered further mouse moves
        // while it waited.
        QVERIFY(!recorded().isEmpty());
        QCOMPARE(recorded().first().type, QStringLiteral("MouseMove"));
        QCOMPARE(recorded().first().data, QStringLiteral("NoButton"));
        QVERIFY(recorded().first().position);
        QCOMPARE(recorded().first().position->x, -7);
        QCOMPARE(recorded().first().position->y, 9);
    }

    void deletedFilterLosesHeldBack()
    {
        QWidget widget;
        track({ QStringLiteral("MouseMove") });
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 2), QPointF(1, 2), QPointF(1, 2), Qt::NoButton,
                         Qt::NoButton, {});
        QCoreApplication::sendEvent(&widget, &move);
        // Destroying the filter must neither send the waiting move nor leave it behind for the
        // next event. The tracker stays alive so that its list can still be read.
        m_filter.reset();
        nextEvent();
        QVERIFY(recorded().isEmpty());
    }

    void atOnce_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<EventFactory>("factory");
        QTest::addColumn<Position>("position");
        QTest::addColumn<std::optional<QString>>("data");

        // Both are static because the factories run later, in atOnce(), when this function has
        // returned and the events still point to them.
        static QMimeData mime;
        static const QPointingDevice *touchScreen = QTest::createTouchDevice();
        const auto at = [](int x, int y) { return Position(OvaloTracker::EventCoordinates{ x, y }); };

        // The position comes from the first pair, not from the global one, and is cut toward zero:
        // 12.7 becomes 12 and -3.9 becomes -3, where rounding down would give -4.
        QTest::newRow("touch") << "TouchBegin" << EventFactory([] {
            const QEventPoint point(1, QEventPoint::Pressed, QPointF(12.7, -3.9), QPointF(112.7, 96.1));
            return new QTouchEvent(QEvent::TouchBegin, touchScreen, {}, { point });
        }) << at(12, -3) << std::optional<QString>();
        // With no touch point there is nothing to take a position from, so none is reported,
        // rather than 0,0.
        QTest::newRow("touch without points") << "TouchCancel" << EventFactory([] {
            return new QTouchEvent(QEvent::TouchCancel, touchScreen);
        }) << Position() << std::optional<QString>();
        QTest::newRow("leave") << "Leave" << EventFactory([] { return new QEvent(QEvent::Leave); })
            << Position() << std::optional<QString>();
        QTest::newRow("drag enter") << "DragEnter" << EventFactory([] {
            return new QDragEnterEvent(QPoint(5, 6), Qt::CopyAction, &mime, Qt::LeftButton, {});
        }) << at(5, 6) << std::optional<QString>();
        QTest::newRow("drop") << "Drop" << EventFactory([] {
            return new QDropEvent(QPointF(7.9, -8.2), Qt::CopyAction, &mime, Qt::LeftButton, {});
        }) << at(7, -8) << std::optional<QString>();
        // A double outside the range of int has no defined conversion in C++, so the value has to
        // be limited first: 1e12 ends at INT_MAX and -1e12 at INT_MIN.
        QTest::newRow("drop beyond int") << "Drop" << EventFactory([] {
            return new QDropEvent(QPointF(1e12, -1e12), Qt::CopyAction, &mime, Qt::LeftButton, {});
        }) << at(INT_MAX, INT_MIN) << std::optional<QString>();
        QTest::newRow("focus") << "FocusIn" << EventFactory([] {
            return new QFocusEvent(QEvent::FocusIn, Qt::TabFocusReason);
        }) << Position() << std::optional<QString>("TabFocusReason");
        // Here the global point 30,40 is expected, not the local 1,2.
        QTest::newRow("context menu") << "ContextMenu" << EventFactory([] {
            return new QContextMenuEvent(QContextMenuEvent::Mouse, QPoint(1, 2), QPoint(30, 40));
        }) << at(30, 40) << std::optional<QString>();
        QTest::newRow("shortcut") << "Shortcut" << EventFactory([] {
            return new QShortcutEvent(QKeySequence(QStringLiteral("Ctrl+O")), 1);
        }) << Position() << std::optional<QString>("Ctrl+O");
        // Unlike the context menu, a gesture reports its local point: 3.5,4.5 becomes 3,4, and the
        // global 103.5,104.5 is ignored.
        QTest::newRow("native gesture") << "NativeGesture" << EventFactory([] {
            return new QNativeGestureEvent(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                                           QPointF(3.5, 4.5), QPointF(3.5, 4.5), QPointF(103.5, 104.5), 0.5,
                                           QPointF());
        }) << at(3, 4) << std::optional<QString>("ZoomNativeGesture");
        QTest::newRow("show") << "Show" << EventFactory([] { return new QEvent(QEvent::Show); })
            << Position() << std::optional<QString>();
    }

    void atOnce()
    {
        QFETCH(QString, type);
        QFETCH(EventFactory, factory);
        QFETCH(Position, position);
        QFETCH(std::optional<QString>, data);

        QObject parent;
        parent.setObjectName(QStringLiteral("form"));
        QObject target(&parent);
        track({ type });
        // The test owns the event: sendEvent() does not take it over, unlike postEvent().
        const std::unique_ptr<QEvent> event(factory());
        QCoreApplication::sendEvent(&target, event.get());
        // Checked with no further event sent, so a type that is held back would fail here.
        QCOMPARE(recorded().size(), 1);
        const Recorded &sent = recorded().first();
        QCOMPARE(sent.type, type);
        QCOMPARE(sent.object, QStringLiteral("form/QObject"));
        QCOMPARE(sent.name, QStringLiteral("form"));
        // Compares presence before values, because reading an empty optional is undefined.
        QCOMPARE(bool(sent.position), bool(position));
        if (position) {
            QCOMPARE(sent.position->x, position->x);
            QCOMPARE(sent.position->y, position->y);
        }
        QCOMPARE(sent.data, data);
    }

    void categories_data()
    {
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<bool>("reported");
        QTest::newRow("not configured") << QStringList{ "menu" } << false;
        QTest::newRow("configured") << QStringList{ "menu", "toolbar" } << true;
    }

    void categories()
    {
        QFETCH(QStringList, categories);
        QFETCH(bool, reported);
        QObject tool;
        tool.setObjectName(QStringLiteral("tool"));
        QObject other;
        track({ QStringLiteral("Show") });
        // Set after the filter was built, so the filter has to honour categories that change
        // during its life.
        m_tracker->configuration()->setCategories(categories);
        ByName byName;
        m_filter->setCategoryFilter(&byName);
        QEvent show(QEvent::Show);
        QCoreApplication::sendEvent(&tool, &show);
        QCOMPARE(recorded().size(), reported ? 1 : 0);
        // A dropped event leaves a log line naming its category; a reported one must not.
        QCOMPARE(bool(CapturedLog::find(QStringLiteral("category filtered: \"toolbar\""))), !reported);
        // An object without a category is never filtered.
        QCoreApplication::sendEvent(&other, &show);
        // The total grows by one in both rows: from 0 to 1 when the tool was filtered, from 1 to 2
        // when it was reported.
        QCOMPARE(recorded().size(), reported ? 2 : 1);
    }

    // A remote configuration is applied on the reporter's thread; the filter
    // rebuilds its types on its own.
    void remoteEventsChange()
    {
        track({ QStringLiteral("Quit") });
        CapturedLog::clear();
        QThread *worker = QThread::create([this] {
            m_tracker->configuration()->applyConfig(R"({"events": ["Show"]})");
        });
        worker->start();
        // Blocks this thread without running its event loop, so work queued for it can't run yet.
        // The worker must also have finished before it is deleted.
        QVERIFY(worker->wait(10000));
        delete worker;
        QEvent show(QEvent::Show);
        // The worker is done, yet the old types still hold: the change waits for this thread's
        // event loop.
        QVERIFY(!m_filter->isTracked(&show));
        // Runs the event loop while it polls, which gives the queued rebuild its chance.
        QTRY_VERIFY(m_filter->isTracked(&show));
        const std::optional<CapturedLog::Line> line = CapturedLog::find(QStringLiteral("tracking events QList(\"Show\")"));
        QVERIFY(line);
        QCOMPARE(line->thread, QThread::currentThread());
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Comes before the mode check so that the child process gets a temporary home too. A failure
    // here returns 1, which also fails the parent's exit code check.
    if (!useTrackerHome(home))
        return 1;
    // Has to be decided before QApplication is created, since this mode exists to run without one.
    // Only the first argument is looked at.
    if (argc > 1 && std::strcmp(argv[1], noApplicationMode) == 0)
        return noApplicationMain();
    QApplication app(argc, argv);
    // Turns on the info and debug levels whatever the category's default is; tests look for such
    // lines in the captured log.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.ovalo.eventfilter.info=true\nqt.ovalo.eventfilter.debug=true"));
    tst_QOvaloEventFilter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qovaloeventfilter.moc"
