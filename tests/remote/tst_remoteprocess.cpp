// The process wrapper with the elevated-rights client active: programs run in
// a real root server and report what a local QProcess reports.
#include "elevatedfixture.h"
#include "fakeremoteserver.h"
#include "nobodyaccess.h"
#include "qprocesswrapper.h"
#include "remoteclient.h"
#include "serverprocess.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <unistd.h>

using Tavlo::QProcessWrapper;

namespace {

const QString Helper = QStringLiteral(TAVLO_PROCESS_HELPER);

// The signals of a process-like object by name and arguments.
template<typename Process>
QStringList *recordSignals(Process *process, QObject *context)
{
    auto *log = new QStringList;
    QObject::connect(context, &QObject::destroyed, [log]() { delete log; });
    const auto add = [log](const QString &entry) { log->append(entry); };
    QObject::connect(process, &Process::bytesWritten, context,
                     [add](qint64 count) { add(QStringLiteral("bytesWritten %1").arg(count)); });
    QObject::connect(process, &Process::readChannelFinished, context,
                     [add]() { add(QStringLiteral("readChannelFinished")); });
    QObject::connect(process, &Process::errorOccurred, context,
                     [add](QProcess::ProcessError error) { add(QStringLiteral("errorOccurred %1").arg(error)); });
    QObject::connect(process, &Process::finished, context, [add](int code, QProcess::ExitStatus status) {
        add(QStringLiteral("finished %1 %2").arg(code).arg(status));
    });
    QObject::connect(process, &Process::started, context, [add]() { add(QStringLiteral("started")); });
    QObject::connect(process, &Process::stateChanged, context,
                     [add](QProcess::ProcessState state) { add(QStringLiteral("stateChanged %1").arg(state)); });
    return log;
}

struct Run
{
    QStringList signalLog;
    QByteArray output;
    QByteArray error;
    int exitCode = -1;
    int exitStatus = -1;
};

template<typename Process>
Run runWith(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    Process process;
    QObject context;
    QStringList *log = recordSignals(&process, &context);
    QSignalSpy finished(&process, &Process::finished);
    QSignalSpy failed(&process, &Process::errorOccurred);
    process.start(program, arguments, input.isEmpty() ? QIODevice::ReadOnly : QIODevice::ReadWrite);
    if (!input.isEmpty()) {
        process.waitForStarted(20000);
        process.write(input);
        process.closeWriteChannel();
    }
    static_cast<void>(QTest::qWaitFor([&]() { return !finished.isEmpty() || !failed.isEmpty(); }, 20000));
    // Signals that follow the last one in the same poll or event.
    QTest::qWait(2 * QProcessWrapper::PollIntervalMs);
    Run run;
    run.output = process.readAllStandardOutput();
    run.error = process.readAllStandardError();
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.signalLog = *log;
    return run;
}

// Whether a live process has this text in its command line.
bool runsWith(const QByteArray &marker)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(proc.filePath(entry + QLatin1String("/cmdline")));
        if (entry.toLongLong() > 0 && cmdline.open(QIODevice::ReadOnly)
            && cmdline.readAll().contains(marker) && ServerTest::isAlive(entry.toLongLong())) {
            return true;
        }
    }
    return false;
}

QByteArray signalReply(const QVariantList &list)
{
    return Tavlo::encodePayload(list);
}

// The server's event loop may see a short child end before the wait comes,
// which a wait then reports as false, as QProcess does.
bool finished(QProcessWrapper *process)
{
    return process->waitForFinished(-1) || process->state() == QProcess::NotRunning;
}

// The child's part: runs id -u in the server and prints what it printed.
int nobodyClient(const QStringList &arguments)
{
    ElevatedFixture::activateClient(arguments);
    QProcessWrapper process;
    process.start(QStringLiteral("/usr/bin/id"), { QStringLiteral("-u") }, QIODevice::ReadOnly);
    if (!finished(&process))
        return 1;
    const QByteArray server = process.readAllStandardOutput().trimmed();
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    out.write(QByteArray::number(::getuid()) + ' ' + server + '\n');
    return 0;
}

} // namespace

class tst_RemoteProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QFileInfo(Helper).isExecutable());
        QVERIFY(m_server.start());
        m_server.activate();
        QVERIFY(Tavlo::RemoteClient::instance().isActive());
    }
    void cleanupTestCase() { Tavlo::RemoteClient::destroy(); }
    // A case against the stand-in leaves the client pointed elsewhere.
    void cleanup()
    {
        if (!Tavlo::RemoteClient::instance().isActive())
            m_server.activate();
    }

    void runsInTheServer()
    {
        QProcessWrapper process;
        process.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("echo $PPID") },
                      QIODevice::ReadOnly);
        QVERIFY(finished(&process));
        QCOMPARE(process.readAllStandardOutput().trimmed().toLongLong(), m_server.pid());
    }

    void runsAsRootForNobody()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to run a client as nobody");
        if (const QString reason = TestSupport::nobodyCannotStart(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        QCOMPARE(ElevatedFixture::runAsNobody(m_server.socket(), {}), QByteArray("65534 0\n"));
    }

    // Each run once with the client inactive and once active: the same
    // output, exit and signals.
    void sameRunAsLocal_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("output and exit code")
            << Helper << QStringList { "print", "hi\n", "exit", "3" } << QByteArray();
        QTest::newRow("error output only") << Helper << QStringList { "stderr", "oops" } << QByteArray();
        QTest::newRow("input echoed") << Helper << QStringList { "cat" } << QByteArray("ping\n");
        QTest::newRow("crash") << Helper << QStringList { "abort" } << QByteArray();
        QTest::newRow("missing program")
            << QStringLiteral("/nonexistent/tavlo-program") << QStringList() << QByteArray();
    }
    void sameRunAsLocal()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);

        Tavlo::RemoteClient::instance().setActive(false);
        const Run local = runWith<QProcessWrapper>(program, arguments, input);
        Tavlo::RemoteClient::instance().setActive(true);
        QVERIFY(Tavlo::RemoteClient::instance().isActive());
        const Run remote = runWith<QProcessWrapper>(program, arguments, input);
        QCOMPARE(remote.signalLog, local.signalLog);
        QCOMPARE(remote.output, local.output);
        QCOMPARE(remote.error, local.error);
        QCOMPARE(remote.exitCode, local.exitCode);
        QCOMPARE(remote.exitStatus, local.exitStatus);
    }

    // The server's process belongs to one spell of the client's activity:
    // after a change the wrapper works with a fresh one, which has none of
    // the settings made before, there or here, and no earlier program.
    void freshServerProcessAfterChange_data()
    {
        QTest::addColumn<bool>("firstActive");
        QTest::newRow("active, inactive, active") << true;
        QTest::newRow("inactive, active") << false;
    }
    void freshServerProcessAfterChange()
    {
        QFETCH(bool, firstActive);
        QTemporaryDir dir;
        const QByteArray marker = dir.path().toLocal8Bit();
        Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
        client.setActive(firstActive);
        QCOMPARE(client.isActive(), firstActive);
        QProcessWrapper process;
        process.setWorkingDirectory(dir.path());
        process.setEnvironment({ QStringLiteral("TAVLO_MARK=1") });
        if (firstActive) {
            process.start(Helper, { "print", QString::fromLocal8Bit(marker), "sleep", "30000" },
                          QIODevice::ReadOnly);
            QVERIFY(process.waitForStarted(20000));
            QVERIFY(runsWith(marker));
            client.setActive(false);
            // The local process, which was never set up.
            QCOMPARE(process.workingDirectory(), QString());
            QCOMPARE(process.state(), QProcess::NotRunning);
            process.setWorkingDirectory(QDir::tempPath());
        }
        client.setActive(true);
        QCOMPARE(process.workingDirectory(), QString());
        QCOMPARE(process.environment(), QStringList());
        QCOMPARE(process.state(), QProcess::NotRunning);
        QTRY_VERIFY_WITH_TIMEOUT(!runsWith(marker), 10000);

        process.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("echo $PPID") },
                      QIODevice::ReadOnly);
        QVERIFY(finished(&process));
        QCOMPARE(process.readAllStandardOutput().trimmed().toLongLong(), m_server.pid());
    }

    // No event loop between start and the end of the wait: everything
    // arrives with the next poll, in the server's order.
    void signalsAfterBlockingWait()
    {
        const QStringList arguments { "print", "all of it", "exit", "5" };
        QProcess local;
        QObject localContext;
        QStringList *localLog = recordSignals(&local, &localContext);
        local.start(Helper, arguments, QIODevice::ReadOnly);
        QVERIFY(local.waitForFinished(-1));

        QProcessWrapper process;
        QObject context;
        QStringList *log = recordSignals(&process, &context);
        QSignalSpy ready(&process, &QProcessWrapper::readyRead);
        process.start(Helper, arguments, QIODevice::ReadOnly);
        QVERIFY(finished(&process));
        QVERIFY(log->isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(log->contains(QStringLiteral("finished 5 0")), 5000);
        QTest::qWait(2 * QProcessWrapper::PollIntervalMs);
        QCOMPARE(*log, *localLog);
        QVERIFY(!ready.isEmpty());
        QCOMPARE(process.readAllStandardOutput(), QByteArray("all of it"));
        QCOMPARE(process.exitCode(), 5);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    }

    void readAllFromDirectSlot()
    {
        QProcessWrapper process;
        QByteArray collected;
        connect(&process, &QProcessWrapper::readyRead, &process,
                [&]() { collected += process.readAll(); }, Qt::DirectConnection);
        QSignalSpy finished(&process, &QProcessWrapper::finished);
        process.start(Helper, { "print", "one", "sleep", "600", "print", "two" }, QIODevice::ReadOnly);
        QVERIFY(finished.wait(20000));
        QCOMPARE(collected, QByteArray("onetwo"));
    }

    void cancelKillsProgramThatIgnoresTermination()
    {
        // Terminate is ignored; kill ends it after the (shortened) wait.
        QProcessWrapper process;
        QCOMPARE(process.cancelWaitMs(), 10000);
        const int wait = 1000;
        process.setCancelWaitMs(wait);
        QSignalSpy ready(&process, &QProcessWrapper::readyRead);
        process.start(Helper, { "ignore-term", "print", "ready", "sleep", "30000" }, QIODevice::ReadOnly);
        QVERIFY(ready.wait(20000));
        QElapsedTimer timer;
        timer.start();
        process.cancel();
        const qint64 elapsed = timer.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 5000);
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY2(elapsed >= wait * 95 / 100, qPrintable(QString::number(elapsed)));
    }

    void startDetached()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("report.sh"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\necho \"$$ $PPID $(pwd)\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
        }
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        qint64 pid = 0;
        const bool started = QProcessWrapper::startDetached(script, QStringList(), QDir::currentPath(), &pid);
        const bool startedShort = QProcessWrapper::startDetached2(QStringLiteral("/bin/true"));
        QDir::setCurrent(previous);
        QVERIFY(started);
        QVERIFY(startedShort);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".out")), 20000);
        QFile report(script + QStringLiteral(".out"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = report.readAll().trimmed().split(' ');
        QCOMPARE(fields.value(0).toLongLong(), pid);
        QVERIFY(pid != QCoreApplication::applicationPid());
        QCOMPARE(QString::fromLocal8Bit(fields.value(2)), QDir(dir.path()).canonicalPath());

        pid = 0;
        QVERIFY(!QProcessWrapper::startDetached(QStringLiteral("/nonexistent/tavlo-program"),
                                                QStringList(), dir.path(), &pid));
        QCOMPARE(pid, qint64(-1));
    }

    // Against a stand-in whose replies the case writes.
    void pollReplies_data()
    {
        QTest::addColumn<QVariantList>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("oldest first")
            << QVariantList { QStringLiteral("QProcess::started"), QStringLiteral("QProcess::stateChanged"),
                              int(QProcess::Running), QStringLiteral("QProcess::finished"), 7, 1 }
            << QStringList { "started", "stateChanged 2", "finished 7 1" };
        QTest::newRow("ends inside the arguments")
            << QVariantList { QStringLiteral("QProcess::started"), QStringLiteral("QProcess::finished"), 7 }
            << QStringList { "started" };
        QTest::newRow("unknown names dropped")
            << QVariantList { QStringLiteral("QProcess::nothing"), 3, QStringLiteral("QProcess::started") }
            << QStringList { "started" };
    }
    void pollReplies()
    {
        QFETCH(QVariantList, reply);
        QFETCH(QStringList, expected);
        FakeServerClient fake;
        QVERIFY(fake.start());
        fake.server->script(Tavlo::Protocol::GetQProcessSignals,
                            { signalReply(reply), signalReply(QVariantList()) });
        QProcessWrapper process;
        QObject context;
        QStringList *log = recordSignals(&process, &context);
        fake.server->script("QProcess::state", { Tavlo::encodePayload(qint32(QProcess::NotRunning)) });
        QCOMPARE(process.state(), QProcess::NotRunning);
        // A third poll asked for: both scripted replies have been read.
        const auto polls = [&fake] {
            int count = 0;
            for (const FakeRemoteServer::Packet &packet : fake.server->packets())
                count += packet.first == Tavlo::Protocol::GetQProcessSignals ? 1 : 0;
            return count;
        };
        QTRY_VERIFY_WITH_TIMEOUT(polls() >= 3, 10000);
        QCOMPARE(*log, expected);
    }

    // A stopped program gets no terminate: the wait fails and kill follows.
    void cancelStoppedSendsKillOnly()
    {
        FakeServerClient fake;
        QVERIFY(fake.start());
        fake.server->script("QProcess::state", { Tavlo::encodePayload(qint32(QProcess::NotRunning)) });
        fake.server->script("QProcess::waitForFinished", { Tavlo::encodePayload(false) });
        fake.server->script("QProcess::kill", { ServerTest::defaultReply() });
        fake.server->script(Tavlo::Protocol::GetQProcessSignals, { signalReply(QVariantList()) });
        {
            QProcessWrapper process;
            process.setCancelWaitMs(50);
            process.cancel();
        }
        QStringList commands;
        for (const FakeRemoteServer::Packet &packet : fake.server->packets()) {
            if (packet.first.startsWith("QProcess::"))
                commands.append(QString::fromLatin1(packet.first));
        }
        QCOMPARE(commands, (QStringList { "QProcess::state", "QProcess::waitForFinished", "QProcess::kill" }));
    }

    // Every process and archive command without its object: the default
    // reply, and the server goes on.
    void commandsWithoutObject_data()
    {
        QTest::addColumn<QByteArray>("command");
        const char *names[] = {
            "QProcess::workingDirectory", "QProcess::setWorkingDirectory",
            "QProcess::setProcessChannelMode", "QProcess::setReadChannel", "QProcess::start2",
            "QProcess::start3", "QProcess::setEnvironment", "QProcess::closeWriteChannel",
            "QProcess::kill", "QProcess::terminate", "QProcess::errorString",
            "QProcess::waitForStarted", "QProcess::waitForFinished", "QProcess::write",
            "QProcess::state", "QProcess::readChannel", "QProcess::exitCode", "QProcess::exitStatus",
            "QProcess::processChannelMode", "QProcess::readAll", "QProcess::readAllStandardError",
            "QProcess::readAllStandardOutput", "QProcess::environment",
            "AbstractArchive::open", "AbstractArchive::close", "AbstractArchive::setFilename",
            "AbstractArchive::extract", "AbstractArchive::errorString", "AbstractArchive::create",
            "AbstractArchive::list", "AbstractArchive::isSupported",
            "AbstractArchive::setCompressionLevel", "AbstractArchive::addDataBlock",
            "AbstractArchive::setClientDataAtEnd", "AbstractArchive::setFilePosition",
            "AbstractArchive::cancel", "AbstractArchive::workerStatus",
            "GetQProcessSignals", "GetAbstractArchiveSignals",
        };
        for (const char *name : names)
            QTest::newRow(name) << QByteArray(name);
    }
    void commandsWithoutObject()
    {
        QFETCH(QByteArray, command);
        ServerTest::RawClient client;
        QVERIFY(client.connectTo(m_server.socket()));
        QVERIFY(client.authorize(QLatin1String(ElevatedFixture::Key)));
        // Arguments of every kind the commands read, and then some.
        const QByteArray payload = Tavlo::encodePayload(QStringLiteral("/tmp"), QStringList(), qint32(1));
        QCOMPARE(client.request(command, payload), ServerTest::defaultReply());
        QCOMPARE(client.request(command), ServerTest::defaultReply());
        QVERIFY(client.staysSilent());
        QCOMPARE(client.request(Tavlo::Protocol::Authorize,
                                Tavlo::encodePayload(QString::fromLatin1(ElevatedFixture::Key))),
                 Tavlo::encodePayload(true));
    }

    void unknownCommandsLogged_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("process") << QByteArray("QProcess") << QByteArray("QProcess::nothing")
                                 << QStringLiteral("Unknown QProcess command: \"QProcess::nothing\"");
        QTest::newRow("archive") << QByteArray("AbstractArchive") << QByteArray("AbstractArchive::nothing")
                                 << QStringLiteral("Unknown AbstractArchive command: \"AbstractArchive::nothing\"");
    }
    void unknownCommandsLogged()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, command);
        QFETCH(QString, message);
        ServerTest::RawClient client;
        QVERIFY(client.connectTo(m_server.socket()));
        QVERIFY(client.authorize(QLatin1String(ElevatedFixture::Key)));
        QCOMPARE(client.request(Tavlo::Protocol::Create, Tavlo::encodePayload(QString::fromLatin1(type))),
                 ServerTest::defaultReply());
        QCOMPARE(client.request(command), ServerTest::defaultReply());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.messages().contains(message), 5000);
    }

private:
    ElevatedFixture::Server m_server;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 4 && arguments.at(1) == QLatin1String(ElevatedFixture::NobodyClientOption))
        return nobodyClient(arguments);
    tst_RemoteProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remoteprocess.moc"
