#include "attachenvironment.h"
#include "attachwatchersocket.h"
#include "chunkedmessagesender.h"
#include "fhostaddress.h"
#include "fsocket.h"
#include "ipc.h"
#include "recordingipchandler.h"
#include "recordingmessagechannel.h"
#include "runnerstandin.h"
#include "tcpconnection.h"
#include "tcpmessagechannel.h"

#include <QtCore/QDataStream>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <memory>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

using namespace Wexel;
using namespace Wexel::IPCMessage;

namespace {

IPCClientData hookData()
{
    IPCClientData data;
    data.kind = 4;
    data.name = QStringLiteral("hook");
    return data;
}

QString describe(const FunctionCallResult<ArgumentList> &result)
{
    return result.isError() ? QStringLiteral("error ") + result.errorMessage()
                            : RecordingIPCHandler::describe(result.value());
}

RunnerAnswer answer(RunnerAnswer::Kind kind, const ArgumentList &values = {}, const QString &text = {})
{
    return RunnerAnswer{ kind, values, text };
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(size);
    for (char &c : bytes)
        c = char(generator.generate());
    return bytes;
}

// The hook connected to a stand-in on its own thread.
struct Attached
{
    explicit Attached(const std::function<void(RunnerStandIn *)> &setUp) : runner(setUp)
    {
        const auto connected = IPC::connectTo(QStringLiteral("127.0.0.1"), runner.port(), hookData());
        error = connected.errorMessage();
        ipc.reset(connected.value());
        if (ipc)
            ipc->setHandler(&handler);
    }

    RunnerStandInThread runner;
    RecordingIPCHandler handler;
    std::unique_ptr<IPC> ipc;
    QString error;
};

bool readAll(int fd, char *data, int size)
{
    for (int done = 0; done < size;) {
        const ssize_t n = ::recv(fd, data + done, size_t(size - done), 0);
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

FSocket *s_attachedSocket = nullptr;
std::unique_ptr<TCPConnection> s_attachedConnection;

void takeAttached(TCPConnection *connection)
{
    s_attachedSocket = connection->detachSocket();
    s_attachedConnection.reset(connection);
}

void keepEnvironment(const AttachEnvironment &) {}

} // namespace

class tst_IPC : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void blockingResults_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariant>("callValue");
        QTest::addColumn<QString>("callFuncResult");
        QTest::newRow("values") << "values" << QVariant(7) << "[7,x]";
        QTest::newRow("empty list") << "empty" << QVariant() << "[]";
        QTest::newRow("error reply") << "refuse" << QVariant() << "error nope";
        QTest::newRow("unknown") << "unknown" << QVariant() << "error Unknown function unknown";
    }

    void blockingResults()
    {
        QFETCH(QString, function);
        QFETCH(QVariant, callValue);
        QFETCH(QString, callFuncResult);
        Attached hook([](RunnerStandIn *runner) {
            runner->setAnswer("values", answer(RunnerAnswer::Values, { 7, QStringLiteral("x") }));
            runner->setAnswer("empty", answer(RunnerAnswer::Values));
            runner->setAnswer("refuse", answer(RunnerAnswer::Error, {}, "nope"));
        });
        QCOMPARE(hook.error, QString());
        QCOMPARE(hook.ipc->clientData().id, 2);
        bool timedOut = true;
        QCOMPARE(hook.ipc->call(function, {}, &timedOut), callValue);
        QVERIFY(!timedOut);
        QCOMPARE(describe(hook.ipc->callFunc(function, {})), callFuncResult);
        QCOMPARE(hook.handler.events, QStringList());
    }

    // The stand-in answers askHook with the hook's own answer to hookNested,
    // which the hook computes with a blocking call of its own.
    void runnerCallsInsideTheWait()
    {
        Attached hook([](RunnerStandIn *runner) {
            runner->setAnswer("askHook", answer(RunnerAnswer::CallHook, {}, "hookNested"));
            runner->setAnswer("echo", answer(RunnerAnswer::Echo));
        });
        QVERIFY(hook.ipc);
        hook.handler.answers.insert(QStringLiteral("hookNested"), [&](const ArgumentList &arguments) {
            return hook.ipc->callFunc(QStringLiteral("echo"), arguments + ArgumentList{ QStringLiteral("nested") });
        });
        QCOMPARE(describe(hook.ipc->callFunc(QStringLiteral("askHook"), { 5 })), QStringLiteral("[5,nested]"));
        QCOMPARE(hook.handler.events, QStringList{ "call 1 hookNested [5]" });
    }

    // A peer that writes the reply and a one-way message in one go.
    void noDispatch_data()
    {
        QTest::addColumn<bool>("noDispatch");
        QTest::newRow("dispatch") << false;
        QTest::newRow("no dispatch") << true;
    }

    void noDispatch()
    {
        QFETCH(bool, noDispatch);
        FSocket server;
        QVERIFY(server.bind(FHostAddress(0x7f000001u), 0) && server.listen(1));
        std::thread peer([&server] {
            const int fd = server.accept();
            char prefix[4];
            if (fd < 0 || !readAll(fd, prefix, 4))
                return;
            QByteArray call(int(qFromBigEndian<quint32>(prefix)) - 4, '\0');
            if (!readAll(fd, call.data(), call.size()))
                return;
            const qint32 id = qFromBigEndian<qint32>(call.constData() + 12);
            const auto message = [](quint32 type, qint32 callId, const std::function<void(QDataStream &)> &write) {
                RecordingMessageChannel channel;
                Header h;
                h.destination = 2;
                h.type = type;
                h.source = 1;
                h.callId = callId;
                ChunkedMessageSender sender(&channel, h);
                sender.open(QIODevice::WriteOnly);
                QDataStream stream(&sender);
                stream.setVersion(StreamVersion);
                write(stream);
                sender.close();
                return channel.frames.first();
            };
            const QByteArray both = message(ReplyMessage, id, [](QDataStream &s) { writeArguments(s, { 1 }); })
                + message(SendMessage, id + 1, [](QDataStream &s) { writeCall(s, "after", {}); });
            ::send(fd, both.constData(), size_t(both.size()), 0);
            while (::recv(fd, prefix, 1, 0) > 0) {
            }
            ::close(fd);
        });
        const auto opened = TCPMessageChannel::connectTo(QStringLiteral("127.0.0.1"), server.localPort());
        QVERIFY(!opened.isError());
        RecordingIPCHandler handler;
        IPCClientData own;
        own.id = 2;
        auto *ipc = new IPC(opened.value(), own, &handler);
        QCOMPARE(ipc->call(QStringLiteral("f"), {}, nullptr, noDispatch), QVariant(1));
        const QStringList after{ "send 1 after []" };
        QCOMPARE(handler.events, noDispatch ? QStringList() : after);
        ipc->dispatchMessages();
        QCOMPARE(handler.events, after);
        ipc->closeSocket();
        peer.join();
        delete ipc;
    }

    // The stand-in comes in through the attach port, as a runner does.
    void attachedRunner()
    {
        QString message;
        std::unique_ptr<AttachWatcherSocket> watcher(
            AttachWatcherSocket::create(0, &takeAttached, &keepEnvironment, &message));
        QVERIFY2(watcher, qPrintable(message));
        RunnerStandInThread runner([](RunnerStandIn *standIn) {
            standIn->setAnswer("echo", answer(RunnerAnswer::Echo));
        });
        runner.attachTo(watcher->port(), "WEXEL_APPID=1\nWEXEL_SERVERADDRESS=127.0.0.1\nWEXEL_PORT=4322\n");
        QTRY_VERIFY(s_attachedSocket);
        const auto connected = IPC::connectTo(new TCPMessageChannel(s_attachedSocket), hookData());
        s_attachedSocket = nullptr;
        QCOMPARE(connected.errorMessage(), QString());
        std::unique_ptr<IPC> ipc(connected.value());
        QCOMPARE(ipc->clientData().id, 2);
        QCOMPARE(ipc->call(QStringLiteral("echo"), { 3 }), QVariant(3));
        ipc.reset();
        s_attachedConnection.reset();
    }

    void handshakeTimeoutClosesTheChannel()
    {
        RunnerStandInThread runner([](RunnerStandIn *standIn) { standIn->setHandshakeSilent(true); });
        const auto opened = TCPMessageChannel::connectTo(QStringLiteral("127.0.0.1"), runner.port());
        QVERIFY(!opened.isError());
        QPointer<TCPMessageChannel> channel(opened.value());
        const auto connected = IPC::connectTo(channel, hookData(), 300);
        QCOMPARE(connected.errorMessage(), QStringLiteral("Timeout expired during handshake"));
        QVERIFY(channel);
        QVERIFY(!channel->isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!channel);
    }

    // Messages that keep arriving use up the wait: the limit is 1000 times
    // the default call time-out, here 1 ms.
    void callTimedOut()
    {
        Attached hook([](RunnerStandIn *runner) {
            runner->setAnswer("slow", answer(RunnerAnswer::SendThenEcho, {}, "tick"));
        });
        QVERIFY(hook.ipc);
        hook.ipc->setDefaultCallTimeout(1);
        hook.handler.onSend = [](const QString &, const ArgumentList &) { QThread::msleep(1100); };
        bool timedOut = false;
        QCOMPARE(hook.ipc->call(QStringLiteral("slow"), {}, &timedOut), QVariant());
        QVERIFY(timedOut);
        // The late reply finds no call.
        hook.ipc->dispatchMessages();
        QCOMPARE(hook.handler.events, QStringList{ "send 1 tick []" });
    }

    void neverOpenChannel()
    {
        IPCClientData own;
        own.id = 2;
        IPC ipc(new TCPMessageChannel(nullptr), own);
        QCOMPARE(ipc.call(QStringLiteral("f"), {}), QVariant());
        QCOMPARE(describe(ipc.callFunc(QStringLiteral("f"), {})),
                 QStringLiteral("error Call failed: Failed enqueing message chunk"));
    }

    // The stand-in as a child program: a mebibyte each way, the runner's
    // call inside the hook's wait, and the runner closing at the end.
    void endToEnd()
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TAVLO_RUNNER_STANDIN), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        const QByteArray line = child.readLine().trimmed();
        QVERIFY2(line.startsWith("port: "), line.constData());
        const quint16 port = quint16(line.mid(6).toUInt());
        const auto connected = IPC::connectTo(QStringLiteral("127.0.0.1"), port, hookData());
        QCOMPARE(connected.errorMessage(), QString());
        std::unique_ptr<IPC> ipc(connected.value());
        RecordingIPCHandler handler;
        ipc->setHandler(&handler);
        QCOMPARE(ipc->clientData().id, 2);
        QCOMPARE(ipc->clientData().name, QStringLiteral("hook"));

        const QByteArray payload = randomBytes(1 << 20);
        const auto echoed = ipc->callFunc(QStringLiteral("echo"), { payload });
        QCOMPARE(echoed.errorMessage(), QString());
        QVERIFY(echoed.value() == ArgumentList{ payload });
        const auto asked = ipc->callFunc(QStringLiteral("askHook"), { payload, 9 });
        QCOMPARE(asked.errorMessage(), QString());
        QVERIFY(asked.value() == (ArgumentList{ payload, 9 }));
        QCOMPARE(handler.events.size(), 1);
        QVERIFY(handler.events.first().startsWith(QStringLiteral("call 1 hookEcho [")));
        QCOMPARE(describe(ipc->callFunc(QStringLiteral("fail"), {})), QStringLiteral("error Runner refused"));

        QStringList log;
        RecordingListener closing(&log, QStringLiteral("close"));
        QVERIFY(ipc->asyncCall(QStringLiteral("close"), {}, &closing) > 0);
        for (int i = 0; i < 10 && ipc->isOpen(); ++i)
            ipc->waitForSingleMessage(5000);
        QCOMPARE(log, QStringList{ "close Connection closed by peer" });
        QCOMPARE(handler.events.last(), QStringLiteral("closed"));
        child.kill();
        child.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(tst_IPC)
#include "tst_ipc.moc"
