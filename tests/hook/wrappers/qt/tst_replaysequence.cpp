#include "hooktestseam.h"
#include "replay_mouse.h"
#include "replay_touch.h"
#include "replaycommandsequence.h"
#include "touchcommand.h"
#include "windowinputfixture.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtTest/QtTest>

#include <memory>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

// Runs an action as a step.
class ActionCommand : public ReplayCommand
{
public:
    ActionCommand(std::function<void()> action, unsigned delay = 0) : ReplayCommand(delay), m_action(std::move(action)) {}
    void execute(QWindow *, ReplayState &) const override { m_action(); }

private:
    std::function<void()> m_action;
};

SharedPtr<ReplayCommand> action(std::function<void()> run, unsigned delay = 0)
{
    return SharedPtr<ReplayCommand>(new ActionCommand(std::move(run), delay));
}

ReplayCommandQueue queueOf(std::initializer_list<SharedPtr<ReplayCommand>> steps)
{
    ReplayCommandQueue queue;
    for (const SharedPtr<ReplayCommand> &step : steps)
        queue << step;
    return queue;
}

int countOf(const TestSupport::HookTestSeam &seam, const char *name)
{
    return int(seam.messagesNamed(QLatin1String(name)).size());
}

QList<unsigned> delaysOf(const ReplayCommandQueue &queue)
{
    QList<unsigned> delays;
    for (const SharedPtr<ReplayCommand> &command : queue)
        delays << command->delay();
    return delays;
}

// The mouse steps of a queue as "press|release|move x,y"; cursor steps left out.
QStringList mouseStepsOf(const ReplayCommandQueue &queue)
{
    QStringList steps;
    for (const SharedPtr<ReplayCommand> &command : queue) {
        if (auto *mouse = dynamic_cast<const MouseCommand *>(command.data())) {
            const QString kind = mouse->type() == QEvent::MouseButtonPress     ? QStringLiteral("press")
                                 : mouse->type() == QEvent::MouseButtonRelease ? QStringLiteral("release")
                                                                               : QStringLiteral("move");
            steps << QStringLiteral("%1 %2,%3").arg(kind).arg(mouse->globalPosition().x()).arg(mouse->globalPosition().y());
        }
    }
    return steps;
}

const MouseCommand *pressOf(const ReplayCommandQueue &queue)
{
    for (const SharedPtr<ReplayCommand> &command : queue) {
        auto *mouse = dynamic_cast<const MouseCommand *>(command.data());
        if (mouse && mouse->type() == QEvent::MouseButtonPress)
            return mouse;
    }
    return nullptr;
}

// A click elsewhere, so that the next one is no repeat.
void forgetLastClick()
{
    QWindow elsewhere;
    mouseSingleClickCommands(&elsewhere, QPoint(-1, -1), Qt::NoButton, {}, 0);
}

std::unique_ptr<InputWindow> shownWindow()
{
    return showInputWindow(QRect(40, 30, 200, 100));
}

} // namespace

// Timed replay sequences on windows and the mouse and touch steps they run.
class tst_ReplaySequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { registerWindowInput(); }

    void singleTouchTimerBeforeAnyPress()
    {
        QCOMPARE(TouchCommand::lastPressTime(), 99999);
        QWindow window;
        TouchCommand(std::vector<TouchBuilder::Point>{TouchBuilder::Point(0, 1, 1, -1, -1, TouchBuilder::Down),
                                                      TouchBuilder::Point(1, 5, 5, -1, -1, TouchBuilder::Down)},
                     0)
            .execute(&window, *std::make_unique<ReplayState>());
        QCOMPARE(TouchCommand::lastPressTime(), 99999);
        TouchCommand(QPoint(1, 1), TouchBuilder::Down, 0).execute(&window, *std::make_unique<ReplayState>());
        QVERIFY(TouchCommand::lastPressTime() < 99999);
    }

    void emptyCommandHoldsTheCall()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.clearMessages();
        auto window = shownWindow();
        auto *sequence = new ReplayCommandSequence(window.get(), Qt::NoModifier);
        QPointer<ReplayCommandSequence> alive(sequence);
        sequence->execute(queueOf({SharedPtr<ReplayCommand>(new EmptyCommand(200))}));
        QCOMPARE(countOf(seam, "waitForFinish"), 1);
        QCOMPARE(countOf(seam, "waitForFinishDone"), 0);
        QTRY_VERIFY(!alive);
        QCOMPARE(countOf(seam, "waitForFinishDone"), 1);
        QCoreApplication::processEvents();
        QCOMPARE(countOf(seam, "waitForFinishDone"), 1);
    }

    void emptyQueueReleasesAtOnce()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.clearMessages();
        auto window = shownWindow();
        auto *sequence = new ReplayCommandSequence(window.get(), Qt::NoModifier);
        QPointer<ReplayCommandSequence> alive(sequence);
        sequence->execute(ReplayCommandQueue());
        QCOMPARE(countOf(seam, "waitForFinish"), 1);
        QCOMPARE(countOf(seam, "waitForFinishDone"), 1);
        QVERIFY(alive);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(countOf(seam, "waitForFinishDone"), 1);
    }

    void withoutHookStepsStillRun()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        int runs = 0;
        auto *sequence = new ReplayCommandSequence(window.get(), Qt::NoModifier);
        QPointer<ReplayCommandSequence> alive(sequence);
        sequence->execute(queueOf({action([&] { ++runs; }), action([&] { ++runs; })}));
        QTRY_VERIFY(!alive);
        QCOMPARE(runs, 2);
    }

    // The steps after the window has gone inject nothing; the call is still
    // released once.
    void windowDestroyedBetweenSteps()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.clearMessages();
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        int later = 0;
        auto *sequence = new ReplayCommandSequence(window.get(), Qt::NoModifier);
        QPointer<ReplayCommandSequence> alive(sequence);
        const QPoint global = window->mapToGlobal(QPoint(5, 5));
        sequence->execute(queueOf({
            SharedPtr<ReplayCommand>(new MouseCommand(QEvent::MouseButtonPress, global, Qt::LeftButton, 0)),
            action([&] { window.reset(); }), action([&] { ++later; }, 10),
            SharedPtr<ReplayCommand>(new MouseCommand(QEvent::MouseButtonRelease, global, Qt::LeftButton, 10))}));
        QTRY_VERIFY(!alive);
        QVERIFY(!window);
        QCOMPARE(later, 0);
        QCOMPARE(countOf(seam, "waitForFinish"), 1);
        QCOMPARE(countOf(seam, "waitForFinishDone"), 1);
    }

    // A release that opens a modal loop: after the watchdog the call is
    // released, the remaining step runs and the sequence deletes itself
    // inside the loop; leaving the loop releases nothing more.
    void nestedEventLoop()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.clearMessages();
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QPointer<ReplayCommandSequence> alive;
        bool deletedInsideLoop = false;
        int doneInsideLoop = -1;
        window->onRelease = [&] {
            InputWindow dialog;
            dialog.setModality(Qt::ApplicationModal);
            dialog.resize(50, 50);
            dialog.show();
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (!alive) {
                    deletedInsideLoop = true;
                    doneInsideLoop = countOf(seam, "waitForFinishDone");
                    loop.quit();
                }
            });
            poll.start(20);
            QTimer::singleShot(15000, &loop, &QEventLoop::quit);
            loop.exec();
        };
        const ReplayCommandQueue queue = mouseDragCommands(window.get(), QPoint(10, 10), QPoint(0, 0), Qt::LeftButton, 0, 0);
        auto *sequence = new ReplayCommandSequence(window.get(), Qt::NoModifier);
        alive = sequence;
        sequence->execute(queue);
        QTRY_VERIFY_WITH_TIMEOUT(deletedInsideLoop, 20000);
        QCOMPARE(doneInsideLoop, 1);
        QVERIFY(fixture.takeLog().contains("Wexel replay blocked by nested eventloop, continuing with async replay."));
        QCoreApplication::processEvents();
        QCOMPARE(countOf(seam, "waitForFinish"), 1);
        QCOMPARE(countOf(seam, "waitForFinishDone"), 1);
        // A press soon after an earlier test's may make Qt add a double click.
        window->events.removeAll(QStringLiteral("dblclick 10,10 1"));
        // Qt drops the move that does not change the position.
        QCOMPARE(window->events, (QStringList{"press 10,10 1", "release 10,10 1"}));
    }

    // Through the delegate, as the runner's call sees it.
    void clickThroughTheHook()
    {
        QtHookFixture fixture;
        TestSupport::HookTestSeam seam;
        seam.clearMessages();
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(windowDelegate()->click(wrapped(window.get()), 7, 8, Qt::LeftButton, 0));
        QCOMPARE(countOf(seam, "waitForFinish"), 1);
        QVERIFY(window->events.isEmpty());
        QTRY_COMPARE(countOf(seam, "waitForFinishDone"), 1);
        QCOMPARE(window->events, (QStringList{"press 7,8 1", "release 7,8 1"}));
        QStringList order;
        for (const auto &message : seam.messages())
            if (message.name.startsWith(QLatin1String("waitForFinish")))
                order << message.name;
        QCOMPARE(order, (QStringList{"waitForFinish", "waitForFinishDone"}));
    }

    void repeatedClickWaits_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::newRow("same") << QPoint(10, 10) << int(Qt::LeftButton) << 0 << true;
        QTest::newRow("other point") << QPoint(11, 10) << int(Qt::LeftButton) << 0 << false;
        QTest::newRow("other button") << QPoint(10, 10) << int(Qt::RightButton) << 0 << false;
        QTest::newRow("other modifiers") << QPoint(10, 10) << int(Qt::LeftButton) << int(Qt::ShiftModifier) << false;
    }

    void repeatedClickWaits()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        replayMouseSingleClick(window.get(), QPoint(10, 10), Qt::LeftButton, Qt::NoModifier, 0);
        // Qt may add a double click after the previous row's press at the same point.
        QTRY_VERIFY(window->events.contains(QStringLiteral("release 10,10 1")));
        const ReplayCommandQueue queue = mouseSingleClickCommands(window.get(), pos, Qt::MouseButton(button),
                                                                  Qt::KeyboardModifiers(modifiers), 0);
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QCOMPARE(int(pressOf(queue)->delay()),
                 repeat ? interval + 20 : int(ReplayCommand::defaultDelay()));
        forgetLastClick();
    }

    void repeatedClickMakesNoDoubleClick()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // As the runner does: the second call once the first has finished.
        replayMouseSingleClick(window.get(), QPoint(20, 20), Qt::LeftButton, Qt::NoModifier, 0);
        QTRY_COMPARE(window->events.size(), 2);
        replayMouseSingleClick(window.get(), QPoint(20, 20), Qt::LeftButton, Qt::NoModifier, 0);
        QTRY_COMPARE_WITH_TIMEOUT(window->events.size(), 4, 10000);
        QCOMPARE(window->events, (QStringList{"press 20,20 1", "release 20,20 1", "press 20,20 1", "release 20,20 1"}));
    }

    void oldPressWaitsTheDefault()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        replayMouseSingleClick(window.get(), QPoint(30, 30), Qt::LeftButton, Qt::NoModifier, 0);
        QTRY_COMPARE(window->events.size(), 2);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        const ReplayCommandQueue queue = mouseSingleClickCommands(window.get(), QPoint(30, 30), Qt::LeftButton, {}, 0);
        QCOMPARE(pressOf(queue)->delay(), ReplayCommand::defaultDelay());
    }

    void releaseDelay_data()
    {
        QTest::addColumn<int>("delayAfterPress");
        QTest::addColumn<unsigned>("releaseDelay");
        QTest::newRow("held") << 1000 << 1000u;
        QTest::newRow("zero") << 0 << ReplayCommand::defaultDelay();
        QTest::newRow("negative") << -5 << ReplayCommand::defaultDelay();
    }

    void releaseDelay()
    {
        QFETCH(int, delayAfterPress);
        QFETCH(unsigned, releaseDelay);
        QWindow window;
        const ReplayCommandQueue queue =
            mouseSingleClickCommands(&window, QPoint(1, 2), Qt::LeftButton, {}, delayAfterPress);
        QCOMPARE(queue.last()->delay(), releaseDelay);
        forgetLastClick();
    }

    void doubleClick()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QPoint g = window->mapToGlobal(QPoint(15, 16));
        const QString at = QStringLiteral(" %1,%2").arg(g.x()).arg(g.y());
        QCOMPARE(mouseStepsOf(mouseDoubleClickCommands(window.get(), QPoint(15, 16), Qt::LeftButton)),
                 (QStringList{"press" + at, "release" + at, "press" + at, "release" + at}));
        replayMouseDoubleClick(window.get(), QPoint(15, 16), Qt::LeftButton, Qt::NoModifier);
        QTRY_COMPARE(window->events.size(), 5);
        QCOMPARE(window->events, (QStringList{"press 15,16 1", "release 15,16 1", "press 15,16 1",
                                              "dblclick 15,16 1", "release 15,16 1"}));
    }

    void dragInPlace()
    {
        QWindow window;
        window.setPosition(100, 50);
        QCOMPARE(mouseStepsOf(mouseDragCommands(&window, QPoint(3, 4), QPoint(0, 0), Qt::LeftButton, 0, 0)),
                 (QStringList{"press 103,54", "move 103,54", "release 103,54"}));
        const ReplayCommandQueue held = mouseDragCommands(&window, QPoint(3, 4), QPoint(0, 0), Qt::LeftButton, 500, 0);
        QVERIFY(delaysOf(held).contains(500u));
    }

    void releaseHasNoCursorStepsBefore()
    {
        QWindow window;
        window.setPosition(100, 50);
        const ReplayCommandQueue mouse = mouseReleaseCommands(&window, QPoint(1, 1), Qt::LeftButton);
        QCOMPARE(mouse.size(), 2);
        QVERIFY(dynamic_cast<const MouseCommand *>(mouse.first().data()));
        QCOMPARE(dynamic_cast<const MouseCursorCommand *>(mouse.last().data())->position(), QPoint(101, 51));
        const ReplayCommandQueue touch = touchReleaseCommands(&window, QPoint(1, 1));
        QCOMPARE(touch.size(), 2);
        QVERIFY(dynamic_cast<const TouchCommand *>(touch.first().data()));
        QVERIFY(dynamic_cast<const MouseCursorCommand *>(touch.last().data()));
    }

    void gestureDelays_data()
    {
        QTest::addColumn<QList<int>>("stamps");
        QTest::addColumn<QList<unsigned>>("delays");
        QTest::newRow("ascending") << QList<int>{0, 16, 32} << QList<unsigned>{0, 16, 16};
        QTest::newRow("late start") << QList<int>{10, 30} << QList<unsigned>{10, 20};
        QTest::newRow("descending") << QList<int>{32, 16, 20} << QList<unsigned>{32, 0, 4};
    }

    void gestureDelays()
    {
        QFETCH(QList<int>, stamps);
        QFETCH(QList<unsigned>, delays);
        QWindow window;
        window.setPosition(100, 50);
        TouchBuilder::MultiTouchInfo info;
        for (int stamp : stamps) {
            info.samples.emplace_back(quint32(stamp));
            info.samples.back().points.emplace_back(0, 1.7f, 2.2f, 0.5f, 3, TouchBuilder::Move);
        }
        const ReplayCommandQueue queue = touchGestureCommands(&window, info);
        QCOMPARE(delaysOf(queue), delays);
        const auto &points = dynamic_cast<const TouchCommand *>(queue.first().data())->points();
        QCOMPARE(points.size(), size_t(1));
        QCOMPARE(points.front().x, 101.f);
        QCOMPARE(points.front().y, 52.f);
        QCOMPARE(points.front().pressure, 0.5f);
    }

    void touchPoints_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("pressure");
        QTest::addColumn<float>("size");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("globalX");
        QTest::addColumn<double>("qtPressure");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<int>("qtState");
        QTest::newRow("pressed, none given") << 10.9f << -1.f << -1.f << int(TouchBuilder::Down) << 10 << 1.0 << 0.0
                                             << int(QEventPoint::State::Pressed);
        QTest::newRow("released, none given") << -0.5f << -1.f << -1.f << int(TouchBuilder::Up) << 0 << 0.0 << 0.0
                                              << int(QEventPoint::State::Released);
        QTest::newRow("moved, given") << 20.f << 0.25f << 4.f << int(TouchBuilder::Move) << 20 << 0.25 << 4.0
                                      << int(QEventPoint::State::Updated);
        QTest::newRow("unset") << 5.f << -1.f << 2.f << int(TouchBuilder::Unset) << 5 << 0.0 << 2.0
                               << int(QEventPoint::State::Updated);
    }

    void touchPoints()
    {
        QFETCH(float, x);
        QFETCH(float, pressure);
        QFETCH(float, size);
        QFETCH(int, state);
        QFETCH(int, globalX);
        QFETCH(double, qtPressure);
        QFETCH(double, diameter);
        QFETCH(int, qtState);
        QWindow window;
        window.setPosition(0, 0);
        const QEventPoint point =
            toQtTouchPoint(&window, TouchBuilder::Point(3, x, 7.f, pressure, size, TouchBuilder::PointerState(state)));
        QCOMPARE(point.id(), 3);
        QCOMPARE(point.globalPosition(), QPointF(globalX, 7));
        QCOMPARE(point.pressure(), qtPressure);
        QCOMPARE(point.ellipseDiameters(), QSizeF(diameter, diameter));
        QCOMPARE(int(point.state()), qtState);
    }

    void tapReachesTheWindow()
    {
        QtHookFixture fixture;
        auto window = shownWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(!windowDelegate()->tapObject(wrapped(window.get()), 12, 13, 0, 0).isError());
        // Unhandled touch reaches the window as synthesized mouse input.
        QTRY_COMPARE(window->events.size(), 2);
        QCOMPARE(window->events, (QStringList{"press 12,13 1", "release 12,13 1"}));
    }
};

QTEST_MAIN(tst_ReplaySequence)
#include "tst_replaysequence.moc"
