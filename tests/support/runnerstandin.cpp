#include "runnerstandin.h"

#include "asyncipc.h"
#include "eventdata.h"
#include "fhostaddress.h"
#include "fsocket.h"
#include "ipcresponsehandleriface.h"
#include "tcpmessagechannel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutexLocker>
#include <QtCore/QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

using namespace Wexel;

// One attached hook: its endpoint and the handler that serves it.
class RunnerConnection : public QObject, public IPCResponseHandlerIface
{
public:
    RunnerConnection(RunnerStandIn *runner, AsyncMessageChannel *channel, quint32 hookPeer)
        : QObject(runner), m_runner(runner), m_hookPeer(hookPeer)
    {
        IPCClientData own;
        own.id = qint32(AsyncIPC::ServerAddress);
        own.name = QStringLiteral("runner");
        m_ipc = new AsyncIPC(channel, own, this, this);
    }

    AsyncIPC *ipc() const { return m_ipc; }
    quint32 hookPeer() const { return m_hookPeer; }

    using IPCResponseHandlerIface::handleCall;

    void handleSend(quint32 peer, const QString &name, const ArgumentList &arguments) override
    {
        m_runner->record({ peer, name, arguments });
        if (name == QLatin1String("subprocessHooked") && m_runner->answersHookUp())
            m_ipc->send(peer, QStringLiteral("initDone"), {});
    }

    bool callRequest(quint32 peer, int id, const QString &name, const ArgumentList &arguments) override
    {
        const RunnerAnswer answer = m_runner->answerFor(name);
        switch (answer.kind) {
        case RunnerAnswer::Silent:
            return true;
        case RunnerAnswer::Close:
            // Not inside the channel's own delivery.
            QMetaObject::invokeMethod(this, [this] { m_ipc->closeSocket(); }, Qt::QueuedConnection);
            return true;
        case RunnerAnswer::CallHook:
            m_ipc->asyncCall(peer, answer.text, arguments, new Forward(m_ipc, peer, id), 0);
            return true;
        default:
            return false;
        }
    }

    void handleCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                    ResponseListener<ArgumentList> *listener) override
    {
        const RunnerAnswer answer = m_runner->answerFor(name);
        switch (answer.kind) {
        case RunnerAnswer::Values:
            listener->success(answer.values);
            break;
        case RunnerAnswer::Error:
            listener->error(answer.text);
            break;
        case RunnerAnswer::SendThenEcho:
            m_ipc->send(peer, answer.text, arguments);
            listener->success(arguments);
            break;
        default:
            listener->success(arguments);
            break;
        }
    }

    // Answers a call that the stand-in took with its hook's reply.
    class Forward : public ResponseListener<ArgumentList>
    {
    public:
        Forward(AsyncIPC *ipc, quint32 peer, int id) : m_ipc(ipc), m_peer(peer), m_id(id) {}
        void response(FunctionCallResult<ArgumentList> result) override
        {
            if (m_ipc)
                m_ipc->callReply(m_peer, m_id, result);
            delete this;
        }

    private:
        QPointer<AsyncIPC> m_ipc;
        quint32 m_peer;
        int m_id;
    };

    // Records the hook's answer to a call of the stand-in's own.
    class Recorder : public ResponseListener<ArgumentList>
    {
    public:
        explicit Recorder(RunnerStandIn *runner) : m_runner(runner) {}
        void response(FunctionCallResult<ArgumentList> result) override
        {
            if (m_runner)
                m_runner->recordHookReply(result);
            delete this;
        }

    private:
        QPointer<RunnerStandIn> m_runner;
    };

private:
    RunnerStandIn *m_runner;
    AsyncIPC *m_ipc = nullptr;
    quint32 m_hookPeer;
};

RunnerStandIn::RunnerStandIn(QObject *parent, int handshakeTimeoutMs)
    : IPCHandshaker(parent, handshakeTimeoutMs)
{
    connect(this, &IPCHandshaker::newChannel, this, [this](AsyncMessageChannel *channel, const IPCClientData &data) {
        m_connections.append(new RunnerConnection(this, channel, quint32(data.id)));
    });
    connect(this, &IPCHandshaker::channelRejected, this, [this](AsyncMessageChannel *, const QString &reason) {
        const QMutexLocker lock(&m_mutex);
        m_rejections.append(reason);
    });
}

RunnerStandIn::~RunnerStandIn()
{
    delete m_notifier;
    delete m_server;
}

void RunnerStandIn::setAnswer(const QString &function, const RunnerAnswer &answer)
{
    const QMutexLocker lock(&m_mutex);
    m_answers.insert(function, answer);
}

RunnerAnswer RunnerStandIn::answerFor(const QString &function) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_answers.constFind(function);
    if (found != m_answers.constEnd())
        return found.value();
    RunnerAnswer unknown;
    unknown.kind = RunnerAnswer::Error;
    unknown.text = QStringLiteral("Unknown function %1").arg(function);
    return unknown;
}

void RunnerStandIn::setHandshakeSilent(bool silent)
{
    m_handshakeSilent = silent;
}

void RunnerStandIn::setAnswerHookUp(bool answer)
{
    const QMutexLocker lock(&m_mutex);
    m_answerHookUp = answer;
}

bool RunnerStandIn::answersHookUp() const
{
    const QMutexLocker lock(&m_mutex);
    return m_answerHookUp;
}

QList<RunnerStandIn::Message> RunnerStandIn::sends() const
{
    const QMutexLocker lock(&m_mutex);
    return m_sends;
}

QList<FunctionCallResult<ArgumentList>> RunnerStandIn::hookReplies() const
{
    const QMutexLocker lock(&m_mutex);
    return m_hookReplies;
}

QStringList RunnerStandIn::rejections() const
{
    const QMutexLocker lock(&m_mutex);
    return m_rejections;
}

int RunnerStandIn::connectionCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_nextPeer - 2;
}

int RunnerStandIn::sendCount(const QString &name) const
{
    const QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const Message &message : m_sends)
        count += message.name == name ? 1 : 0;
    return count;
}

QStringList RunnerStandIn::recordedCalls(bool names) const
{
    QStringList calls;
    for (const Message &message : sends()) {
        if (message.name != QLatin1String("recordEvent") || message.arguments.isEmpty())
            continue;
        QDataStream stream(message.arguments.first().toByteArray());
        stream.setVersion(3);
        EventData data;
        data.readObject(stream);
        if (data.type() == EventData::ApplicationStarted) {
            calls << QStringLiteral("<application started>");
            continue;
        }
        QString line = (data.type() == EventData::MethodCall ? data.methodName() : data.eventName())
            + QLatin1Char('(') + data.objectId();
        for (int i = 0; i < data.numArguments(); ++i) {
            line += QStringLiteral(", ") + (names ? data.argument(i).name() + QLatin1Char('=') : QString())
                + data.argument(i).valueText();
        }
        calls << line + QLatin1Char(')');
    }
    return calls;
}

QByteArray RunnerStandIn::attachEnvironment()
{
    return "WEXEL_RUNNERID=1\nWEXEL_APPID=1\nWEXEL_SERVERADDRESS=127.0.0.1\nWEXEL_PORT=4322\n"
           "WEXEL_RECORD=0\nWEXEL_NO_CRASHHANDLER=1\n";
}

quint16 RunnerStandIn::unusedPort()
{
    FSocket probe;
    return probe.bind(FHostAddress(0x7f000001u), 0) ? probe.localPort() : 0;
}

void RunnerStandIn::record(const Message &message)
{
    const QMutexLocker lock(&m_mutex);
    m_sends.append(message);
}

void RunnerStandIn::recordHookReply(const FunctionCallResult<ArgumentList> &result)
{
    const QMutexLocker lock(&m_mutex);
    m_hookReplies.append(result);
}

quint16 RunnerStandIn::listen()
{
    m_server = new FSocket;
    if (!m_server->bind(FHostAddress(0x7f000001u), 0) || !m_server->listen(8))
        return 0;
    m_notifier = new QSocketNotifier(qintptr(m_server->descriptor()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RunnerStandIn::acceptPending);
    return m_server->localPort();
}

namespace {

bool readExactly(FSocket *socket, char *data, int size, int timeoutMs)
{
    for (int done = 0; done < size;) {
        bool timedOut = false;
        if (socket->waitForMore(timeoutMs, &timedOut) <= 0 || timedOut)
            return false;
        const int n = socket->readBlock(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool RunnerStandIn::waitForAttachPort(quint16 port, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray hello("wexelattachwatcher");
    for (;;) {
        FSocket probe;
        QByteArray heard(hello.size(), '\0');
        if (probe.connectToHost(QStringLiteral("127.0.0.1"), port)
            && readExactly(&probe, heard.data(), heard.size(), 10000) && heard == hello
            && probe.writeBlock("\n\n", 2) == 2 && probe.waitForDisconnected(10000)) {
            return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

bool RunnerStandIn::attachTo(quint16 port, const QByteArray &environment, bool eager)
{
    auto socket = std::make_unique<FSocket>();
    if (!socket->connectToHost(QStringLiteral("127.0.0.1"), port))
        return false;
    const QByteArray text = environment + "\n";
    if (eager && socket->writeBlock(text.constData(), text.size()) != text.size())
        return false;
    const QByteArray hello("wexelattachwatcher");
    QByteArray heard(hello.size(), '\0');
    if (!readExactly(socket.get(), heard.data(), heard.size(), 10000) || heard != hello)
        return false;
    if (!eager && socket->writeBlock(text.constData(), text.size()) != text.size())
        return false;
    char ok[2];
    if (!readExactly(socket.get(), ok, 2, 10000) || ok[0] != 'o' || ok[1] != 'k')
        return false;
    m_attachedDescriptors.append(socket->descriptor());
    addChannel(new TCPMessageChannel(socket.release(), this));
    return true;
}

void RunnerStandIn::acceptPending()
{
    const int descriptor = m_server->accept();
    if (descriptor < 0)
        return;
    auto *channel = new TCPMessageChannel(new FSocket(descriptor), this);
    if (m_handshakeSilent) {
        // Closes when the hook does.
        connect(channel, &AsyncMessageChannel::channelClosed, channel, &QObject::deleteLater);
        return;
    }
    addChannel(channel);
}

IPCClientDataResult RunnerStandIn::acceptClientData(const IPCClientData &data)
{
    IPCClientData answer = data;
    const QMutexLocker lock(&m_mutex);
    answer.id = m_nextPeer++;
    answer.runnerId = qint32(AsyncIPC::ServerAddress);
    return IPCClientDataResult::success(answer);
}

void RunnerStandIn::callHook(const QString &name, const ArgumentList &arguments)
{
    if (m_connections.isEmpty() || !m_connections.last())
        return;
    RunnerConnection *hook = m_connections.last();
    hook->ipc()->asyncCall(hook->hookPeer(), name, arguments, new RunnerConnection::Recorder(this), 0);
}

void RunnerStandIn::sendToHook(const QString &name, const ArgumentList &arguments)
{
    if (m_connections.isEmpty() || !m_connections.last())
        return;
    RunnerConnection *hook = m_connections.last();
    hook->ipc()->send(hook->hookPeer(), name, arguments);
}

void RunnerStandIn::closeConnections()
{
    for (const QPointer<RunnerConnection> &hook : qAsConst(m_connections)) {
        if (hook)
            hook->ipc()->closeSocket();
    }
}

void RunnerStandIn::resetConnections()
{
    const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    for (const int descriptor : qAsConst(m_attachedDescriptors)) {
        const linger reset{1, 0};
        ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // The socket goes with a reset; its number stays taken until the
        // channel closes it, so nothing else reads through it meanwhile.
        ::dup2(placeholder, descriptor);
    }
    m_attachedDescriptors.clear();
    if (placeholder >= 0)
        ::close(placeholder);
}

RunnerStandInThread::RunnerStandInThread(const std::function<void(RunnerStandIn *)> &setUp)
{
    m_runner = new RunnerStandIn;
    if (setUp)
        setUp(m_runner);
    m_runner->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_runner, &RunnerStandIn::listen, Qt::BlockingQueuedConnection, &m_port);
}

RunnerStandInThread::~RunnerStandInThread()
{
    QMetaObject::invokeMethod(m_runner, [this] { delete m_runner; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void RunnerStandInThread::callHook(const QString &name, const ArgumentList &arguments)
{
    QMetaObject::invokeMethod(m_runner, [=] { m_runner->callHook(name, arguments); }, Qt::QueuedConnection);
}

void RunnerStandInThread::attachTo(quint16 port, const QByteArray &environment)
{
    QMetaObject::invokeMethod(m_runner, [=] { m_runner->attachTo(port, environment); }, Qt::QueuedConnection);
}

namespace {

template<typename Condition>
bool waitFor(Condition condition, QDeadlineTimer deadline)
{
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

FunctionCallResult<ArgumentList> RunnerStandInThread::callAndWait(const QString &name, const ArgumentList &arguments,
                                                                   int timeoutMs)
{
    const qsizetype before = m_runner->hookReplies().size();
    callHook(name, arguments);
    if (!waitFor([&] { return m_runner->hookReplies().size() > before; }, QDeadlineTimer(timeoutMs)))
        return FunctionCallResult<ArgumentList>::error(name + QStringLiteral(": no answer"));
    return m_runner->hookReplies().at(before);
}

bool RunnerStandInThread::attachAndHookUp(quint16 port, int timeoutMs, const QByteArray &extraEnvironment)
{
    const QDeadlineTimer deadline(timeoutMs);
    const int logs = m_runner->sendCount(QStringLiteral("log"));
    m_runner->setAnswerHookUp(true);
    attachTo(port, RunnerStandIn::attachEnvironment() + extraEnvironment);
    // "Application connected..." and "Hook-up completed...".
    return waitFor([&] { return m_runner->sendCount(QStringLiteral("log")) >= logs + 2; }, deadline);
}

void RunnerStandInThread::sendToHook(const QString &name, const ArgumentList &arguments)
{
    QMetaObject::invokeMethod(m_runner, [=] { m_runner->sendToHook(name, arguments); }, Qt::QueuedConnection);
}

void RunnerStandInThread::closeConnections()
{
    QMetaObject::invokeMethod(m_runner, [this] { m_runner->closeConnections(); }, Qt::QueuedConnection);
}

void RunnerStandInThread::resetConnections()
{
    QMetaObject::invokeMethod(m_runner, [this] { m_runner->resetConnections(); }, Qt::QueuedConnection);
}
