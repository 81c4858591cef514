#include "asyncipc.h"

#include "asyncmessagechannel.h"
#include "chunkedmessagereceiver.h"
#include "chunkedmessagesender.h"
#include "ipcresponsehandleriface.h"
#include "tcpmessagechannel.h"

#include <QtCore/QDataStream>
#include <QtCore/QPointer>
#include <QtCore/QTimerEvent>

#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <map>
#include <memory>
#include <set>

namespace Wexel {

using namespace IPCMessage;

namespace {

// An error reply must stay a failure even when its text is empty.
const char EmptyErrorReply[] = "Call failed without a reason";

// A message being assembled: an incoming call or send, or the pending reply
// of one of our calls.
struct Receiver
{
    quint32 type = 0;
    quint32 source = 0;
    quint32 destination = 0;
    qint32 callId = 0;
    // Pending replies: the peer called, its listener and its timer.
    quint32 peer = 0;
    ResponseListener<ArgumentList> *listener = nullptr;
    int timerId = -1;
    ChunkedMessageReceiver chunks;
};

using ReceiverPtr = std::unique_ptr<Receiver>;
using CallMap = std::map<quint32, ReceiverPtr>;

} // namespace

class IncomingCall;

class AsyncIPCPrivate
{
public:
    explicit AsyncIPCPrivate(AsyncIPC *q) : q_ptr(q) {}

    IPCResponseHandlerIface *handlerOrDefault() const;
    QString sendMessage(quint32 destination, qint32 callId, quint32 type, quint32 flags,
                        const std::function<void(QDataStream &)> &write);
    ReceiverPtr takeReceiver(quint32 peer, quint32 callId);
    void answer(Receiver *pending, const FunctionCallResult<ArgumentList> &result);
    void cancelOutgoingCalls(const QString &text);
    void notifyPeerGone(quint32 peer);
    void finalize(ReceiverPtr receiver);
    void finalizeSend(Receiver *receiver);
    void finalizeCall(Receiver *receiver);
    void finalizeReply(Receiver *receiver);

    AsyncIPC *q_ptr;
    std::map<quint32, CallMap> receivers;
    std::map<int, quint32> timers; // timer id to call id
    std::set<IncomingCall *> waitingCalls;
    int defaultCallTimeout = AsyncIPC::DefaultCallTimeout;
    qint32 callId = 0;
    AsyncIPC::ClientData data;
    QPointer<AsyncMessageChannel> channel;
    IPCResponseHandlerIface *handler = nullptr;
    Q_DECLARE_PUBLIC(AsyncIPC)
};

// A call waiting for its handler's answer; it answers once and deletes
// itself. Once its endpoint has gone, the answer only deletes it.
class IncomingCall : public ResponseListener<ArgumentList>
{
public:
    IncomingCall(AsyncIPCPrivate *d, quint32 peer, qint32 id) : m_d(d), m_peer(peer), m_id(id) {}

    void response(FunctionCallResult<ArgumentList> result) override
    {
        if (m_d) {
            m_d->waitingCalls.erase(this);
            m_d->q_ptr->callReply(m_peer, m_id, result);
        }
        delete this;
    }
    void detach() { m_d = nullptr; }

private:
    AsyncIPCPrivate *m_d;
    quint32 m_peer;
    qint32 m_id;
};

IPCResponseHandlerIface *AsyncIPCPrivate::handlerOrDefault() const
{
    static IPCResponseHandlerIface defaults;
    return handler ? handler : &defaults;
}

QString AsyncIPCPrivate::sendMessage(quint32 destination, qint32 id, quint32 type, quint32 flags,
                                     const std::function<void(QDataStream &)> &write)
{
    Header header;
    header.destination = destination;
    header.type = type;
    header.source = quint32(data.id);
    header.callId = id;
    header.flags = flags;
    ChunkedMessageSender sender(channel, header);
    sender.open(QIODevice::WriteOnly);
    QDataStream stream(&sender);
    stream.setVersion(StreamVersion);
    write(stream);
    sender.close();
    return sender.error();
}

ReceiverPtr AsyncIPCPrivate::takeReceiver(quint32 peer, quint32 id)
{
    const auto calls = receivers.find(peer);
    if (calls == receivers.end())
        return nullptr;
    const auto found = calls->second.find(id);
    if (found == calls->second.end())
        return nullptr;
    ReceiverPtr receiver = std::move(found->second);
    calls->second.erase(found);
    if (calls->second.empty())
        receivers.erase(calls);
    return receiver;
}

void AsyncIPCPrivate::answer(Receiver *pending, const FunctionCallResult<ArgumentList> &result)
{
    Q_Q(AsyncIPC);
    if (pending->timerId != -1) {
        q->killTimer(pending->timerId);
        timers.erase(pending->timerId);
        pending->timerId = -1;
    }
    if (pending->listener)
        pending->listener->response(result);
}

// The calls are taken out first: a listener may call again or cancel.
void AsyncIPCPrivate::cancelOutgoingCalls(const QString &text)
{
    const quint32 own = quint32(data.id);
    const auto calls = receivers.find(own);
    if (calls == receivers.end())
        return;
    CallMap pending = std::move(calls->second);
    receivers.erase(calls);
    for (auto &entry : pending)
        answer(entry.second.get(), FunctionCallResult<ArgumentList>::error(text));
}

void AsyncIPCPrivate::notifyPeerGone(quint32 peer)
{
    Q_Q(AsyncIPC);
    const QPointer<AsyncIPC> self(q);
    const quint32 own = quint32(data.id);
    std::vector<ReceiverPtr> gone;
    const auto calls = receivers.find(own);
    if (calls != receivers.end()) {
        for (auto it = calls->second.begin(); it != calls->second.end();) {
            if (it->second->type == ReplyMessage && it->second->peer == peer) {
                gone.push_back(std::move(it->second));
                it = calls->second.erase(it);
            } else {
                ++it;
            }
        }
        if (calls->second.empty())
            receivers.erase(calls);
    }
    if (peer != own)
        receivers.erase(peer);
    for (const ReceiverPtr &pending : gone) {
        answer(pending.get(), FunctionCallResult<ArgumentList>::error(QStringLiteral("Peer gone")));
        if (!self)
            return;
    }
    Q_EMIT q->peerGone(peer);
}

void AsyncIPCPrivate::finalize(ReceiverPtr receiver)
{
    switch (receiver->type) {
    case SendMessage:
        finalizeSend(receiver.get());
        break;
    case CallMessage:
        finalizeCall(receiver.get());
        break;
    case ReplyMessage:
        finalizeReply(receiver.get());
        break;
    }
}

void AsyncIPCPrivate::finalizeSend(Receiver *receiver)
{
    QString name;
    ArgumentList arguments;
    const QString failure = receiver->chunks.parseCall("Send", &name, &arguments);
    IPCResponseHandlerIface *target = handlerOrDefault();
    if (!failure.isEmpty())
        target->handleError(failure);
    else if (receiver->destination == BroadcastAddress)
        target->handleBroadcast(receiver->source, name, arguments);
    else
        target->handleSend(receiver->source, name, arguments);
}

void AsyncIPCPrivate::finalizeCall(Receiver *receiver)
{
    Q_Q(AsyncIPC);
    QString name;
    ArgumentList arguments;
    const QString failure = receiver->chunks.parseCall("Call", &name, &arguments);
    if (!failure.isEmpty()) {
        q->callReply(receiver->source, receiver->callId, FunctionCallResult<ArgumentList>::error(failure));
        return;
    }
    IPCResponseHandlerIface *target = handlerOrDefault();
    IncomingCall *call = nullptr;
    QString reason;
    // What the handler throws (a conversion, an allocation) is the call's
    // refusal, never the application's end.
    try {
        if (target->callRequest(receiver->source, receiver->callId, name, arguments))
            return;
        call = new IncomingCall(this, receiver->source, receiver->callId);
        waitingCalls.insert(call);
        target->handleCall(receiver->source, name, arguments, call);
        return;
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = QStringLiteral("an exception");
    }
    const auto error = FunctionCallResult<ArgumentList>::error(QStringLiteral("%1 threw %2").arg(name, reason));
    if (call && waitingCalls.count(call))
        call->response(error);
    else if (!call)
        q->callReply(receiver->source, receiver->callId, error);
}

void AsyncIPCPrivate::finalizeReply(Receiver *receiver)
{
    QString errorText;
    ArgumentList values;
    const QString failure = receiver->chunks.parseReply(&errorText, &values);
    if (!failure.isEmpty())
        answer(receiver, FunctionCallResult<ArgumentList>::error(failure));
    else if (receiver->chunks.flags() & ErrorFlag)
        answer(receiver, FunctionCallResult<ArgumentList>::error(
                             errorText.isEmpty() ? QString::fromLatin1(EmptyErrorReply) : errorText));
    else
        answer(receiver, FunctionCallResult<ArgumentList>::success(values));
}

AsyncIPC::AsyncIPC(AsyncMessageChannel *channel, const ClientData &data,
                   IPCResponseHandlerIface *handler, QObject *parent)
    : QObject(parent), d_ptr(new AsyncIPCPrivate(this))
{
    Q_D(AsyncIPC);
    d->data = data;
    d->channel = channel;
    d->handler = handler;
    if (channel) {
        channel->setParent(this);
        connect(channel, &AsyncMessageChannel::messageArrived, this, &AsyncIPC::onMessageArrived);
        connect(channel, &AsyncMessageChannel::channelClosed, this, &AsyncIPC::onChannelClosed);
    }
}

AsyncIPC::~AsyncIPC()
{
    Q_D(AsyncIPC);
    d->cancelOutgoingCalls(QStringLiteral("IPC destroyed"));
    d->receivers.clear();
    for (IncomingCall *call : d->waitingCalls)
        call->detach();
    d->waitingCalls.clear();
    if (d->channel)
        disconnect(d->channel, nullptr, this, nullptr);
}

IPCResponseHandlerIface *AsyncIPC::handler() const
{
    return d_func()->handler;
}

void AsyncIPC::setHandler(IPCResponseHandlerIface *handler)
{
    d_func()->handler = handler;
}

const AsyncIPC::ClientData &AsyncIPC::clientData() const
{
    return d_func()->data;
}

AsyncMessageChannel *AsyncIPC::channel() const
{
    return d_func()->channel;
}

int AsyncIPC::defaultCallTimeout() const
{
    return d_func()->defaultCallTimeout;
}

void AsyncIPC::setDefaultCallTimeout(int msecs)
{
    d_func()->defaultCallTimeout = msecs;
}

bool AsyncIPC::isOpen() const
{
    Q_D(const AsyncIPC);
    return d->channel && d->channel->isOpen();
}

FHostAddress AsyncIPC::peerAddress() const
{
    Q_D(const AsyncIPC);
    return d->channel ? d->channel->peerAddress() : FHostAddress();
}

quint16 AsyncIPC::peerPort() const
{
    Q_D(const AsyncIPC);
    return d->channel ? d->channel->peerPort() : 0;
}

std::string AsyncIPC::debugName() const
{
    Q_D(const AsyncIPC);
    return d->channel ? d->channel->debugName() : std::string();
}

int AsyncIPC::send(quint32 peer, const QString &name, const ArgumentList &arguments)
{
    Q_D(AsyncIPC);
    const qint32 id = d->callId = nextCallId(d->callId);
    const QPointer<AsyncIPC> self(this);
    const QString failure = d->sendMessage(peer, id, SendMessage, 0, [&](QDataStream &stream) {
        writeCall(stream, name, arguments);
    });
    if (!self || !failure.isEmpty() || !isOpen())
        return -1;
    return id;
}

int AsyncIPC::send(const QString &name, const ArgumentList &arguments)
{
    return send(ServerAddress, name, arguments);
}

// The pending reply is filed before the call goes out, because a channel
// may deliver the answer inside the send.
int AsyncIPC::asyncCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                        ResponseListener<ArgumentList> *listener, int timeoutMs)
{
    Q_D(AsyncIPC);
    const qint32 id = d->callId = nextCallId(d->callId);
    const quint32 own = quint32(d->data.id);
    auto pending = std::make_unique<Receiver>();
    pending->type = ReplyMessage;
    pending->callId = id;
    pending->peer = peer;
    pending->listener = listener;
    Receiver *filed = pending.get();
    d->receivers[own][quint32(id)] = std::move(pending);

    const QPointer<AsyncIPC> self(this);
    const QString failure = d->sendMessage(peer, id, CallMessage, 0, [&](QDataStream &stream) {
        writeCall(stream, name, arguments);
    });
    if (!self)
        return -1;
    const auto calls = d->receivers.find(own);
    const bool stillPending = calls != d->receivers.end() && calls->second.count(quint32(id))
        && calls->second.at(quint32(id)).get() == filed;
    if (!stillPending)
        return failure.isEmpty() ? id : -1; // answered inside the send
    if (!failure.isEmpty() || !isOpen()) {
        d->takeReceiver(own, quint32(id));
        if (listener)
            listener->error(failure.isEmpty() ? QStringLiteral("Channel closed")
                                              : QStringLiteral("Call failed: %1").arg(failure));
        return -1;
    }
    if (timeoutMs > 0) {
        filed->timerId = startTimer(timeoutMs, Qt::CoarseTimer);
        d->timers[filed->timerId] = quint32(id);
    }
    return id;
}

int AsyncIPC::asyncCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                        ResponseListener<ArgumentList> *listener)
{
    return asyncCall(peer, name, arguments, listener, defaultCallTimeout());
}

int AsyncIPC::asyncCall(const QString &name, const ArgumentList &arguments,
                        ResponseListener<ArgumentList> *listener)
{
    return asyncCall(ServerAddress, name, arguments, listener, defaultCallTimeout());
}

namespace {
// Near the most a QByteArray holds.
constexpr qsizetype MaxWholeReply = qsizetype(1) << 30;

// The reply's arguments as they go on the wire, written whole before any
// byte is sent; the reason when they cannot be.
QString writtenWhole(const ArgumentList &arguments, QByteArray *body)
{
    QString why;
    try {
        QDataStream stream(body, QIODevice::WriteOnly);
        stream.setVersion(StreamVersion);
        writeArguments(stream, arguments);
        // The stream takes raw data of at most an int's size at once.
        if (stream.status() == QDataStream::Ok && body->size() <= std::numeric_limits<int>::max())
            return QString();
        // A value without a stream form, or bytes past what an array or the
        // stream holds.
        why = body->size() >= MaxWholeReply ? QStringLiteral("the result is too large to send")
                                            : QStringLiteral("the result has a value that cannot be sent");
    } catch (const std::bad_alloc &) {
        why = QStringLiteral("the result is too large to send");
    } catch (const std::exception &e) {
        why = QStringLiteral("writing the result threw %1").arg(QString::fromLocal8Bit(e.what()));
    }
    body->clear();
    return why;
}
}

void AsyncIPC::callReply(quint32 peer, int id, const FunctionCallResult<ArgumentList> &result)
{
    Q_D(AsyncIPC);
    QByteArray body;
    QString failure = result.isError() ? result.errorMessage() : writtenWhole(result.value(), &body);
    const quint32 flags = result.isError() || !failure.isEmpty() ? quint32(ErrorFlag) : 0u;
    d->sendMessage(peer, id, ReplyMessage, flags, [&](QDataStream &stream) {
        if (flags & ErrorFlag)
            stream << failure;
        else
            stream.writeRawData(body.constData(), int(body.size()));
    });
}

void AsyncIPC::callReply(quint32 peer, int id, const ArgumentList &arguments)
{
    callReply(peer, id, FunctionCallResult<ArgumentList>::success(arguments));
}

void AsyncIPC::cancelAsyncCall(int id)
{
    Q_D(AsyncIPC);
    const ReceiverPtr pending = d->takeReceiver(quint32(d->data.id), quint32(id));
    if (pending && pending->timerId != -1) {
        killTimer(pending->timerId);
        d->timers.erase(pending->timerId);
    }
}

bool AsyncIPC::isCallCompleted(int id) const
{
    Q_D(const AsyncIPC);
    const auto calls = d->receivers.find(quint32(d->data.id));
    return calls == d->receivers.end() || !calls->second.count(quint32(id));
}

void AsyncIPC::closeSocket()
{
    Q_D(AsyncIPC);
    if (d->channel)
        d->channel->close();
    d->cancelOutgoingCalls(QStringLiteral("Connection closed"));
}

void AsyncIPC::onMessageArrived(const QByteArray &message)
{
    Q_D(AsyncIPC);
    Header header;
    const Route where = route(message, quint32(d->data.id), &header);
    switch (where) {
    case Drop:
        return;
    case PeerGone:
        d->notifyPeerGone(header.source);
        return;
    case Reassemble:
        break;
    default:
        d->handlerOrDefault()->handleError(routeError(where, header));
        return;
    }
    const quint32 key = header.type == ReplyMessage ? header.destination : header.source;
    const quint32 id = quint32(header.callId);
    CallMap *calls = nullptr;
    const auto found = d->receivers.find(key);
    if (found != d->receivers.end())
        calls = &found->second;
    Receiver *receiver = nullptr;
    if (calls && calls->count(id)) {
        receiver = calls->at(id).get();
    } else if (header.type == ReplyMessage) {
        return; // its call has ended
    } else {
        auto fresh = std::make_unique<Receiver>();
        fresh->type = header.type;
        fresh->source = header.source;
        fresh->destination = header.destination;
        fresh->callId = header.callId;
        receiver = fresh.get();
        d->receivers[key][id] = std::move(fresh);
    }
    receiver->chunks.addChunk(message);
    if (header.flags & MoreChunksFlag)
        return;
    d->finalize(d->takeReceiver(key, id));
}

void AsyncIPC::onChannelClosed()
{
    Q_D(AsyncIPC);
    const QPointer<AsyncIPC> self(this);
    d->cancelOutgoingCalls(QStringLiteral("Connection closed by peer"));
    if (!self)
        return;
    d->handlerOrDefault()->connectionClosed();
    if (self)
        Q_EMIT connectionClosed();
}

void AsyncIPC::timerEvent(QTimerEvent *event)
{
    Q_D(AsyncIPC);
    const auto timer = d->timers.find(event->timerId());
    if (timer == d->timers.end()) {
        QObject::timerEvent(event);
        return;
    }
    const quint32 id = timer->second;
    const ReceiverPtr pending = d->takeReceiver(quint32(d->data.id), id);
    if (!pending) {
        killTimer(event->timerId());
        d->timers.erase(timer);
        return;
    }
    d->answer(pending.get(), FunctionCallResult<ArgumentList>::error(QStringLiteral("Call timeout")));
}

namespace {

// The handshake of connectTo(): its result becomes an endpoint on the
// channel, or the listener's failure.
class ConnectingHandshake : public IPCHandshake
{
public:
    ConnectingHandshake(const IPCClientData &data, AsyncMessageChannel *channel,
                        ResponseListener<AsyncIPC *> *listener, bool ownsChannel)
        : IPCHandshake(data, channel, AsyncIPC::HandshakeTimeout)
        , m_listener(listener)
        , m_ownsChannel(ownsChannel)
    {
    }

protected:
    void finished(const IPCClientDataResult &result) override
    {
        AsyncMessageChannel *link = channel();
        if (!result.isError() && link) {
            m_listener->success(new AsyncIPC(link, result.value()));
            return;
        }
        // A channel opened here has no other owner to free it.
        if (m_ownsChannel && link)
            link->deleteLater();
        m_listener->error(result.isError() ? result.errorMessage()
                                           : QStringLiteral("Connection closed during handshake"));
    }

private:
    ResponseListener<AsyncIPC *> *m_listener;
    bool m_ownsChannel;
};

} // namespace

void AsyncIPC::connectTo(AsyncMessageChannel *channel, const ClientData &data,
                         ResponseListener<AsyncIPC *> *listener)
{
    (new ConnectingHandshake(data, channel, listener, false))->start();
}

void AsyncIPC::connectTo(const QString &host, quint16 port, const ClientData &data,
                         ResponseListener<AsyncIPC *> *listener)
{
    const auto opened = TCPMessageChannel::connectTo(host, port);
    if (opened.isError()) {
        listener->error(opened.errorMessage());
        return;
    }
    (new ConnectingHandshake(data, opened.value(), listener, true))->start();
}

} // namespace Wexel
