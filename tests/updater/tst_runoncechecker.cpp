#include "lockholder.h"
#include "runoncechecker.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The start-up check: the process list is asked only when the lock is taken.
bool anotherInstanceRuns(RunOnceChecker &checker)
{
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
            QVERIFY(!checker.isRunning(RunOnceChecker::LockFileHeld, QString()));
        }
        QVERIFY(!QFile::exists(path));
    }

    void noConditionAndProcessConditionLeaveLockAlone_data()
    {
        QTest::addColumn<RunOnceChecker::Conditions>("conditions");
        QTest::newRow("none") << RunOnceChecker::Conditions();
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
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QStringLiteral("^Cannot create lock file \"/proc/tavlo-test.lock\": ")));
        QVERIFY(checker.isRunning(RunOnceChecker::LockFileHeld, QString()));
    }

    void secondInstanceIsDetected()
    {
        const QString path = m_dir.filePath(QStringLiteral("instance.lock"));
        {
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
        QCOMPARE(readFile(path), QByteArray::number(holder.pid()));

        QVERIFY(holder.release());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!anotherInstanceRuns(checker));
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
        QTest::newRow("other path") << QStringLiteral("/usr/bin/maintenance.tool") << false;
    }

    void processName()
    {
        QFETCH(QString, name);
        QFETCH(bool, equal);
        const LumoUpdater::ProcessInfo process{ 1, QStringLiteral("/opt/sdk/maintenance.tool") };
        QCOMPARE(ProcessnameEquals(name)(process), equal);
    }
};

int main(int argc, char *argv[])
{
    const int helperResult = lockHolderMain(argc, argv);
    if (helperResult >= 0)
        return helperResult;
    QCoreApplication app(argc, argv);
    tst_RunOnceChecker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runoncechecker.moc"
