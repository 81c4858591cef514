#include "job.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

namespace {

// A job whose work is scripted by the test.
class TestJob : public Job
{
    Q_OBJECT

public:
    enum StartMode { FinishLater, FinishInStart, NeverFinish };

    explicit TestJob(StartMode mode = FinishLater, QObject *parent = nullptr)
        : Job(parent)
        , m_mode(mode)
    {}

    using Job::setProcessedAmount;
    using Job::setTotalAmount;

    int starts = 0;
    int cancels = 0;
    int errorInCancel = 0;

protected:
    void doStart() override
    {
        ++starts;
        if (m_mode == FinishInStart)
            emitFinished();
        else if (m_mode == FinishLater)
            QTimer::singleShot(0, this, [this] { emitFinishedWithError(42, QStringLiteral("broken")); });
    }

    void doCancel() override
    {
        ++cancels;
        if (errorInCancel != 0)
            setError(errorInCancel);
    }

private:
    StartMode m_mode;
};

} // namespace

class tst_Job : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialState()
    {
        TestJob job;
        QCOMPARE(job.error(), 0);
        QVERIFY(job.errorString().isEmpty());
        QCOMPARE(job.timeout(), -1);
        QVERIFY(job.autoDelete());
        QCOMPARE(job.totalAmount(), quint64(0));
        QCOMPARE(job.processedAmount(), quint64(0));
        QCOMPARE(job.property("timeout").toInt(), -1);
        QVERIFY(job.property("autoDelete").toBool());
        QVERIFY(job.hasCapability(Job::Capability(0)));
        QVERIFY(!job.hasCapability(Job::Cancelable));
        job.setCapabilities(Job::Cancelable);
        QVERIFY(job.hasCapability(Job::Cancelable));
        QVERIFY(!job.hasCapability(Job::Capability(0)));
    }

    void startIsQueued()
    {
        TestJob job(TestJob::NeverFinish);
        QSignalSpy started(&job, &Job::started);
        job.start();
        QCOMPARE(job.starts, 0);
        QCOMPARE(started.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(job.starts, 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).value<Job *>(), &job);
    }

    void cancelWithoutCapabilityOnlyLogs()
    {
        TestJob job(TestJob::NeverFinish);
        job.setError(7);
        job.setErrorString(QStringLiteral("kept"));
        QSignalSpy finished(&job, &Job::finished);
        QTest::ignoreMessage(QtDebugMsg,
                             "The current job cannot be canceled, missing \"Cancelable\" capability.");
        job.cancel();
        QCOMPARE(job.cancels, 0);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(job.error(), 7);
        QCOMPARE(job.errorString(), QStringLiteral("kept"));
    }

    void cancel_data()
    {
        QTest::addColumn<int>("presetError");
        QTest::addColumn<QString>("presetText");
        QTest::addColumn<int>("errorInCancel");
        QTest::addColumn<int>("expectedError");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("no error") << 0 << QString() << 0 << 1 << QStringLiteral("Canceled");
        QTest::newRow("error before") << 5 << QStringLiteral("own text") << 0 << 5
                                      << QStringLiteral("own text");
        QTest::newRow("error inside doCancel") << 0 << QString() << 150278 << 150278 << QString();
    }

    void cancel()
    {
        QFETCH(int, presetError);
        QFETCH(QString, presetText);
        QFETCH(int, errorInCancel);
        QFETCH(int, expectedError);
        QFETCH(QString, expectedText);

        QPointer<TestJob> job = new TestJob(TestJob::NeverFinish);
        job->setCapabilities(Job::Cancelable);
        job->setError(presetError);
        job->setErrorString(presetText);
        job->errorInCancel = errorInCancel;
        QSignalSpy finished(job.data(), &Job::finished);
        job->cancel();
        QCOMPARE(job->cancels, 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(job->error(), expectedError);
        QCOMPARE(job->errorString(), expectedText);

        // Auto-delete happens once control is back in the event loop.
        QVERIFY(job);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!job);
    }

    void progress()
    {
        TestJob job(TestJob::NeverFinish);
        QSignalSpy progress(&job, &Job::progress);
        QSignalSpy total(&job, &Job::totalProgress);
        job.setTotalAmount(10);
        job.setTotalAmount(10);
        QCOMPARE(total.count(), 2);
        job.setProcessedAmount(3);
        job.setProcessedAmount(3);
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0).at(1).toULongLong(), quint64(3));
        QCOMPARE(progress.at(0).at(2).toULongLong(), quint64(10));
        QCOMPARE(job.processedAmount(), quint64(3));
    }

    void waitForFinishedRunsTheWholeJob_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("finishes later") << int(TestJob::FinishLater);
        QTest::newRow("finishes inside doStart") << int(TestJob::FinishInStart);
    }

    void waitForFinishedRunsTheWholeJob()
    {
        QFETCH(int, mode);
        TestJob job(TestJob::StartMode(mode), nullptr);
        job.setAutoDelete(false);
        QStringList order;
        connect(&job, &Job::started, this, [&order] { order << QStringLiteral("started"); });
        connect(&job, &Job::finished, this, [&order] { order << QStringLiteral("finished"); });
        job.start();
        job.waitForFinished();
        QCOMPARE(job.starts, 1);
        if (mode == TestJob::FinishInStart) {
            QCOMPARE(order, QStringList({ QStringLiteral("finished"), QStringLiteral("started") }));
            QCOMPARE(job.error(), 0);
        } else {
            QCOMPARE(order.first(), QStringLiteral("started"));
            QCOMPARE(job.error(), 42);
            QCOMPARE(job.errorString(), QStringLiteral("broken"));
        }
        // Not auto-deleted: still alive after the deferred deletes ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(job.error(), mode == TestJob::FinishInStart ? 0 : 42);
    }

    void waitForStarted()
    {
        TestJob job(TestJob::NeverFinish);
        job.start();
        job.waitForStarted();
        QCOMPARE(job.starts, 1);
    }

    void timeoutCancelsWhileWaiting()
    {
        TestJob job(TestJob::NeverFinish);
        job.setAutoDelete(false);
        job.setCapabilities(Job::Cancelable);
        job.setTimeout(10);
        job.start();
        job.waitForFinished();
        QCOMPARE(job.cancels, 1);
        QCOMPARE(job.error(), 1);
        QCOMPARE(job.errorString(), QStringLiteral("Canceled"));
        // The timer was stopped by the finish: no second cancel.
        QTest::qWait(30);
        QCOMPARE(job.cancels, 1);
    }

    void timeoutWithoutCapabilityKeepsWaiting()
    {
        TestJob job(TestJob::NeverFinish);
        job.setAutoDelete(false);
        job.setTimeout(5);
        QTimer::singleShot(60, &job, [&job] {
            job.setError(0);
            job.setErrorString(QString());
            QMetaObject::invokeMethod(&job, [&job] { emit job.finished(&job); });
        });
        QTest::ignoreMessage(QtDebugMsg,
                             "The current job cannot be canceled, missing \"Cancelable\" capability.");
        job.start();
        job.waitForFinished();
        QCOMPARE(job.cancels, 0);
        QCOMPARE(job.error(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_Job)
#include "tst_job.moc"
