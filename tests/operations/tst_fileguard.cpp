/*
 * Checks that a path can be held by one owner at a time, first through tryLock() and release()
 * directly, then through FileGuardLocker, which waits for the path and gives it back at the end of
 * its scope. The threaded tests share one guard and report through atomics, since the test thread
 * reads the results.
 */
#include "fileguard.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;

class tst_FileGuard : public QObject
{
    Q_OBJECT

private slots:
    void tryLockAndRelease()
    {
        FileGuard guard;
        QVERIFY(guard.tryLock(QStringLiteral("/t/a")));
        QVERIFY(!guard.tryLock(QStringLiteral("/t/a")));
        // Exact comparison: another spelling is another path.
        QVERIFY(guard.tryLock(QStringLiteral("/t/A")));
        guard.release(QStringLiteral("/t/a"));
        QVERIFY(guard.tryLock(QStringLiteral("/t/a")));

        // A null path is refused, and releasing a path that nobody holds changes nothing: both
        // paths locked above are still held afterwards.
        QVERIFY(!guard.tryLock(QString()));
        guard.release(QStringLiteral("/never/locked"));
        QVERIFY(!guard.tryLock(QStringLiteral("/t/a")));
        QVERIFY(!guard.tryLock(QStringLiteral("/t/A")));
    }

    void globalObjectIsShared()
    {
        FileGuard *guard = FileGuard::globalObject();
        QVERIFY(guard);
        QCOMPARE(FileGuard::globalObject(), guard);
        const QString path = QStringLiteral("/t/global");
        {
            const FileGuardLocker locker(path, guard);
            QVERIFY(locker.isLocked());
            QVERIFY(!guard->tryLock(path));
        }
        QVERIFY(guard->tryLock(path));
        guard->release(path);
    }

    void lockerWaitsForRelease()
    {
        FileGuard guard;
        const QString path = QStringLiteral("/t/busy");
        QVERIFY(guard.tryLock(path));

        QAtomicInt obtained;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            const FileGuardLocker locker(path, &guard);
            obtained.storeRelease(locker.isLocked() ? 1 : -1);
        }));
        thread->start();
        // The pause gives the thread time to reach the locker. A value still at 0 means that the
        // constructor has not returned, as it would otherwise have stored 1 or -1.
        QTest::qWait(250);
        QCOMPARE(obtained.loadAcquire(), 0);
        QVERIFY(!thread->isFinished());

        guard.release(path);
        QVERIFY(thread->wait(10000));
        QCOMPARE(obtained.loadAcquire(), 1);
        // The locker released the path when it went out of scope.
        QVERIFY(guard.tryLock(path));
    }

    void lockersExcludeEachOther()
    {
        FileGuard guard;
        const QString path = QStringLiteral("/t/shared");
        QAtomicInt inside;
        QAtomicInt overlaps;
        QAtomicInt done;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back(QThread::create([&] {
                for (int round = 0; round < 5; ++round) {
                    const FileGuardLocker locker(path, &guard);
                    // fetchAndAddOrdered() returns the value from before the addition, so anything
                    // but 0 means that another thread is between its locker and the deref() below.
                    if (inside.fetchAndAddOrdered(1) != 0)
                        overlaps.ref();
                    QThread::msleep(2);
                    inside.deref();
                    done.ref();
                }
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(20000));
        // Four threads of five rounds each make 20 passes.
        QCOMPARE(done.loadRelaxed(), 20);
        QCOMPARE(overlaps.loadRelaxed(), 0);
    }

    void emptyPathLockerDoesNotWait()
    {
        FileGuard guard;
        // Nobody would ever release an empty path, so a locker that waited for it would hang the
        // test here.
        const FileGuardLocker locker(QString(), &guard);
        QVERIFY(!locker.isLocked());
    }
};

QTEST_GUILESS_MAIN(tst_FileGuard)

#include "tst_fileguard.moc"
