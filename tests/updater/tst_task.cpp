/*
 * Pins down the state machine of a task: which calls it accepts in which state, the signals it
 * emits and their order, the error codes it reports and when it deletes itself. The tests drive a
 * small subclass that does no work, counts the calls reaching its hooks and returns preset results
 * from them. A recorder turns the signals into lines of text, so one list comparison checks
 * content and order together. Refused calls are recognised by their debug messages, which have to
 * be announced before the call.
 */
#include "task.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>

using LumoUpdater::Task;

namespace {

// Stands in for a real worker. It ends nothing by itself: a test calls reportDone(), reportError()
// or reportProgress() from outside, which is why those are made public here.
class TestTask : public Task
{
    Q_OBJECT

public:
    TestTask(int capabilities, QObject *parent = nullptr)
        : Task(QStringLiteral("Worker"), capabilities, parent)
    {
        // Most tests keep the task on the stack, where it must not delete itself. autoDelete()
        // switches this back on for an object from the heap.
        setAutoDelete(false);
    }

    using Task::reportDone;
    using Task::reportError;
    using Task::reportProgress;

    // The results decide whether the matching hook claims success, so a test can make a stop,
    // pause or resume fail. The counters show whether a hook was reached at all or the call was
    // refused before it.
    bool stopResult = true;
    bool pauseResult = true;
    bool resumeResult = true;
    int runs = 0;
    int stops = 0;
    int pauses = 0;
    int resumes = 0;

protected:
    void doRun() override { ++runs; }
    bool doStop() override { ++stops; return stopResult; }
    bool doPause() override { ++pauses; return pauseResult; }
    bool doResume() override { ++resumes; return resumeResult; }
};

// Records every signal of a task in emission order.
class Recorder : public QObject
{
public:
    explicit Recorder(Task *task)
    {
        // error and progressText name both a signal and a getter, so qOverload has to pick the
        // signal by its parameters. Passing this as the context ends the connections with the
        // recorder.
        connect(task, qOverload<int, const QString &>(&Task::error), this,
                [this](int code, const QString &text) { log << QStringLiteral("error %1 %2").arg(code).arg(text); });
        connect(task, &Task::progressValue, this,
                [this](int percent) { log << QStringLiteral("progress %1").arg(percent); });
        connect(task, qOverload<const QString &>(&Task::progressText), this,
                [this](const QString &text) { log << QStringLiteral("text %1").arg(text); });
        connect(task, &Task::started, this, [this] { log << QStringLiteral("started"); });
        connect(task, &Task::paused, this, [this] { log << QStringLiteral("paused"); });
        connect(task, &Task::resumed, this, [this] { log << QStringLiteral("resumed"); });
        connect(task, &Task::stopped, this, [this] { log << QStringLiteral("stopped"); });
        connect(task, &Task::finished, this, [this] { log << QStringLiteral("finished"); });
    }

    // Hands over the lines and empties the log, so each check sees only what happened since the
    // previous one.
    QStringList take()
    {
        const QStringList result = log;
        log.clear();
        return result;
    }

    QStringList log;
};

} // namespace

class tst_Task : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runReportDoneAndRunAgain()
    {
        TestTask task(Task::Stoppable);
        Recorder recorder(&task);
        task.run();
        QCOMPARE(task.runs, 1);
        QVERIFY(task.isRunning());
        // The percent is already 0: no progress signals on the first start.
        QCOMPARE(recorder.take(), QStringList({ QStringLiteral("started") }));

        // An error alone does not end the task: the code stays readable and the task keeps running
        // until reportDone(), which resets code and text.
        task.reportError(QStringLiteral("oops"));
        QCOMPARE(task.error(), 5);
        QVERIFY(task.isRunning());

        task.reportDone();
        QCOMPARE(recorder.take(), QStringList({ QStringLiteral("error 5 oops"),
                                                 QStringLiteral("progress 100"),
                                                 QStringLiteral("text Worker done"),
                                                 QStringLiteral("finished") }));
        QVERIFY(task.isFinished());
        QVERIFY(!task.isRunning());
        QCOMPARE(task.error(), 0);
        QVERIFY(task.errorString().isEmpty());

        // The percent is already 100, so the progress and text signals are left out, but finished
        // is emitted again.
        task.reportDone();
        QCOMPARE(recorder.take(), QStringList({ QStringLiteral("finished") }));

        task.run();
        QCOMPARE(task.runs, 2);
        QVERIFY(task.isRunning());
        QVERIFY(!task.isFinished());
        // On this second start the percent falls from 100 to 0. That is a change, so progress and
        // text follow the started signal, unlike on the first start.
        QCOMPARE(recorder.take(), QStringList({ QStringLiteral("started"),
                                                 QStringLiteral("progress 0"),
                                                 QStringLiteral("text Worker started") }));
    }

    void refusedRunsOnlyLog()
    {
        TestTask task(Task::Stoppable);
        task.run();
        // Attached after the first run, so its started signal is not in the log.
        Recorder recorder(&task);
        QTest::ignoreMessage(QtDebugMsg, "Trying to start an already started task");
        task.run();
        task.stop();
        QVERIFY(task.isStopped());
        // Drops the signals of the successful stop. The list compared at the end then holds only
        // what the refused calls emitted, which must be nothing.
        recorder.take();
        QTest::ignoreMessage(QtDebugMsg, "Trying to start a finished or canceled task");
        task.run();
        // A stopped task is no longer running, so that check answers first.
        QTest::ignoreMessage(QtDebugMsg, "Trying to stop an unstarted task");
        task.stop();
        QCOMPARE(task.runs, 1);
        QCOMPARE(recorder.take(), QStringList());
    }

    void stop_data()
    {
        QTest::addColumn<int>("capabilities");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("stopResult");
        QTest::addColumn<int>("expectedError");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<bool>("expectedStopped");
        QTest::addColumn<bool>("expectedRunning");
        // The capability is checked before the state: a task that cannot be stopped reports error
        // 4 even if it never ran, while a stoppable one that never ran only logs a message.
        QTest::newRow("not stoppable, never started")
            << 0 << false << true << 4 << QStringLiteral("Worker cannot be stopped") << false << false;
        QTest::newRow("not stoppable, running")
            << int(Task::Pausable) << true << true << 4 << QStringLiteral("Worker cannot be stopped") << false << true;
        QTest::newRow("stoppable, never started")
            << int(Task::Stoppable) << false << true << 0 << QString() << false << false;
        QTest::newRow("stop succeeds")
            << int(Task::Stoppable) << true << true << 0 << QString() << true << false;
        // When the hook refuses, the task keeps running and is not marked as stopped. The code is
        // again 4, and only the text differs from the missing capability.
        QTest::newRow("stop fails")
            << int(Task::Stoppable) << true << false << 4 << QStringLiteral("Cannot stop task Worker") << false << true;
    }

    void stop()
    {
        QFETCH(int, capabilities);
        QFETCH(bool, started);
        QFETCH(bool, stopResult);
        QFETCH(int, expectedError);
        QFETCH(QString, expectedText);
        QFETCH(bool, expectedStopped);
        QFETCH(bool, expectedRunning);

        TestTask task(capabilities);
        task.stopResult = stopResult;
        if (started)
            task.run();
        QSignalSpy errors(&task, qOverload<int, const QString &>(&Task::error));
        QSignalSpy stopped(&task, &Task::stopped);
        // Only this combination logs the message. Announcing it for the other rows would fail
        // them, because an announced message has to arrive.
        if (!started && (capabilities & Task::Stoppable))
            QTest::ignoreMessage(QtDebugMsg, "Trying to stop an unstarted task");
        task.stop();
        QCOMPARE(task.error(), expectedError);
        QCOMPARE(task.errorString(), expectedText);
        QCOMPARE(task.isStopped(), expectedStopped);
        QCOMPARE(task.isRunning(), expectedRunning);
        QCOMPARE(stopped.count(), expectedStopped ? 1 : 0);
        QCOMPARE(errors.count(), expectedError ? 1 : 0);
        if (expectedError) {
            QCOMPARE(errors.at(0).at(0).toInt(), expectedError);
            QCOMPARE(errors.at(0).at(1).toString(), expectedText);
        }
    }

    void pauseAndResume()
    {
        TestTask task(Task::Pausable | Task::Stoppable);
        Recorder recorder(&task);
        QTest::ignoreMessage(QtDebugMsg, "Trying to pause an unstarted task");
        task.pause();
        QTest::ignoreMessage(QtDebugMsg, "Trying to resume an unpaused task");
        task.resume();
        QCOMPARE(task.resumes, 0);

        task.run();
        task.pause();
        QVERIFY(task.isPaused());
        // Pausing does not end the running state; both flags are set together.
        QVERIFY(task.isRunning());
        task.pause(); // paused again: doPause runs and the signal repeats
        QCOMPARE(task.pauses, 2);

        // Stopping a paused task keeps paused, so resume brings it back.
        task.stop();
        QVERIFY(task.isStopped());
        QVERIFY(task.isPaused());
        // resume() looks at the paused flag and not at the running one, so it clears the stop as
        // well. The log shows resumed and no second started.
        task.resume();
        QVERIFY(task.isRunning());
        QVERIFY(!task.isStopped());
        QVERIFY(!task.isPaused());
        QCOMPARE(recorder.take(), QStringList({ QStringLiteral("started"), QStringLiteral("paused"),
                                                 QStringLiteral("paused"), QStringLiteral("stopped"),
                                                 QStringLiteral("resumed") }));

        task.pause();
        task.resumeResult = false;
        task.resume();
        QCOMPARE(task.error(), 3);
        QCOMPARE(task.errorString(), QStringLiteral("Cannot resume task Worker"));
        // A failed resume leaves the task paused, so it can be tried again.
        QVERIFY(task.isPaused());

        task.pauseResult = false;
        task.pause();
        // A failed pause, in contrast, clears the paused flag left by the earlier successful one,
        // and its error 2 replaces the 3 from the failed resume.
        QVERIFY(!task.isPaused());
        QCOMPARE(task.error(), 2);
        QCOMPARE(task.errorString(), QStringLiteral("Cannot pause task Worker"));
    }

    void pauseWithoutCapability()
    {
        TestTask task(Task::Stoppable);
        task.run();
        task.pause();
        // The refusal comes from the capability alone, so the hook must not be reached even though
        // the task is running.
        QCOMPARE(task.pauses, 0);
        QCOMPARE(task.error(), 2);
        QCOMPARE(task.errorString(), QStringLiteral("Worker cannot be paused"));
    }

    void progressKeepsFirstTextForSamePercent()
    {
        TestTask task(0);
        Recorder recorder(&task);
        // The percent starts at 0, so -5 counts as a change and is passed on unclamped. The second
        // call repeats the percent, and its new text is dropped together with the signals.
        task.reportProgress(-5, QStringLiteral("one"));
        task.reportProgress(-5, QStringLiteral("two"));
        QCOMPARE(task.progressPercent(), -5);
        QCOMPARE(task.progressText(), QStringLiteral("one"));
        QCOMPARE(recorder.take(), QStringList({ QStringLiteral("progress -5"), QStringLiteral("text one") }));
    }

    void autoDelete_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("reportDone") << 0;
        QTest::newRow("reportError") << 1;
        QTest::newRow("stop") << 2;
        QTest::newRow("stop refused by capability") << 3;
    }

    void autoDelete()
    {
        QFETCH(int, action);
        // QPointer turns null when the object is destroyed, which makes the deletion visible.
        // Action 3 gets no capabilities, so its stop() ends in an error, and that has to lead to
        // deletion too.
        QPointer<TestTask> task = new TestTask(action == 3 ? 0 : int(Task::Stoppable));
        task->setAutoDelete(true);
        task->run();
        switch (action) {
        case 0: task->reportDone(); break;
        case 1: task->reportError(QStringLiteral("x")); break;
        default: task->stop(); break;
        }
        // The task must survive the call that ends it, since the deletion is only scheduled.
        QVERIFY(task);
        // No event loop runs in this test, so the scheduled deletion has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!task);
    }
};

QTEST_GUILESS_MAIN(tst_Task)
#include "tst_task.moc"
