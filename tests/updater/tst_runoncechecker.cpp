/*
 * Tests how RunOnceChecker decides whether another instance is running, how it sweeps up leftover
 * lock files, and how ProcessnameEquals matches a process. Asking for LockFileHeld is more than a
 * query: when the lock is free, the checker takes it and keeps it until it is destroyed. The tests
 * therefore control checker lifetimes with inner scopes, and use LockHolder where the lock has to
 * belong to another process.
 */
#include "emulation.h"
#include "lockholder.h"
#include "runoncechecker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The start-up check: the process list is asked only when the lock is taken.
bool anotherInstanceRuns(RunOnceChecker &checker)
{
    // When the first call returns false, this checker has just taken the lock or already had it,
    // and the second call is skipped. A true result thus needs both a refused lock and a process
    // with this program's path.
    return checker.isRunning(RunOnceChecker::LockFileHeld, QString())
        && checker.isRunning(RunOnceChecker::SameNameProcess, QCoreApplication::applicationFilePath());
}

} // namespace

class tst_RunOnceChecker : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void freshLockIsTakenAndReleased()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh.lock"));
        {
            RunOnceChecker checker(path);
            QVERIFY(!checker.isRunning(RunOnceChecker::LockFileHeld, QString()));
            QCOMPARE(readFile(path), QByteArray::number(QCoreApplication::applicationPid()));
            // The checker's own lock does not count as another instance, so asking twice gives the
            // same answer.
            QVERIFY(!checker.isRunning(RunOnceChecker::LockFileHeld, QString()));
        }
        // Leaving the scope destroyed the checker, which deletes its file, whereas a LockFile that
        // is merely destroyed leaves it in place.
        QVERIFY(!QFile::exists(path));
    }

    void noConditionAndProcessConditionLeaveLockAlone_data()
    {
        QTest::addColumn<RunOnceChecker::Conditions>("conditions");
        QTest::newRow("none") << RunOnceChecker::Conditions();
        // The combined value contains LockFileHeld but does not act like it: the answer is false
        // and no lock file appears. Callers wanting both checks make two calls, as
        // anotherInstanceRuns() does.
        QTest::newRow("both") << (RunOnceChecker::LockFileHeld | RunOnceChecker::SameNameProcess);
    }

    void noConditionAndProcessConditionLeaveLockAlone()
    {
        QFETCH(RunOnceChecker::Conditions, conditions);
        const QString path = m_dir.filePath(QStringLiteral("untouched.lock"));
        RunOnceChecker checker(path);
        QVERIFY(!checker.isRunning(conditions, QCoreApplication::applicationFilePath()));
        QVERIFY(!QFile::exists(path));
    }

    void unusableLockCountsAsRunning()
    {
        const QString path = QStringLiteral("/proc/tavlo-test.lock");
        RunOnceChecker checker(path);
        // The expected warning has to be registered before the call that prints it, and the test
        // also fails if it never comes. The pattern stops after the path, so the system's reason
        // may vary.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QStringLiteral("^Cannot create lock file \"/proc/tavlo-test.lock\": ")));
        // A lock that cannot even be created is answered with true, the same as one held
        // elsewhere, so the caller does not go on without a lock.
        QVERIFY(checker.isRunning(RunOnceChecker::LockFileHeld, QString()));
    }

    void secondInstanceIsDetected()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        const QString path = m_dir.filePath(QStringLiteral("instance.lock"));
        {
            // The inner scope matters: this checker takes the lock, and the holder could not get
            // the same path until it is destroyed.
            RunOnceChecker alone(path);
            QVERIFY(!anotherInstanceRuns(alone));
        }
        LockHolder holder;
        QVERIFY(holder.start(LockHolderMode::runOnceChecker, path));
        RunOnceChecker checker(path);
        // A lock held elsewhere is a hint for the caller, not a warning of its own.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^Cannot obtain the lock for")));
        QVERIFY(anotherInstanceRuns(checker));
        QVERIFY(checker.isRunning(RunOnceChecker::SameNameProcess, QCoreApplication::applicationFilePath()));
        // The holder's pid is still in the file, so the refused attempt did not overwrite it.
        QCOMPARE(readFile(path), QByteArray::number(holder.pid()));

        QVERIFY(holder.release());
        QVERIFY(!QFile::exists(path));
        // The same checker now gets the lock it was refused before, so the first condition is
        // already false and the process list is not consulted.
        QVERIFY(!anotherInstanceRuns(checker));
    }

    // What a killed run leaves goes at the next start, of whichever
    // program's name; what is held, or is not such a lock, stays.
    void staleLocksAreRemoved()
    {
        TAVLO_SKIP_UNDER_EMULATOR(TAVLO_EMULATED_EXE_REASON);
        // The sweep gets a directory of its own, so lock files from other tests cannot show up in
        // the result.
        const QTemporaryDir dir(m_dir.filePath(QStringLiteral("sweep-XXXXXX")));
        // Writes a file that no process has locked, as a killed run would leave it. A short write
        // also counts as failure.
        const auto make = [&dir](const QString &name) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write("4711") == 4;
        };
        const QString stale = RunOnceChecker::lockFileName(QStringLiteral("sample-installer"));
        QCOMPARE(stale, QStringLiteral("sample-installer1234865.lock"));
        QVERIFY(make(stale));
        // The leading dot and the space check that hidden files are listed too and that the
        // program name may hold more than plain letters.
        QVERIFY(make(QStringLiteral(".hidden tool1234865.lock")));
        const QString held = dir.filePath(RunOnceChecker::lockFileName(QStringLiteral("maintenancetool")));
        LockHolder holder;
        QVERIFY(holder.start(LockHolderMode::runOnceChecker, held));
        // Near misses for the name pattern: nothing before the number, no number at all, and extra
        // text after ".lock".
        const QStringList kept { QStringLiteral("1234865.lock"), QStringLiteral("notes.lock"),
                                 QStringLiteral("sample-installer1234865.lock.bak") };
        for (const QString &name : kept)
            QVERIFY(make(name));
        // The folder and the link below have matching names but are not regular files, so the
        // sweep must pass over them and must not touch the link's target.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder1234865.lock"))));
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(make(QStringLiteral("target")));
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("link1234865.lock"))));
        const QString foreign = dir.filePath(QStringLiteral("other1234865.lock"));
        QVERIFY(make(QStringLiteral("other1234865.lock")));
        const bool chowned = ::getuid() == 0 && ::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0;

        QStringList removed = RunOnceChecker::removeStaleLocks(dir.path());
        // Sorting makes the comparison independent of the order in which the directory is read;
        // "." sorts before "s", so the hidden file comes first.
        removed.sort();
        QCOMPARE(removed, (QStringList { dir.filePath(QStringLiteral(".hidden tool1234865.lock")),
                                         dir.filePath(stale) }));
        QCOMPARE(readFile(held), QByteArray::number(holder.pid()));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder1234865.lock"))).isDir());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("link1234865.lock"))).isSymLink());
        QVERIFY(QFile::exists(target));
        QVERIFY(holder.release());
        // The held file goes when its owner releases it, not through the sweep.
        QVERIFY(!QFile::exists(held));
        if (!chowned)
            QSKIP("a lock file of another user needs root to be made");
        QVERIFY(QFile::exists(foreign));
    }

    void processName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("equal");
        QTest::newRow("full path") << QStringLiteral("/opt/sdk/maintenance.tool") << true;
        QTest::newRow("file name") << QStringLiteral("maintenance.tool") << true;
        QTest::newRow("base name") << QStringLiteral("maintenance") << true;
        QTest::newRow("letter case") << QStringLiteral("Maintenance") << false;
        QTest::newRow("part of name") << QStringLiteral("maint") << false;
        // A name given with a directory has to match the whole path. The file name alone would be
        // equal here, yet the result is false.
        QTest::newRow("other path") << QStringLiteral("/usr/bin/maintenance.tool") << false;
    }

    void processName()
    {
        QFETCH(QString, name);
        QFETCH(bool, equal);
        const LumoUpdater::ProcessInfo process{ 1, QStringLiteral("/opt/sdk/maintenance.tool") };
        // The predicate is called directly on a made-up entry, so the result does not depend on
        // which processes are running.
        QCOMPARE(ProcessnameEquals(name)(process), equal);
    }
};

int main(int argc, char *argv[])
{
    // This has to come before the tests: secondInstanceIsDetected() expects the holder process to
    // be found under this program's own path.
    const int helperResult = lockHolderMain(argc, argv);
    if (helperResult >= 0)
        return helperResult;
    QCoreApplication app(argc, argv);
    tst_RunOnceChecker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runoncechecker.moc"
