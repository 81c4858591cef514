#include "binarystream.h"
#include "binarytransmission.h"
#include "hookfixture.h"
#include "inspector.h"
#include "ipc.h"
#include "nullmessagechannel.h"
#include "recordingipchandler.h"
#include "scriptedchannel.h"
#include "stdoutcapture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

#include <csignal>

using namespace Wexel;

namespace {

QString names(const QList<RunnerStandIn::Message> &messages)
{
    QStringList result;
    for (const RunnerStandIn::Message &message : messages)
        result.append(message.name + RecordingIPCHandler::describe(message.arguments));
    return result.join(QLatin1Char(' '));
}

// A stream whose producer the test plays.
class FakeStream : public BinaryStream
{
public:
    QString configure(const QMap<QString, QVariant> &) override { return QString(); }
    void pause() override {}
    void resume() override {}
    void stop() override { ++stops; }
    void bytesReceived(uint) override {}
    static inline int stops = 0;
};

void (*disposition(int signal))(int)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

} // namespace

class tst_HookLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Inspector::self()->setEventRecordingEnabled(false);
        QCOMPARE(Hook::instance(), nullptr);
    }

    // Each row sets one variable over a connect-mode environment, then reads
    // what the hook made of it.
    void environment_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value"); // null: unset
        QTest::addColumn<QString>("line"); // on standard error, or must not be there when empty
        QTest::addColumn<QString>("fact");
        QTest::addColumn<QString>("expected");

        const QString runnerLine = QStringLiteral(
            "WEXEL_RUNNERID was not set, set to an empty string or is not a positive number");
        const QString noHook = QStringLiteral("runner -1, null channel, 0 connections");
        for (const char *value : {"0", "-3", "abc"})
            QTest::newRow(value) << QByteArray("WEXEL_RUNNERID") << QByteArray(value) << runnerLine
                                 << "connection" << noHook;
        QTest::newRow("runner id unset") << QByteArray("WEXEL_RUNNERID") << QByteArray() << runnerLine
                                         << "connection" << noHook;
        QTest::newRow("runner id 1") << QByteArray("WEXEL_RUNNERID") << QByteArray("1") << QString()
                                     << "connection" << "runner 1, open channel, 1 connections";

        QTest::newRow("port unset") << QByteArray("WEXEL_PORT") << QByteArray() << QString() << "port"
                                    << "4322";
        QTest::newRow("port 0") << QByteArray("WEXEL_PORT") << QByteArray("0") << QString() << "port" << "4322";
        QTest::newRow("port 2^32") << QByteArray("WEXEL_PORT") << QByteArray("4294967296") << QString()
                                   << "port" << "4322";
        QTest::newRow("port 70000") << QByteArray("WEXEL_PORT") << QByteArray("70000") << QString() << "port"
                                    << "4464";

        const QString appLine = QStringLiteral("WEXEL_APPID was not set or set to a null string");
        QTest::newRow("app id unset") << QByteArray("WEXEL_APPID") << QByteArray() << appLine << "app id"
                                      << "connect 0, attach -1, runner id replaceable";
        QTest::newRow("app id is own id") << QByteArray("WEXEL_APPID") << QByteArray("2") << QString()
                                          << "app id" << "connect 2, attach 2, runner id fixed";

        const QString recordLine = QStringLiteral("WEXEL_RECORD was not set or set to a null string");
        QTest::newRow("record empty") << QByteArray("WEXEL_RECORD") << QByteArray("") << recordLine
                                      << "recording" << "off";
        QTest::newRow("record 2") << QByteArray("WEXEL_RECORD") << QByteArray("2") << QString() << "recording"
                                  << "on";
        QTest::newRow("record 0") << QByteArray("WEXEL_RECORD") << QByteArray("0") << QString() << "recording"
                                  << "off";

        QTest::newRow("crash handler off") << QByteArray("WEXEL_NO_CRASHHANDLER") << QByteArray("1") << QString()
                                           << "dispositions" << "installed no, restored no";
        QTest::newRow("crash handler on") << QByteArray("WEXEL_NO_CRASHHANDLER") << QByteArray("0") << QString()
                                          << "dispositions" << "installed yes, restored yes";
    }

    void environment()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QString, line);
        QFETCH(QString, fact);
        QFETCH(QString, expected);

        RunnerStandInThread runner;
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        environment.set(variable.constData(), value);

        QString seen;
        const QByteArray errors = TestSupport::captureStderr([&] {
            if (fact == QLatin1String("port")) {
                seen = QString::number(Hook::portFromEnvironment());
                return;
            }
            if (fact == QLatin1String("app id")) {
                seen = QStringLiteral("connect %1, attach %2, ")
                           .arg(Hook::appIdFromEnvironment(0))
                           .arg(Hook::appIdFromEnvironment(-1));
            }
            // SIGBUS is only ever restored: a disposition of our own shows it.
            signal(SIGBUS, SIG_IGN);
            const auto segvBefore = disposition(SIGSEGV);
            TestWrapper wrapper;
            QPointer<Hook> hook = connectHook(&wrapper);
            if (fact == QLatin1String("connection")) {
                const bool null = dynamic_cast<NullMessageChannel *>(hook->ipc()->channel());
                seen = QStringLiteral("runner %1, %2 channel, %3 connections")
                           .arg(hook->runnerId())
                           .arg(null ? "null" : "open")
                           .arg(runner.runner()->connectionCount());
            } else if (fact == QLatin1String("app id")) {
                hook->setRunnerId(9);
                seen += hook->runnerId() == 9 ? "runner id replaceable" : "runner id fixed";
            } else if (fact == QLatin1String("recording")) {
                seen = Inspector::self()->isEventRecordingEnabled() ? "on" : "off";
            }
            const bool installed = disposition(SIGSEGV) != segvBefore;
            delete hook;
            const bool restored = disposition(SIGBUS) == SIG_DFL;
            signal(SIGBUS, SIG_DFL);
            if (fact == QLatin1String("dispositions")) {
                seen = QStringLiteral("installed %1, restored %2")
                           .arg(installed ? "yes" : "no", restored ? "yes" : "no");
            }
        });
        QCOMPARE(seen, expected);
        if (line.isEmpty()) {
            QVERIFY2(!errors.contains(variable + " was not set"), errors.constData());
        } else {
            QVERIFY2(errors.contains(line.toUtf8() + '\n'), errors.constData());
        }
    }

    void hookUp_data()
    {
        QTest::addColumn<bool>("attach");
        QTest::newRow("connect") << false;
        QTest::newRow("attach") << true;
    }

    // The announcement, then the wait for "initDone" inside the constructor.
    void hookUp()
    {
        QFETCH(bool, attach);
        RunnerStandInThread runner;
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        TestWrapper wrapper;
        QPointer<Hook> hook = attach ? attachHook(runner, &wrapper) : connectHook(&wrapper);
        // A failed check must not leave the hook behind for the next case.
        const auto cleanup = qScopeGuard([&hook] { delete hook; });
        QVERIFY(hook);
        QVERIFY(hook->initializationCompleted());
        QCOMPARE(hook->appId(), 2);
        // The stand-in reads on its own thread: the last send may still be on its way.
        QTRY_COMPARE(names(runner.runner()->sends()),
                     QStringLiteral("log[\tApplication connected...] subprocessHooked[2] requestDescriptorData[2,Qt]"));
        for (const RunnerStandIn::Message &message : runner.runner()->sends())
            QCOMPARE(message.peer, 2u);
        hook->completeHookUp();
        QTRY_COMPARE(names(sendsNamed(runner, QStringLiteral("log"))),
                     QStringLiteral("log[\tApplication connected...] log[\tHook-up completed...]"));
    }

    // A hook whose hook-up fails closes itself; it goes once its constructor
    // has returned, never inside it.
    void hookUpFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("line");
        QTest::newRow("first send fails") << "send" << "Could not send message to server, aborting hookup\n";
        QTest::newRow("connection lost") << "lost"
                                         << "Peer closed the connection during AUT initialization, aborting hookup\n";
        QTest::newRow("close sent") << "close" << " during AUT initialization, aborting hookup\n";
    }

    void hookUpFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, line);
        RunnerStandInThread runner;
        onRunnerSend(runner, QStringLiteral("subprocessHooked"), [failure](RunnerStandIn *standIn) {
            if (failure == QLatin1String("lost"))
                standIn->closeConnections();
            else
                standIn->sendToHook(QStringLiteral("close"), {});
        });
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        QPointer<Hook> hook;
        const QByteArray errors = TestSupport::captureStderr([&] {
            if (failure == QLatin1String("send")) {
                auto *channel = new ScriptedChannel;
                channel->acceptCount = 0;
                hook = new Hook(new IPC(channel, {}), 1, nullptr, new AUTProcess, nullptr, 0);
            } else {
                hook = connectHook();
            }
        });
        QVERIFY2(errors.contains(line.toUtf8()), errors.constData());
        QVERIFY(hook);
        QVERIFY(!hook->initializationCompleted());
        QTRY_VERIFY(!hook);
        QCOMPARE(Hook::instance(), nullptr);
    }

    // Spy, recorder, runner, in that order, and once per hook.
    void exitAnnouncement()
    {
        EnvironmentScope environment;
        connectEnvironment(environment, 0);
        auto *channel = new ScriptedChannel;
        channel->incoming.append(ScriptedChannel::sendFrame(2, QStringLiteral("initDone")));
        IPCClientData own;
        own.id = 2;
        std::unique_ptr<Hook> hook(new Hook(new IPC(channel, own), 1, nullptr, new AUTProcess, nullptr, 0));
        QVERIFY(hook->initializationCompleted());
        channel->frames.clear();
        hook->setSpyId(5);
        hook->setRecorderId(7);
        hook->writeEventQueue();
        hook->writeEventQueue();
        const QString name = QStringLiteral("appAboutToExit");
        const QList<QPair<quint32, QString>> expected = {{5, name}, {7, name}, {1, name}};
        QCOMPARE(channel->written(), expected);
        channel->frames.clear();
        hook->setExitWaitMs(10);
        hook->notifyApplicationExit();
        QCOMPARE(channel->written().size(), 0);
    }

    // Who hears of a crash: recorder (when it is not the runner) and runner,
    // or, while recording, the application itself and nobody on the wire.
    void crashNotification_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("recorder");
        QTest::addColumn<QList<quint32>>("destinations");
        QTest::addColumn<int>("emitted");
        QTest::newRow("runner") << false << -1 << QList<quint32>{1} << 0;
        QTest::newRow("recorder, then runner") << false << 7 << QList<quint32>{7, 1} << 0;
        QTest::newRow("recorder is the runner") << false << 1 << QList<quint32>{1} << 0;
        QTest::newRow("recording") << true << 7 << QList<quint32>{} << 1;
    }

    void crashNotification()
    {
        QFETCH(bool, recording);
        QFETCH(int, recorder);
        QFETCH(QList<quint32>, destinations);
        QFETCH(int, emitted);
        EnvironmentScope environment;
        connectEnvironment(environment, 0);
        environment.set("WEXEL_RECORD", recording ? "1" : "0");
        auto *channel = new ScriptedChannel;
        channel->incoming.append(ScriptedChannel::sendFrame(2, QStringLiteral("initDone")));
        IPCClientData own;
        own.id = 2;
        std::unique_ptr<Hook> hook(new Hook(new IPC(channel, own), 1, nullptr, new AUTProcess, nullptr, 0));
        hook->setRecorderId(recorder);
        channel->frames.clear();
        QSignalSpy crashed(hook.get(), &Hook::autCrashed);
        Hook::crashNotify(QStringLiteral("Backtrace:"));
        QList<quint32> seen;
        for (const auto &written : channel->written()) {
            QCOMPARE(written.second, QStringLiteral("appCrashed"));
            seen.append(written.first);
        }
        QCOMPARE(seen, destinations);
        QCOMPARE(crashed.size(), emitted);
        // A closed connection hears nothing, and nothing is emitted.
        channel->open = false;
        channel->frames.clear();
        Hook::crashNotify(QStringLiteral("Backtrace:"));
        QCOMPARE(channel->frames.size(), 0);
        QCOMPARE(crashed.size(), emitted);
    }

    // What ends the exit wait. The stand-in answers "appAboutToExit" after
    // a delay; a wait that the answer ends lasts at least that long.
    void exitWait_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QString>("answer"); // sent 300 ms after the announcement, 100 ms apart
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("minimumMs");
        QTest::addColumn<bool>("hookRemains");
        QTest::addColumn<int>("countAtExitDone"); // -1: no "exitDone"

        QTest::newRow("timer") << false << false << QString() << 100 << 0 << true << -1;
        QTest::newRow("recording: exitDone") << true << false << "exitDone" << 100 << 300 << true << 0;
        QTest::newRow("recording: kill") << true << false << "kill" << 100 << 300 << true << -1;
        QTest::newRow("recording: connection ends") << true << false << "lost" << 100 << 300 << true << -1;
        QTest::newRow("attach: exitDone ends nothing") << false << true << "exitDone" << 500 << 300 << true << 1;
        // While it serves on after the wait, "close" deletes the hook.
        QTest::newRow("close after the wait") << true << false << "exitDone close" << 5000 << 300 << false << 0;
    }

    void exitWait()
    {
        QFETCH(bool, recording);
        QFETCH(bool, attach);
        QFETCH(QString, answer);
        QFETCH(int, waitMs);
        QFETCH(int, minimumMs);
        QFETCH(bool, hookRemains);
        QFETCH(int, countAtExitDone);

        RunnerStandInThread runner;
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        environment.set("WEXEL_RECORD", recording ? "1" : "0");
        onRunnerSend(runner, QStringLiteral("appAboutToExit"), [answer](RunnerStandIn *standIn) {
            int delay = 300;
            for (const QString &name : answer.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                QTimer::singleShot(delay, standIn, [standIn, name] {
                    if (name == QLatin1String("lost"))
                        standIn->closeConnections();
                    else
                        standIn->sendToHook(name, {});
                });
                delay += 100;
            }
        });
        TestWrapper wrapper;
        QPointer<Hook> hook = attach ? attachHook(runner, &wrapper) : connectHook(&wrapper);
        QVERIFY(hook);
        QCOMPARE(Inspector::self()->isEventRecordingEnabled(), recording);
        hook->setExitWaitMs(waitMs);
        int count = -1;
        bool exitReceived = false;
        connect(hook, &Hook::exitDoneReceived, this, [&] { count = hook->exitWaitCount(); });
        connect(hook, &Hook::exitReceived, this, [&] { exitReceived = true; });
        QElapsedTimer clock;
        clock.start();
        hook->notifyApplicationExit();
        QVERIFY2(clock.elapsed() >= minimumMs, QByteArray::number(clock.elapsed()));
        QVERIFY2(hookRemains || clock.elapsed() < waitMs, "the close did not end the serving");
        QCOMPARE(bool(hook), hookRemains);
        QCOMPARE(count, countAtExitDone);
        QVERIFY(!exitReceived);
        QVERIFY(wrapper.exitCodes.isEmpty());
        QCOMPARE(sendsNamed(runner, QStringLiteral("appAboutToExit")).size(), 1);
        QCOMPARE(sendsNamed(runner, QStringLiteral("appAboutToExit")).first().arguments, ArgumentList{2});
        delete hook;
    }

    // "kill" outside an exit wait: the application quits in connect mode.
    void kill_data()
    {
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QList<int>>("exitCodes");
        QTest::newRow("connect") << false << QList<int>{0};
        QTest::newRow("attach") << true << QList<int>{};
    }

    void kill()
    {
        QFETCH(bool, attach);
        QFETCH(QList<int>, exitCodes);
        RunnerStandInThread runner;
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        TestWrapper wrapper;
        std::unique_ptr<Hook> hook(attach ? attachHook(runner, &wrapper) : connectHook(&wrapper));
        QVERIFY(hook);
        QSignalSpy exitReceived(hook.get(), &Hook::exitReceived);
        runner.sendToHook(QStringLiteral("kill"), {});
        QTRY_COMPARE(exitReceived.size(), 1);
        QCOMPARE(wrapper.exitCodes, exitCodes);
    }

    // Without a wrapper, "kill" ends the process with status 0.
    void killWithoutWrapper()
    {
        RunnerStandInThread runner;
        answerHookUp(runner);
        onRunnerSend(runner, QStringLiteral("subprocessHooked"),
                     [](RunnerStandIn *standIn) { standIn->sendToHook(QStringLiteral("kill"), {}); });
        QProcess child;
        child.setProcessEnvironment(childEnvironment(runner.port()));
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--kill-child")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0); // the loop's own end would give 3
    }

    // Outgoing calls fail once the hook closes, and the hook goes.
    void close()
    {
        RunnerStandInThread runner([](RunnerStandIn *standIn) {
            RunnerAnswer silent;
            silent.kind = RunnerAnswer::Silent;
            standIn->setAnswer(QStringLiteral("wait"), silent);
        });
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        QPointer<Hook> hook = connectHook();
        RecordingListener listener;
        QVERIFY(hook->asyncCall(1, QStringLiteral("wait"), {}, &listener) > 0);
        hook->close();
        QCOMPARE(listener.answers, 1);
        QCOMPARE(listener.last.errorMessage(), QStringLiteral("Connection closed"));
        QTRY_VERIFY(!hook);
    }

    void binaryStreams()
    {
        RunnerStandInThread runner;
        answerHookUp(runner);
        EnvironmentScope environment;
        connectEnvironment(environment, runner.port());
        QPointer<Hook> hook = connectHook();
        FakeStream::stops = 0;
        auto *first = new FakeStream;
        auto *second = new FakeStream;
        QCOMPARE(hook->addBinaryTransmission(first, 1), 1);
        QCOMPARE(hook->addBinaryTransmission(second, 1), 2);
        QCOMPARE(hook->addBinaryTransmission(new FakeStream, 1), 3);

        Q_EMIT first->nextSegment("abc");
        QPointer<BinaryTransmission> closing = hook->binaryTransmission(2);
        Q_EMIT second->closed(7, QStringLiteral("done"));
        QCOMPARE(hook->binaryTransmission(2), nullptr);
        QCOMPARE(closing->configure({}), QStringLiteral("Transmission stopped"));
        QTRY_VERIFY(!closing);
        // 1 and 3 alive: the next is 2.
        QCOMPARE(hook->addBinaryTransmission(new FakeStream, 1), 2);
        // A requester that has gone takes its streams with it.
        QCOMPARE(hook->addBinaryTransmission(new FakeStream, 9), 4);
        hook->onIPCPeerGone(9);
        QCOMPARE(hook->binaryTransmission(4), nullptr);
        QCOMPARE(FakeStream::stops, 1);

        delete hook;
        QCOMPARE(FakeStream::stops, 4);
        const auto sent = [&] {
            QStringList lines;
            for (const auto &message : runner.runner()->sends()) {
                if (message.name.startsWith(QLatin1String("binaryStream")))
                    lines.append(message.name + RecordingIPCHandler::describe(message.arguments));
            }
            return lines;
        };
        QTRY_COMPARE(sent(), QStringList({"binaryStreamSegment[2,1,abc]", "binaryStreamClosed[2,2,7,done]",
                                          "binaryStreamClosed[2,1,0,AUT terminated]",
                                          "binaryStreamClosed[2,2,0,AUT terminated]",
                                          "binaryStreamClosed[2,3,0,AUT terminated]"}));
    }

    // The application quits with a file two new directories deep: the
    // runner hears "appAboutToExit" when the data has gone, and its
    // "exitDone" ends the wait (recording, so no timer does).
    void endToEnd()
    {
        QTemporaryDir base;
        const QString path = base.filePath(QStringLiteral("outer/inner/data.bin"));
        RunnerStandInThread runner;
        answerHookUp(runner);
        QProcess child;
        QProcessEnvironment env = childEnvironment(runner.port());
        env.insert(QStringLiteral("WEXEL_RECORD"), QStringLiteral("1"));
        env.insert(QStringLiteral("TST_PUT_PATH"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--quit-child")});
        QTRY_VERIFY_WITH_TIMEOUT(!sendsNamed(runner, QStringLiteral("appAboutToExit")).isEmpty(), 30000);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("outer/inner"))));
        QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("outer"))));
        QCOMPARE(child.state(), QProcess::Running); // waiting for the answer
        runner.sendToHook(QStringLiteral("exitDone"), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("put\n"));
    }

private:
    static QProcessEnvironment childEnvironment(quint16 port)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WEXEL_RUNNERID"), QStringLiteral("1"));
        env.insert(QStringLiteral("WEXEL_PORT"), QString::number(port));
        env.insert(QStringLiteral("WEXEL_APPID"), QStringLiteral("7"));
        env.insert(QStringLiteral("WEXEL_RECORD"), QStringLiteral("0"));
        env.insert(QStringLiteral("WEXEL_NO_CRASHHANDLER"), QStringLiteral("1"));
        return env;
    }
};

namespace {

// The children: hook up in connect mode, then quit or wait for "kill".
int runChild(const QString &mode, int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestWrapper wrapper;
    Hook *hook = connectHook(mode == QLatin1String("--quit-child") ? &wrapper : nullptr);
    if (!hook->initializationCompleted())
        return 2;
    if (mode == QLatin1String("--quit-child")) {
        if (hook->testDataPut(qEnvironmentVariable("TST_PUT_PATH"), QStringLiteral("1AB"), false).isEmpty())
            return 4;
        std::fputs("put\n", stdout);
        std::fflush(stdout);
        hook->completeHookUp();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
        return 0;
    }
    app.exec();
    return 3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]).endsWith("-child"))
        return runChild(QString::fromLocal8Bit(argv[1]), argc, argv);
    QCoreApplication app(argc, argv);
    tst_HookLifecycle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hooklifecycle.moc"
