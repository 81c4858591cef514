/*
 * Checks that a program restarts with its own command line and start directory, and only when the
 * last request made while a restarter object lives asks for it. The executable plays two parts:
 * main() runs the tests unless an environment variable names an output directory, in which case
 * the process acts as the program to be restarted. One test starts that helper and waits for the
 * record its second run leaves in the directory. Another stays in-process and compares the child
 * processes before and after a restarter is destroyed.
 */
#include "emulation.h"
#include "selfrestarter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char helperVariable[] = "TAVLO_RESTART_HELPER_DIR";

// First run: asks for a restart after moving elsewhere. Restarted run: writes
// down how it was started.
int restartHelper(int argc, char *argv[], const QString &outputDir)
{
    // The marker file tells the two runs apart, since both get the same arguments and environment.
    // Without it the helper would restart without end.
    const QDir output(outputDir);
    if (QFile::exists(output.filePath(QStringLiteral("first")))) {
        // QSaveFile puts the file in place only on commit(), so the test polling for it cannot
        // read a half-written record.
        QSaveFile record(output.filePath(QStringLiteral("second")));
        if (!record.open(QIODevice::WriteOnly))
            return 1;
        record.write(QDir::currentPath().toLocal8Bit() + '\n');
        for (int i = 0; i < argc; ++i)
            record.write(QByteArray(argv[i]) + '\n');
        return record.commit() ? 0 : 1;
    }

    QFile first(output.filePath(QStringLiteral("first")));
    if (!first.open(QIODevice::WriteOnly))
        return 1;
    // Must be built before the directory changes, while the start directory is still current. The
    // restart is launched when it is destroyed on return, after the flag is set.
    SelfRestarter restarter(argc, argv);
    if (!QDir::setCurrent(QDir::rootPath()))
        return 1;
    SelfRestarter::setRestartOnQuit(true);
    return 0;
}

// Takes the parent id from each stat file. The name in parentheses may itself hold blanks or
// parentheses, so fields are counted from the last one: "12 (a) b) S 7" leaves "S 7", and field 1
// is 7. A child that has ended stays listed until it is waited for, so a short-lived program is
// not missed.
QSet<pid_t> childrenOf(pid_t parent)
{
    QSet<pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == parent)
            children.insert(entry.toInt());
    }
    return children;
}

} // namespace

class tst_SelfRestarter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noLiveRestarter()
    {
        QVERIFY(!SelfRestarter::restartOnQuit());
        SelfRestarter::setRestartOnQuit(true);
        QVERIFY(!SelfRestarter::restartOnQuit());

        {
            char program[] = "/bin/true";
            char *argv[] = { program, nullptr };
            SelfRestarter restarter(1, argv);
            // The request made before this object existed must not carry over to it.
            QVERIFY(!SelfRestarter::restartOnQuit());
        }
        SelfRestarter::setRestartOnQuit(true);
        QVERIFY(!SelfRestarter::restartOnQuit());
    }

    void onlyTheFinalFlagCounts()
    {
        // Detached processes are double-forked; as subreaper the test becomes
        // their parent and sees each one that was started.
        const int subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
        if (subreaper != 0 && runsUnderEmulator())
            QSKIP("qemu's user-mode emulator refuses prctl(PR_SET_CHILD_SUBREAPER), without which the test "
                  "cannot see the detached processes");
        QCOMPARE(subreaper, 0);
        const pid_t self = getpid();
        char program[] = "/bin/true";
        char *argv[] = { program, nullptr };

        const QSet<pid_t> before = childrenOf(self);
        {
            SelfRestarter restarter(1, argv);
            SelfRestarter::setRestartOnQuit(true);
            SelfRestarter::setRestartOnQuit(false);
        }
        QCOMPARE(childrenOf(self) - before, QSet<pid_t>());

        {
            SelfRestarter restarter(1, argv);
            SelfRestarter::setRestartOnQuit(false);
            SelfRestarter::setRestartOnQuit(true);
            QVERIFY(SelfRestarter::restartOnQuit());
        }
        const QSet<pid_t> started = childrenOf(self) - before;
        QCOMPARE(started.size(), 1);
        QCOMPARE(waitpid(*started.cbegin(), nullptr, 0), *started.cbegin());
        // The attribute belongs to the whole process and would otherwise stay on for the tests
        // that follow.
        prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
    }

    void restartsWithSameCommandLine()
    {
        QTemporaryDir startDir;
        QTemporaryDir output;
        const QString relativeProgram = QDir(startDir.path()).relativeFilePath(
            QCoreApplication::applicationFilePath());
        QVERIFY(!QDir::isAbsolutePath(relativeProgram));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(helperVariable), output.path());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(startDir.path());
        process.start(relativeProgram, { QStringLiteral("a"), QStringLiteral("b c") });
        QVERIFY2(process.waitForFinished(15000), qPrintable(process.errorString()));
        QCOMPARE(process.exitCode(), 0);

        const QString record = output.filePath(QStringLiteral("second"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 15000);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each recorded line ends in a newline, so the split yields a last empty element, which
        // the expected list includes.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines, QList<QByteArray>({ startDir.path().toLocal8Bit(),
                                            relativeProgram.toLocal8Bit(), "a", "b c", "" }));
    }
};

int main(int argc, char *argv[])
{
    const QString helperDir = qEnvironmentVariable(helperVariable);
    if (!helperDir.isEmpty())
        return restartHelper(argc, argv, helperDir);
    QCoreApplication app(argc, argv);
    tst_SelfRestarter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_selfrestarter.moc"
