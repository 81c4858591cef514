// The process wrapper while the elevated-rights client is inactive: it must
// act exactly as a QProcess on real child programs.
#include "qprocesswrapper.h"
#include "qprocesswrapper_p.h"
#include "remoteclient.h"

#include "fakeremoteserver.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using Tavlo::QProcessWrapper;

namespace {

const QString Helper = QStringLiteral(TAVLO_PROCESS_HELPER);

// Records the ten signals of a process-like object by name and arguments.
template<typename Process>
QStringList *recordSignals(Process *process, QObject *context)
{
    // The list belongs to the context object and is deleted with it, so callers must copy what
    // they need while the context is alive.
    auto *log = new QStringList;
    QObject::connect(context, &QObject::destroyed, [log]() { delete log; });
    // Captures the pointer, not the list, so the copies of this function held by the connections
    // below all append to the same log, in the order the signals arrive.
    const auto add = [log](const QString &entry) { log->append(entry); };
    QObject::connect(process, &Process::bytesWritten, context,
                     [add](qint64 count) { add(QStringLiteral("bytesWritten %1").arg(count)); });
    QObject::connect(process, &Process::aboutToClose, context, [add]() { add(QStringLiteral("aboutToClose")); });
    QObject::connect(process, &Process::readChannelFinished, context,
                     [add]() { add(QStringLiteral("readChannelFinished")); });
    QObject::connect(process, &Process::errorOccurred, context,
                     [add](QProcess::ProcessError error) { add(QStringLiteral("errorOccurred %1").arg(error)); });
    QObject::connect(process, &Process::readyReadStandardOutput, context,
                     [add]() { add(QStringLiteral("readyReadStandardOutput")); });
    QObject::connect(process, &Process::readyReadStandardError, context,
                     [add]() { add(QStringLiteral("readyReadStandardError")); });
    QObject::connect(process, &Process::finished, context, [add](int code, QProcess::ExitStatus status) {
        add(QStringLiteral("finished %1 %2").arg(code).arg(status));
    });
    QObject::connect(process, &Process::readyRead, context, [add]() { add(QStringLiteral("readyRead")); });
    QObject::connect(process, &Process::started, context, [add]() { add(QStringLiteral("started")); });
    QObject::connect(process, &Process::stateChanged, context,
                     [add](QProcess::ProcessState state) { add(QStringLiteral("stateChanged %1").arg(state)); });
    return log;
}

// What can be seen of a run from outside, in plain values, so that the runs of two different
// classes can be compared field by field.
struct Run
{
    QStringList signalLog;
    QByteArray output;
    QByteArray error;
    int exitCode = -1;
    int exitStatus = -1;
};

// Takes the class as a parameter so that both go through the same calls in the same order; a
// difference in the results then comes from the class alone.
template<typename Process>
Run runWith(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    Process process;
    // Declared after the process and so destroyed before it. That cuts the connections first, and
    // signals sent while the process is being destroyed cannot reach the deleted log.
    QObject context;
    QStringList *log = recordSignals(&process, &context);
    QSignalSpy finished(&process, &Process::finished);
    QSignalSpy failed(&process, &Process::errorOccurred);
    process.start(program, arguments, input.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    if (!input.isEmpty()) {
        // Written once the program runs: before that, when the bytes leave
        // would depend on timing for either class.
        process.waitForStarted(20000);
        process.write(input);
        // The "cat" step reads until its input ends. Without this call it would keep waiting, and
        // the run would last until the timeout below.
        process.closeWriteChannel();
    }
    // A run that never ends shows in the compared results.
    static_cast<void>(QTest::qWaitFor([&]() { return !finished.isEmpty() || !failed.isEmpty(); }, 20000));
    Run run;
    run.output = process.readAllStandardOutput();
    run.error = process.readAllStandardError();
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    // Copies the entries, as the list itself is deleted with the context when this function
    // returns.
    run.signalLog = *log;
    return run;
}

} // namespace

// Most tests drive a real helper program whose arguments are steps carried out in turn, such as
// print, stderr, env, sleep or exit. Some compare the wrapper with QProcess directly, others check
// results that are known from the steps.
class tst_QProcessWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stops the run early if the helper was not built or the client is active, since later
    // failures would then say nothing about the wrapper itself.
    void initTestCase()
    {
        QVERIFY(QFileInfo(Helper).isExecutable());
        QVERIFY(!Tavlo::RemoteClient::instance().isActive());
    }

    // The values are compared as integers because the enumerations are separate types. As long as
    // the numbers agree, a cast from one to the other keeps its meaning.
    void enumeratorValues()
    {
        QCOMPARE(int(QProcessWrapper::StandardOutput), int(QProcess::StandardOutput));
        QCOMPARE(int(QProcessWrapper::StandardError), int(QProcess::StandardError));
        QCOMPARE(int(QProcessWrapper::SeparateChannels), 0);
        QCOMPARE(int(QProcessWrapper::MergedChannels), 1);
        QCOMPARE(int(QProcessWrapper::ForwardedChannels), 2);
        QCOMPARE(int(QProcessWrapper::ForwardedOutputChannel), 3);
        QCOMPARE(int(QProcessWrapper::ForwardedErrorChannel), 4);
        QCOMPARE(int(QProcessWrapper::ForwardedErrorChannel), int(QProcess::ForwardedErrorChannel));
    }

    void sameSignalsAsQProcess_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("output and exit code")
            << Helper << QStringList { "print", "hi\n", "exit", "3" } << QByteArray();
        QTest::newRow("error output only")
            << Helper << QStringList { "stderr", "oops" } << QByteArray();
        // The only row with input, so the only one that opens the process for writing and can log
        // bytesWritten.
        QTest::newRow("input echoed") << Helper << QStringList { "cat" } << QByteArray("ping\n");
        QTest::newRow("crash") << Helper << QStringList { "abort" } << QByteArray();
        // Covers the path on which no program comes to run: the wrapper must report the failed
        // start with the same signals as QProcess.
        QTest::newRow("missing program")
            << QStringLiteral("/nonexistent/tavlo-program") << QStringList() << QByteArray();
    }
    void sameSignalsAsQProcess()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);

        // A real QProcess supplies the expected log on the same machine, so no order of signals is
        // written down here that could differ between platforms or Qt versions.
        const Run expected = runWith<QProcess>(program, arguments, input);
        const Run actual = runWith<QProcessWrapper>(program, arguments, input);
        QCOMPARE(actual.signalLog, expected.signalLog);
        QCOMPARE(actual.output, expected.output);
        QCOMPARE(actual.error, expected.error);
        QCOMPARE(actual.exitCode, expected.exitCode);
        QCOMPARE(actual.exitStatus, expected.exitStatus);
        // Two empty logs would also compare equal, so this makes sure that something was recorded
        // at all.
        QVERIFY(!actual.signalLog.isEmpty());
    }

    void settingsReachTheProgram()
    {
        QTemporaryDir dir;
        QProcessWrapper process;
        process.setWorkingDirectory(dir.path());
        QCOMPARE(process.workingDirectory(), dir.path());
        const QStringList environment { QStringLiteral("TAVLO_WRAPPER=seen") };
        // setEnvironment replaces the whole environment, so this variable is all that the program
        // is given.
        process.setEnvironment(environment);
        QCOMPARE(process.environment(), environment);
        process.setProcessChannelMode(QProcessWrapper::MergedChannels);
        QCOMPARE(process.processChannelMode(), QProcessWrapper::MergedChannels);

        // The steps print the folder, a colon, the variable's value and, on the error channel,
        // ":err". Since the channels are merged, readAll() returns all of it in the order written:
        // the folder followed by ":seen:err".
        process.start(Helper, { "cwd", "print", ":", "env", "TAVLO_WRAPPER", "stderr", ":err" },
                      QIODevice::ReadOnly);
        QVERIFY(process.waitForStarted(20000));
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(process.readAll(), (dir.path() + QStringLiteral(":seen:err")).toLocal8Bit());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    }

    void readChannel()
    {
        QProcessWrapper process;
        // Chosen before the start, and it must still hold afterwards: readAll() then returns the
        // error output, while the standard output stays buffered until it is asked for by name.
        process.setReadChannel(QProcessWrapper::StandardError);
        QCOMPARE(process.readChannel(), QProcessWrapper::StandardError);
        process.start(Helper, { "print", "out", "stderr", "err" }, QIODevice::ReadOnly);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.readAll(), QByteArray("err"));
        QCOMPARE(process.readAllStandardOutput(), QByteArray("out"));
    }

    void startWithoutArguments()
    {
        // The helper without steps ends with 0.
        QProcessWrapper process;
        process.start(Helper, QIODevice::ReadOnly);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);

        // Starts the same object again after a finished run, which shows that an earlier success
        // does not hide the later failure.
        process.start(QStringLiteral("/nonexistent/tavlo-program"), QIODevice::ReadOnly);
        QVERIFY(!process.waitForStarted(20000));
        QVERIFY(!process.errorString().isEmpty());
        // After the failed start there is no program to take input, so write() must report an
        // error and not accept the byte.
        QCOMPARE(process.write("x"), qint64(-1));
    }

    void cancelTerminatesRunningProgram()
    {
        QProcessWrapper process;
        process.start(Helper, { "sleep", "20000" }, QIODevice::ReadOnly);
        QVERIFY(process.waitForStarted(20000));
        process.cancel();
        // Checked with no waiting in between: for a program that obeys termination, cancel()
        // returns only after it has ended. Being ended by a signal counts as CrashExit, although
        // nothing went wrong in the program.
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }

    void cancelKillsProgramThatIgnoresTermination()
    {
        // Terminate is ignored; kill ends it after the (shortened) wait.
        QProcessWrapper process;
        // Pins the default wait before it is shortened, as the rest of the test would pass with
        // any default.
        QCOMPARE(process.cancelWaitMs(), 10000);
        const int wait = 1000;
        process.setCancelWaitMs(wait);
        QSignalSpy ready(&process, &QProcessWrapper::readyRead);
        // The order of the steps matters: "ready" is printed after termination is ignored, so once
        // it arrives, cancel() cannot hit the program too early and end it by the first request.
        process.start(Helper, { "ignore-term", "print", "ready", "sleep", "30000" },
                      QIODevice::ReadOnly);
        QVERIFY(ready.wait(20000));
        QElapsedTimer timer;
        timer.start();
        process.cancel();
        const qint64 elapsed = timer.elapsed();
        // The state may change only a little after cancel() has sent the kill, so it is polled for
        // up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 5000);
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // At least 900 of the 1000 ms must have passed, which shows that the program was given its
        // time before the kill. The tenth allows for coarse timers, and a failure prints the
        // measured time.
        QVERIFY2(elapsed >= wait * 9 / 10, qPrintable(QString::number(elapsed)));
    }

    void cancelWithoutProgram()
    {
        QProcessWrapper process;
        QSignalSpy errors(&process, &QProcessWrapper::errorOccurred);
        // With nothing running, cancel() has to be a quiet no-op: no error signal and no change of
        // state.
        process.cancel();
        QCOMPARE(process.state(), QProcess::NotRunning);
        QVERIFY(errors.isEmpty());
    }

    void startDetached()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("report.sh"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Reports the process id, the number of arguments and the working folder. The line is
            // written under another name and then renamed, so once the .out file exists it is
            // complete.
            file.write("#!/bin/sh\necho \"$$ $# $(pwd)\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        }
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QString previous = QDir::currentPath();
        // This form of startDetached takes no folder, so the program inherits the current one. It
        // is put back before the result is checked, so a failed start does not leave later tests
        // in the temporary folder.
        QVERIFY(QDir::setCurrent(dir.path()));
        const bool started = QProcessWrapper::startDetached(script);
        QDir::setCurrent(previous);
        QVERIFY(started);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".out")), 20000);
        QFile report(script + QStringLiteral(".out"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = report.readAll().trimmed().split(' ');
        // value() gives an empty entry when a field is missing, so a short report fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(fields.value(1), QByteArray("0"));
        // The temporary folder may be reached through a symbolic link, so the path is compared in
        // its resolved form.
        QCOMPARE(QString::fromLocal8Bit(fields.value(2)), QDir(dir.path()).canonicalPath());
        report.close();
        // The second start uses the same script and so the same report name. An old report left in
        // place would end the next wait at once, with the wrong contents.
        QVERIFY(report.remove());

        QTemporaryDir other;
        qint64 pid = 0;
        QVERIFY(QProcessWrapper::startDetached(script, { "a", "b" }, other.path(), &pid));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".out")), 20000);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> second = report.readAll().trimmed().split(' ');
        // The shell's own process id must equal the one handed back, so the caller gets the id of
        // the program itself and not of a helper process in between.
        QCOMPARE(second.value(0).toLongLong(), pid);
        QCOMPARE(second.value(1), QByteArray("2"));
        QCOMPARE(QString::fromLocal8Bit(second.value(2)), QDir(other.path()).canonicalPath());

        pid = 0;
        QVERIFY(!QProcessWrapper::startDetached(QStringLiteral("/nonexistent/tavlo-program"),
                                                QStringList(), other.path(), &pid));
        QVERIFY(!QProcessWrapper::startDetached2(QStringLiteral("/nonexistent/tavlo-program")));
    }

    void pollSendsNothingWhileInactive()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("srv"));
        FakeRemoteServer server(socket, QStringLiteral("key"));
        QVERIFY(server.isListening());
        // Gives the client a real address to connect to, so that an unwanted connection would be
        // noticed by the server. init() alone must not make the client active.
        Tavlo::RemoteClient::instance().init(socket, QStringLiteral("key"),
                                             Tavlo::Protocol::Mode::Debug,
                                             Tavlo::Protocol::StartAs::SuperUser);
        QVERIFY(!Tavlo::RemoteClient::instance().isActive());

        QProcessWrapper process;
        process.start(Helper, { "print", "x" }, QIODevice::ReadOnly);
        QVERIFY(process.waitForFinished(20000));
        // Three poll intervals leave time for a timer that should not be running to fire and show
        // itself as a connection.
        QTest::qWait(3 * QProcessWrapper::PollIntervalMs);
        QCOMPARE(server.connections(), 0);
        QVERIFY(server.packets().isEmpty());
        // The client is one object for the whole program. Removing it keeps the address and key
        // set above from reaching the tests that follow.
        Tavlo::RemoteClient::destroy();
    }

    void signalReceiverRecordsInOrder()
    {
        auto *process = new QProcess;
        auto *receiver = new Tavlo::QProcessSignalReceiver(process);
        process->start(Helper, { "print", "x", "exit", "4" }, QIODevice::ReadOnly);
        // Signals are sent from within this wait, without an event loop, and the receiver has to
        // record them as they come.
        QVERIFY(process->waitForFinished(20000));
        const QVariantList recorded = receiver->takeSignals();
        // Taking the signals also empties the record, so a second call returns nothing and no
        // signal is handed out twice.
        QVERIFY(receiver->takeSignals().isEmpty());

        QStringList names;
        for (const QVariant &entry : recorded) {
            // The record is one flat list, each name followed by the signal's arguments. No signal
            // recorded here has a string argument, so picking the strings gives the names.
            if (entry.typeId() == QMetaType::QString)
                names.append(entry.toString());
        }
        QCOMPARE(names.first(), QStringLiteral("QProcess::stateChanged"));
        QCOMPARE(recorded.at(1).toInt(), int(QProcess::Starting));
        QVERIFY(names.contains(QStringLiteral("QProcess::started")));
        QVERIFY(names.contains(QStringLiteral("QProcess::readyReadStandardOutput")));
        const qsizetype finished = recorded.indexOf(QVariant(QStringLiteral("QProcess::finished")));
        // indexOf() returns -1 for a missing entry, and place 0 is taken by stateChanged, so a
        // valid place is above 0. The exit code, 4 from the last step, and the exit status follow
        // the name.
        QVERIFY(finished > 0);
        QCOMPARE(recorded.at(finished + 1).toInt(), 4);
        QCOMPARE(recorded.at(finished + 2).toInt(), int(QProcess::NormalExit));
        delete process; // takes the receiver with it
    }
};

QTEST_MAIN(tst_QProcessWrapper)
#include "tst_qprocesswrapper.moc"
