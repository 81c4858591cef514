#include "event.h"
#include "eventqueuehelpers.h"
#include "hooktestseam.h"
#include "inspector.h"
#include "qthookfixture.h"
#include "qtwrapper.h"

#include <QtTest/QtTest>

#include <map>
#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {
const QTime base(10, 0, 0);

// One descriptor per event name, owned here: the queue functions read only
// the record's name.
const Event *eventNamed(const QString &name)
{
    static std::map<QString, std::unique_ptr<Event>> events;
    auto &event = events[name];
    if (!event)
        event = std::make_unique<Event>(Inspector::self()->globalClass(), name, Signature(), true, 0);
    return event.get();
}

// "ev QMouseEvent b 2" is an event record of object b with the first
// argument 2, "call mouseClick b 5 6 0 2" a recorded call; "@N" stamps the
// entry N ms after a fixed time, "@-" leaves it without time.
EventData entry(const QString &spec)
{
    QStringList tokens = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QTime time = base;
    if (!tokens.isEmpty() && tokens.last().startsWith(QLatin1Char('@'))) {
        const QString offset = tokens.takeLast().mid(1);
        time = offset == QLatin1String("-") ? QTime() : base.addMSecs(offset.toInt());
    }
    ObjectList args;
    for (const QString &token : tokens.mid(3))
        args.push_back(Inspector::self()->createPrimitive(token.toInt()));
    EventData data = tokens.at(0) == QLatin1String("ev") ? EventData(eventNamed(tokens.at(1)), tokens.at(2), args)
                                                         : EventData(tokens.at(1), tokens.at(2), args);
    data.setTimeStamp(time);
    return data;
}

QString render(const EventData &data)
{
    QStringList parts{data.type() == EventData::ScriptEvent ? QStringLiteral("ev") : QStringLiteral("call"),
                      data.type() == EventData::ScriptEvent ? data.eventName() : data.methodName(), data.objectId()};
    for (int i = 0; i < data.numArguments(); ++i)
        parts << data.argument(i).valueText();
    return parts.join(QLatin1Char(' '));
}

QStringList rendered(const EventQueue &queue)
{
    QStringList lines;
    for (const EventData &data : queue)
        lines << render(data);
    return lines;
}

const QString press = QStringLiteral("ev QMouseEvent b 2");
const QString move = QStringLiteral("ev QMouseEvent b 5");
const QString release = QStringLiteral("ev QMouseEvent b 3");
const QString comboPress = QStringLiteral("ev QMouseEvent {type='QComboBox'} 2");
const QString popupRelease = QStringLiteral("ev QMouseEvent {type='QListView'} 3");
} // namespace

// The queue's tidying, each row a queue before and after one operation on
// the record at an index (-1: a record not queued) with a call beside it.
class tst_EventQueueHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tidying_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("result");

        const QString click = QStringLiteral("call mouseClick b 5 6 0 1");
        QTest::newRow("a click leaves only its call")
            << QStringList{press, move, move, move, release} << "click" << 4 << click << QStringList{click} << "";
        QTest::newRow("another widget's move stops the removal")
            << QStringList{press, move, "ev QMouseEvent c 5", move, release} << "click" << 4 << click
            << QStringList{press, move, "ev QMouseEvent c 5", click} << "";
        QTest::newRow("a click's removal checks the first entry too")
            << QStringList{move, release} << "removeAllRelatedMouseEvents" << 1 << "" << QStringList{release} << "";
        QTest::newRow("a combo box press goes with the release in its list")
            << QStringList{comboPress, popupRelease} << "removeAllRelatedMouseEvents" << 1 << ""
            << QStringList{popupRelease} << "";
        QTest::newRow("only the moves go before a drag")
            << QStringList{press, move, move, release} << "removeRelatedMouseMoveEvents" << 3 << ""
            << QStringList{press, release} << "";
        QTest::newRow("trailing moves of one object")
            << QStringList{move, "ev QMouseEvent c 5", move, move} << "removeMouseMovesForObjectFromEnd b" << -1 << ""
            << QStringList{move, "ev QMouseEvent c 5"} << "";

        const QString doubleClick = QStringLiteral("call doubleClick b 5 6 0 1");
        const QString dblRecord = QStringLiteral("ev QMouseEvent b 4");
        QTest::newRow("a double click takes its first click")
            << QStringList{click, dblRecord} << "removeClickForDoubleClick" << 1 << doubleClick
            << QStringList{dblRecord} << "";
        QTest::newRow("a clickButton too")
            << QStringList{"call clickButton b", dblRecord} << "removeClickForDoubleClick" << 1 << doubleClick
            << QStringList{dblRecord} << "";
        QTest::newRow("a clickItem with the same first argument")
            << QStringList{"call clickItem b 5", dblRecord} << "removeClickForDoubleClick" << 1
            << "call doubleClick b 5" << QStringList{dblRecord} << "";
        QTest::newRow("a clickItem with another first argument stays")
            << QStringList{"call clickItem b 7", dblRecord} << "removeClickForDoubleClick" << 1
            << "call doubleClick b 5" << QStringList{"call clickItem b 7", dblRecord} << "";
        QTest::newRow("another object's click stays")
            << QStringList{"call mouseClick c 5 6 0 1", dblRecord} << "removeClickForDoubleClick" << 1
            << doubleClick << QStringList{"call mouseClick c 5 6 0 1", dblRecord} << "";
        QTest::newRow("nothing before the double click")
            << QStringList{dblRecord} << "removeClickForDoubleClick" << 0 << doubleClick << QStringList{dblRecord}
            << "";

        const QString menu = QStringLiteral("call openContextMenu b 5 6 0");
        QTest::newRow("the right click 500 ms before the menu goes")
            << QStringList{"call mouseClick b 5 6 0 2 @0", "ev QContextMenuEvent b 0 @500"}
            << "removeClickForOpenContextMenu" << 1 << menu << QStringList{"ev QContextMenuEvent b 0"} << "";
        QTest::newRow("501 ms before it stays")
            << QStringList{"call mouseClick b 5 6 0 2 @0", "ev QContextMenuEvent b 0 @501"}
            << "removeClickForOpenContextMenu" << 1 << menu
            << QStringList{"call mouseClick b 5 6 0 2", "ev QContextMenuEvent b 0"} << "";
        QTest::newRow("a later stamped click goes too")
            << QStringList{"call mouseClick b 5 6 0 2 @900", "ev QContextMenuEvent b 0 @100"}
            << "removeClickForOpenContextMenu" << 1 << menu << QStringList{"ev QContextMenuEvent b 0"} << "";
        QTest::newRow("a left click stays")
            << QStringList{"call mouseClick b 5 6 0 1", "ev QContextMenuEvent b 0"} << "removeClickForOpenContextMenu"
            << 1 << menu << QStringList{"call mouseClick b 5 6 0 1", "ev QContextMenuEvent b 0"} << "";
        QTest::newRow("a right click elsewhere on the object stays")
            << QStringList{"call mouseClick b 9 6 0 2", "ev QContextMenuEvent b 0"} << "removeClickForOpenContextMenu"
            << 1 << menu << QStringList{"call mouseClick b 9 6 0 2", "ev QContextMenuEvent b 0"} << "";
        QTest::newRow("a tab's click goes")
            << QStringList{"call clickTab b", "ev QContextMenuEvent b 0"} << "removeClickForOpenContextMenu" << 1
            << menu << QStringList{"ev QContextMenuEvent b 0"} << "";
        QTest::newRow("an item's right click goes")
            << QStringList{"call clickItem b 1 5 6 0 2", "ev QContextMenuEvent b 0"}
            << "removeClickForOpenContextMenu" << 1 << menu << QStringList{"ev QContextMenuEvent b 0"} << "";

        QTest::newRow("a drag takes the menu before it")
            << QStringList{menu, release} << "removeOpenContextMenuForMouseDrag" << 1
            << "call mouseDrag b 1 2 3 4 0 1" << QStringList{release} << "";
        QTest::newRow("another object's menu stays")
            << QStringList{"call openContextMenu c 5 6 0", release} << "removeOpenContextMenuForMouseDrag" << 1
            << "call mouseDrag b 1 2 3 4 0 1" << QStringList{"call openContextMenu c 5 6 0", release} << "";

        QTest::newRow("an equal window state is kept once")
            << QStringList{"call setWindowState w 2"} << "setWindowState w 2" << -1 << "call setWindowState w 2"
            << QStringList{"call setWindowState w 2"} << "";
        QTest::newRow("another state stays beside it")
            << QStringList{"call setWindowState w 2"} << "setWindowState w 1" << -1 << "call setWindowState w 1"
            << QStringList{"call setWindowState w 2", "call setWindowState w 1"} << "";
        QTest::newRow("the last event on the object goes")
            << QStringList{"ev QShowEvent w", "ev QResizeEvent w"} << "removeLastEventOnObject w QResizeEvent" << -1
            << "" << QStringList{"ev QShowEvent w"} << "";
        QTest::newRow("only the last entry is looked at")
            << QStringList{"ev QResizeEvent w", "ev QShowEvent w"} << "removeLastEventOnObject w QResizeEvent" << -1
            << "" << QStringList{"ev QResizeEvent w", "ev QShowEvent w"} << "";
        QTest::newRow("a press before the last entry goes")
            << QStringList{move, press, release} << "removeMousePressEventIfNeeded" << -1 << ""
            << QStringList{move, release} << "";
        QTest::newRow("a lone press stays")
            << QStringList{press} << "removeMousePressEventIfNeeded" << -1 << "" << QStringList{press} << "";

        QTest::newRow("the last entry takes the record's place")
            << QStringList{press, release, move, click} << "replaceEventDataWithLast" << 1 << ""
            << QStringList{press, click, move} << render(entry(click));
        QTest::newRow("a record that is last stays")
            << QStringList{press, release} << "replaceEventDataWithLast" << 1 << "" << QStringList{press, release}
            << render(entry(release));

        QTest::newRow("last was the method") << QStringList{press, click} << "lastWasMethod mouseClick" << -1 << ""
                                             << QStringList{press, click} << "true";
        QTest::newRow("an event record is no method")
            << QStringList{click, press} << "lastWasMethod mouseClick" << -1 << "" << QStringList{click, press}
            << "false";
        QTest::newRow("last was the method for another object")
            << QStringList{click} << "lastWasMethodForObject mouseClick c" << -1 << "" << QStringList{click}
            << "false";
        QTest::newRow("the entry before") << QStringList{press, release} << "previousEventForData" << 1 << ""
                                          << QStringList{press, release} << render(entry(press));
        QTest::newRow("nothing before the first entry")
            << QStringList{press, release} << "previousEventForData" << 0 << "" << QStringList{press, release}
            << "none";
        QTest::newRow("a record not queued follows the last entry")
            << QStringList{press, move} << "previousEventForData" << -1 << "" << QStringList{press, move}
            << render(entry(move));

        QTest::newRow("a call takes its record's time")
            << QStringList{"ev QMouseEvent b 3 @40", "call mouseClick b @-"} << "createQTimeFromEventData" << 0
            << "" << QStringList{release, "call mouseClick b"} << "40";
        QTest::newRow("a call without time takes the one before")
            << QStringList{"call type b @70", "call type b @-"} << "createQTimeFromEventData" << 1 << ""
            << QStringList{"call type b", "call type b"} << "70";

        for (const QString &operation :
             {"removeAllRelatedMouseEvents", "removeRelatedMouseMoveEvents", "removeClickForDoubleClick",
              "removeClickForOpenContextMenu", "removeOpenContextMenuForMouseDrag",
              "removeLastEventOnObject b QMouseEvent", "removeMousePressEventIfNeeded", "replaceEventDataWithLast",
              "removeMouseMovesForObjectFromEnd b"})
            QTest::addRow("empty queue: %s", qPrintable(operation))
                << QStringList() << operation << -1 << "" << QStringList() << "";
        QTest::newRow("empty queue: no last method")
            << QStringList() << "lastWasMethod mouseClick" << -1 << "" << QStringList() << "false";
        QTest::newRow("empty queue: nothing before")
            << QStringList() << "previousEventForData" << -1 << "" << QStringList() << "none";
        QTest::newRow("empty queue: the current time")
            << QStringList() << "createQTimeFromEventData" << -1 << "" << QStringList() << "now";
    }

    void tidying()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(int, record);
        QFETCH(QString, call);
        QFETCH(QStringList, after);
        QFETCH(QString, result);

        QtHookFixture fixture;
        EventQueue &queue = fixture.application().eventQueue();
        for (const QString &spec : before)
            queue.append(entry(spec));
        const EventData recordData = record >= 0 ? *std::next(queue.begin(), record) : entry(press);
        const EventData callData = call.isEmpty() ? EventData() : entry(call);
        const QStringList words = operation.split(QLatin1Char(' '));
        const QString op = words.first();
        QString answer;
        auto truth = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
        auto at = [&queue](EventQueuePosition p) { return p == queue.end() ? QStringLiteral("none") : render(*p); };

        if (op == QLatin1String("click")) {
            removeAllRelatedMouseEvents(recordData);
            logEvent(callData);
            replaceEventDataWithLast(recordData);
        } else if (op == QLatin1String("removeAllRelatedMouseEvents")) {
            removeAllRelatedMouseEvents(recordData);
        } else if (op == QLatin1String("removeRelatedMouseMoveEvents")) {
            removeRelatedMouseMoveEvents(recordData);
        } else if (op == QLatin1String("removeMouseMovesForObjectFromEnd")) {
            removeMouseMovesForObjectFromEnd(words.at(1));
        } else if (op == QLatin1String("removeClickForDoubleClick")) {
            removeClickForDoubleClick(recordData, callData);
        } else if (op == QLatin1String("removeClickForOpenContextMenu")) {
            removeClickForOpenContextMenu(recordData, callData);
        } else if (op == QLatin1String("removeOpenContextMenuForMouseDrag")) {
            removeOpenContextMenuForMouseDrag(recordData, callData);
        } else if (op == QLatin1String("setWindowState")) {
            removeLastSetWindowState(words.at(1), words.at(2).toInt());
            logEvent(callData);
        } else if (op == QLatin1String("removeLastEventOnObject")) {
            removeLastEventOnObject(words.at(1), words.at(2));
        } else if (op == QLatin1String("removeMousePressEventIfNeeded")) {
            removeMousePressEventIfNeeded();
        } else if (op == QLatin1String("replaceEventDataWithLast")) {
            const EventQueuePosition moved = replaceEventDataWithLast(recordData);
            if (!queue.isEmpty())
                answer = at(moved);
        } else if (op == QLatin1String("lastWasMethod")) {
            answer = truth(lastWasMethod(words.at(1)));
        } else if (op == QLatin1String("lastWasMethodForObject")) {
            answer = truth(lastWasMethodForObject(words.at(1), words.at(2)));
        } else if (op == QLatin1String("previousEventForData")) {
            answer = at(previousEventForData(recordData));
        } else if (op == QLatin1String("createQTimeFromEventData")) {
            const QTime time = createQTimeFromEventData(record >= 0 ? std::next(queue.cbegin(), record) : queue.cend());
            answer = time.isValid() && base.msecsTo(time) >= 0 && base.msecsTo(time) < 1000
                         ? QString::number(base.msecsTo(time))
                         : QStringLiteral("now");
        } else {
            QFAIL("unknown operation");
        }
        QCOMPARE(rendered(queue), after);
        QCOMPARE(answer, result);
    }

    // Every entry that goes in through the log reaches the runner at once:
    // the moved one a second time.
    void replacedEntryIsLoggedAgain()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.setEventRecordingEnabled(true);
        seam.clearMessages();
        EventQueue &queue = fixture.application().eventQueue();
        const EventData raw = entry(QStringLiteral("ev QMoveEvent w"));
        logEvent(raw);
        logEvent(entry(QStringLiteral("call setWindowState w 2")));
        // Logged last, so that the hook does not take the moved call for a
        // repeat of the line before.
        logEvent(queue.begin(), entry(QStringLiteral("ev QShowEvent w")));
        const EventQueuePosition moved = replaceEventDataWithLast(raw);
        QCOMPARE(rendered(queue), (QStringList{"ev QShowEvent w", "call setWindowState w 2"}));
        QVERIFY(moved == std::next(queue.begin()));
        QStringList logged;
        for (const auto &message : seam.messagesNamed(QStringLiteral("log")))
            logged << message.arguments.value(0).toString();
        QCOMPARE(logged, (QStringList{"QMoveEvent", "setWindowState", "QShowEvent", "setWindowState"}));
        seam.setEventRecordingEnabled(false);
    }
};

QTEST_MAIN(tst_EventQueueHelpers)
#include "tst_eventqueuehelpers.moc"
