#include "concurrentoperationrunner.h"
#include "errors.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <memory>
#include <stdexcept>

using namespace Tavlo;
using LumoUpdater::UpdateOperation;

namespace {

// A step that records which of its members ran and returns or throws as told.
class FakeOperation : public UpdateOperation
{
public:
    enum Outcome { Succeed, Fail, ThrowError, ThrowOther };

    explicit FakeOperation(Outcome outcome = Succeed)
        : UpdateOperation(nullptr)
        , m_outcome(outcome)
    {
        setName(QLatin1String("Fake"));
    }

    void backup() override { step(UpdateOperation::Backup); }
    bool performOperation() override { return step(UpdateOperation::Perform); }
    bool undoOperation() override { return step(UpdateOperation::Undo); }
    bool testOperation() override { return true; }

    QList<int> steps() const { QMutexLocker locker(&m_mutex); return m_steps; }

    // Each step waits for one release of this gate when it is set.
    QSemaphore *gate = nullptr;
    QAtomicInt *running = nullptr;
    QAtomicInt *mostRunning = nullptr;

private:
    bool step(int type)
    {
        {
            QMutexLocker locker(&m_mutex);
            m_steps.append(type);
        }
        if (running) {
            const int now = running->fetchAndAddOrdered(1) + 1;
            int most = mostRunning->loadAcquire();
            while (now > most && !mostRunning->testAndSetOrdered(most, now))
                most = mostRunning->loadAcquire();
            QThread::msleep(20);
            running->fetchAndAddOrdered(-1);
        }
        if (gate)
            gate->acquire();
        switch (m_outcome) {
        case ThrowError:
            throw Tavlo::Error(QLatin1String("boom"));
        case ThrowOther:
            throw std::runtime_error("other");
        case Fail:
            return false;
        case Succeed:
            break;
        }
        return true;
    }

    Outcome m_outcome;
    mutable QMutex m_mutex;
    QList<int> m_steps;
};

using Operations = ConcurrentOperationRunner::Operations;

// The log lines of one scope.
class LogCapture
{
public:
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { QMutexLocker locker(&s_mutex); return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker locker(&s_mutex);
        s_lines.append(message);
    }
    QtMessageHandler m_previous;
    static QMutex s_mutex;
    static QStringList s_lines;
};
QMutex LogCapture::s_mutex;
QStringList LogCapture::s_lines;

struct Fixture
{
    explicit Fixture(const QList<FakeOperation::Outcome> &outcomes)
    {
        for (FakeOperation::Outcome outcome : outcomes) {
            owned.emplace_back(new FakeOperation(outcome));
            operations.append(owned.back().get());
        }
    }
    FakeOperation *at(int i) const { return owned.at(size_t(i)).get(); }

    std::vector<std::unique_ptr<FakeOperation>> owned;
    Operations operations;
};

} // namespace

class tst_ConcurrentOperationRunner : public QObject
{
    Q_OBJECT

private slots:
    void emptyList()
    {
        Operations operations;
        ConcurrentOperationRunner runner(&operations, UpdateOperation::Perform);
        QSignalSpy progress(&runner, &ConcurrentOperationRunner::progressChanged);
        QSignalSpy finished(&runner, &ConcurrentOperationRunner::finished);
        QVERIFY(runner.run().isEmpty());
        QCOMPARE(progress.count(), 0);
        QCOMPARE(finished.count(), 0);

        // No list at all is the same.
        ConcurrentOperationRunner bare;
        QVERIFY(bare.run().isEmpty());
    }

    void steps_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("called");
        QTest::addColumn<QList<bool>>("expected");
        QTest::addColumn<QString>("trace");

        QTest::newRow("backup") << int(UpdateOperation::Backup) << true
                                << QList<bool> { true, true, true } << "backup  concurrent operation: Fake";
        QTest::newRow("perform") << int(UpdateOperation::Perform) << true
                                 << QList<bool> { true, false, true } << "perform  concurrent operation: Fake";
        QTest::newRow("undo") << int(UpdateOperation::Undo) << true
                              << QList<bool> { true, false, true } << "undo  concurrent operation: Fake";
        QTest::newRow("unknown kind") << 3 << false << QList<bool> { false, false, false } << QString();
    }

    void steps()
    {
        QFETCH(int, type);
        QFETCH(bool, called);
        QFETCH(QList<bool>, expected);
        QFETCH(QString, trace);

        Fixture f({ FakeOperation::Succeed, FakeOperation::Fail, FakeOperation::Succeed });
        ConcurrentOperationRunner runner(&f.operations, UpdateOperation::OperationType(type));
        LogCapture log;
        // operationStarted comes from the pool's threads, and a signal spy
        // records without a lock: count it atomically instead.
        QAtomicInt started;
        connect(&runner, &ConcurrentOperationRunner::operationStarted, &runner,
                [&started] { started.fetchAndAddRelaxed(1); }, Qt::DirectConnection);
        QSignalSpy progress(&runner, &ConcurrentOperationRunner::progressChanged);
        QSignalSpy finished(&runner, &ConcurrentOperationRunner::finished);

        const QHash<UpdateOperation *, bool> results = runner.run();
        QCOMPARE(results.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(results.value(f.at(i)), expected.at(i));
            QCOMPARE(f.at(i)->steps(), called ? QList<int> { type } : QList<int>());
        }
        QCOMPARE(started.loadAcquire(), 3);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(progress.at(i), (QVariantList { i + 1, 3 }));
        // Each started step is traced once from the runner's thread.
        QCOMPARE(log.lines().count(trace), trace.isEmpty() ? 0 : 3);
        QCOMPARE(log.lines().count(QStringLiteral("Started")), trace.isEmpty() ? 0 : 3);
    }

    void exceptions_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");

        QTest::newRow("framework error") << int(FakeOperation::ThrowError)
                                         << QStringLiteral("Caught exception: \"boom\"");
        QTest::newRow("other exception") << int(FakeOperation::ThrowOther)
            << QStringLiteral("Caught unhandled exception in: "
                              "void Tavlo::ConcurrentOperationRunner::onOperationfinished()");
    }

    void exceptions()
    {
        QFETCH(int, outcome);
        QFETCH(QString, message);

        Fixture f({ FakeOperation::Succeed, FakeOperation::Outcome(outcome) });
        ConcurrentOperationRunner runner(&f.operations, UpdateOperation::Perform);
        QSignalSpy progress(&runner, &ConcurrentOperationRunner::progressChanged);
        QTest::ignoreMessage(QtCriticalMsg, message.toUtf8().constData());

        const QHash<UpdateOperation *, bool> results = runner.run();
        QCOMPARE(results.value(f.at(0)), true);
        QCOMPARE(results.value(f.at(1), true), false);
        // A thrown step still counts as completed.
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.last(), (QVariantList { 2, 2 }));
    }

    void cancelSkipsUnstartedSteps()
    {
        Fixture f({ FakeOperation::Succeed, FakeOperation::Succeed, FakeOperation::Succeed });
        QSemaphore gate;
        for (int i = 0; i < 3; ++i)
            f.at(i)->gate = &gate;

        ConcurrentOperationRunner runner(&f.operations, UpdateOperation::Perform);
        runner.setMaxThreadCount(1);
        QSignalSpy progress(&runner, &ConcurrentOperationRunner::progressChanged);
        // The first step is running when the cancel comes; it is let go after.
        connect(&runner, &ConcurrentOperationRunner::operationStarted, &runner, [&] {
            runner.cancel();
            gate.release(3);
        }, Qt::QueuedConnection);

        const QHash<UpdateOperation *, bool> results = runner.run();
        QCOMPARE(results.size(), 3);
        int ran = 0;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(results.value(f.at(i), true), false);
            ran += f.at(i)->steps().size();
        }
        QCOMPARE(ran, 1);
        QCOMPARE(progress.count(), 0);
    }

    void threadCount()
    {
        Fixture f(QList<FakeOperation::Outcome>(6, FakeOperation::Succeed));
        QAtomicInt running;
        QAtomicInt mostRunning;
        for (int i = 0; i < 6; ++i) {
            f.at(i)->running = &running;
            f.at(i)->mostRunning = &mostRunning;
        }
        ConcurrentOperationRunner runner(&f.operations, UpdateOperation::Perform);
        runner.setMaxThreadCount(0);
        QCOMPARE(runner.maxThreadCount(), QThread::idealThreadCount());
        runner.setMaxThreadCount(2);
        QCOMPARE(runner.maxThreadCount(), 2);

        const QHash<UpdateOperation *, bool> results = runner.run();
        QCOMPARE(results.size(), 6);
        QVERIFY(mostRunning.loadAcquire() >= 1);
        QVERIFY2(mostRunning.loadAcquire() <= 2, qPrintable(QString::number(mostRunning.loadAcquire())));
    }

    // A pass fed while it runs: each operation with its own step, at most
    // the thread count at once, each end told once with its result; after a
    // cancel nothing more is taken.
    void enqueuedSteps()
    {
        Fixture f({ FakeOperation::Succeed, FakeOperation::Fail, FakeOperation::Succeed,
                    FakeOperation::Succeed });
        QAtomicInt running;
        QAtomicInt mostRunning;
        for (int i = 0; i < 4; ++i) {
            f.at(i)->running = &running;
            f.at(i)->mostRunning = &mostRunning;
        }
        ConcurrentOperationRunner runner;
        runner.setMaxThreadCount(2);
        QHash<UpdateOperation *, bool> ended;
        connect(&runner, &ConcurrentOperationRunner::operationFinished, &runner,
                [&](UpdateOperation *operation, bool result) {
                    QVERIFY(!ended.contains(operation));
                    ended.insert(operation, result);
                });
        QVERIFY(runner.enqueue(f.at(0), UpdateOperation::Backup));
        QVERIFY(runner.enqueue(f.at(1), UpdateOperation::Perform));
        QVERIFY(runner.enqueue(f.at(2), UpdateOperation::Perform));
        // One step at a time per operation.
        QVERIFY(!runner.enqueue(f.at(2), UpdateOperation::Undo));
        QVERIFY(!runner.enqueue(nullptr, UpdateOperation::Perform));
        QTRY_COMPARE_WITH_TIMEOUT(runner.pendingCount(), 0, 30000);
        QCOMPARE(ended, (QHash<UpdateOperation *, bool> {
            { f.at(0), true }, { f.at(1), false }, { f.at(2), true } }));
        QCOMPARE(f.at(0)->steps(), QList<int> { UpdateOperation::Backup });
        QCOMPARE(f.at(1)->steps(), QList<int> { UpdateOperation::Perform });
        QVERIFY2(mostRunning.loadAcquire() <= 2, qPrintable(QString::number(mostRunning.loadAcquire())));

        runner.cancel();
        QVERIFY(!runner.enqueue(f.at(3), UpdateOperation::Perform));
        QVERIFY(f.at(3)->steps().isEmpty());
    }

    void consecutiveRuns()
    {
        Fixture f({ FakeOperation::Fail, FakeOperation::Succeed });
        f.operations.append(f.at(1)); // listed twice: stepped once
        ConcurrentOperationRunner runner(&f.operations, UpdateOperation::Backup);
        QCOMPARE(runner.run(), (QHash<UpdateOperation *, bool> { { f.at(0), true }, { f.at(1), true } }));

        runner.setType(UpdateOperation::Perform);
        QSignalSpy progress(&runner, &ConcurrentOperationRunner::progressChanged);
        QCOMPARE(runner.run(), (QHash<UpdateOperation *, bool> { { f.at(0), false }, { f.at(1), true } }));
        QCOMPARE(f.at(0)->steps(), (QList<int> { UpdateOperation::Backup, UpdateOperation::Perform }));
        QCOMPARE(f.at(1)->steps(), (QList<int> { UpdateOperation::Backup, UpdateOperation::Perform }));
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.first().first().toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_ConcurrentOperationRunner)

#include "tst_concurrentoperationrunner.moc"
