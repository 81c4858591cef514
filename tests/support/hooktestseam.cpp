#include "hooktestseam.h"

#include "asyncipc.h"
#include "autprocess.h"
#include "chunkedmessagereceiver.h"
#include "hook.h"
#include "ipc.h"
#include "ipcresponsehandleriface.h"
#include "nullmessagechannel.h"

#include <QtCore/QtEndian>

#include <vector>

using namespace Wexel;

namespace TestSupport {

namespace {

const char *const s_environment[][2] = {
    {"WEXEL_APPID", "2"},
    {"WEXEL_RECORD", "0"},
    {"WEXEL_NO_CRASHHANDLER", "1"},
};

void restoreVariable(const QByteArray &name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name.constData());
    else
        qputenv(name.constData(), value);
}

} // namespace

// The hook's end: it hands what the hook writes to the seam and gives the
// hook the queued frames of its peers.
class HookTestSeamChannel : public NullMessageChannel
{
public:
    explicit HookTestSeamChannel(HookTestSeam *seam) : m_seam(seam) {}

    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    bool enqueueMessage(QByteArray message) override
    {
        if (!m_open)
            return false;
        qToBigEndian<quint32>(quint32(message.size()), message.data());
        m_seam->hookWrote(message);
        return true;
    }
    FunctionCallResult<QByteArray> waitForSingleMessage(int) override
    {
        if (!m_open)
            return FunctionCallResult<QByteArray>::error(QStringLiteral("Connection is closed"));
        if (incoming.isEmpty())
            return FunctionCallResult<QByteArray>::error(QStringLiteral("Timeout expired"));
        const QByteArray frame = incoming.takeFirst();
        Q_EMIT messageArrived(frame);
        return FunctionCallResult<QByteArray>::success(frame);
    }
    bool dispatchMessages() override
    {
        while (m_open && !incoming.isEmpty())
            Q_EMIT messageArrived(incoming.takeFirst());
        return m_open;
    }
    void endFromPeer()
    {
        m_open = false;
        Q_EMIT channelClosed();
    }

    QList<QByteArray> incoming;

private:
    HookTestSeam *m_seam;
    bool m_open = true;
};

namespace {

// A peer's end: what the peer writes waits for the hook.
class PeerChannel : public NullMessageChannel
{
public:
    explicit PeerChannel(QPointer<HookTestSeamChannel> *hookSide) : m_hookSide(hookSide) {}
    bool isOpen() const override { return true; }
    bool enqueueMessage(QByteArray message) override
    {
        if (!*m_hookSide || !(*m_hookSide)->isOpen())
            return false;
        qToBigEndian<quint32>(quint32(message.size()), message.data());
        (*m_hookSide)->incoming.append(message);
        return true;
    }

private:
    QPointer<HookTestSeamChannel> *m_hookSide;
};

} // namespace

// One peer of the hook, the runner or another: it frames what the seam
// sends in its name, keeps the replies it gets and answers the hook's calls.
class HookTestSeamPeer : public IPCResponseHandlerIface
{
public:
    HookTestSeamPeer(HookTestSeam *seam, quint32 id)
    {
        IPCClientData own;
        own.id = qint32(id);
        own.name = QStringLiteral("peer");
        ipc = new AsyncIPC(new PeerChannel(&seam->m_channel), own, this);
    }
    ~HookTestSeamPeer() override
    {
        // Its pending calls end here, while their listeners still live.
        delete ipc;
    }

    int startCall(const QString &name, const ArgumentList &arguments)
    {
        auto listener = std::make_unique<Reply>(this);
        Reply *raw = listener.get();
        listeners.push_back(std::move(listener));
        const int id = ipc->asyncCall(HookTestSeam::OwnId, name, arguments, raw, 0);
        raw->id = id;
        return id;
    }

    using IPCResponseHandlerIface::handleCall;
    void handleCall(quint32, const QString &name, const ArgumentList &,
                    ResponseListener<ArgumentList> *listener) override
    {
        const auto found = answers.find(name);
        if (found == answers.end())
            listener->error(QStringLiteral("Unknown function ") + name);
        else
            listener->response(found.value());
    }

    struct Reply : ResponseListener<ArgumentList>
    {
        explicit Reply(HookTestSeamPeer *peer) : peer(peer) {}
        void response(FunctionCallResult<ArgumentList> result) override
        {
            if (id != -1)
                peer->replies.insert(id, result);
        }
        HookTestSeamPeer *peer;
        int id = -1;
    };

    AsyncIPC *ipc = nullptr;
    std::vector<std::unique_ptr<Reply>> listeners;
    QHash<int, FunctionCallResult<ArgumentList>> replies;
    QHash<QString, FunctionCallResult<ArgumentList>> answers;
};

HookTestSeam::HookTestSeam(Wrapper *wrapper, PlatformPlugin *plugin, int flags)
{
    if (Hook::instance())
        qFatal("HookTestSeam: another hook is alive");
    for (const auto &variable : s_environment) {
        const QByteArray name(variable[0]);
        m_savedEnvironment.insert(name, qEnvironmentVariableIsSet(variable[0]) ? qgetenv(variable[0])
                                                                               : QByteArray());
        qputenv(variable[0], variable[1]);
    }

    auto *channel = new HookTestSeamChannel(this);
    m_channel = channel;
    // The hook-up waits for this before the constructor returns.
    peer(RunnerId)->ipc->send(OwnId, QStringLiteral("initDone"), {});

    IPCClientData own;
    own.id = qint32(OwnId);
    own.runnerId = qint32(RunnerId);
    own.kind = 4;
    own.name = QStringLiteral("seam");
    m_hook = new Hook(new IPC(channel, own), int(RunnerId), wrapper, new AUTProcess, plugin, flags);
    deliverPending();
}

HookTestSeam::~HookTestSeam()
{
    delete m_hook.data();
    m_peers.clear();
    for (auto it = m_savedEnvironment.cbegin(); it != m_savedEnvironment.cend(); ++it)
        restoreVariable(it.key(), it.value());
}

Hook *HookTestSeam::hook() const
{
    return m_hook.data();
}

QList<HookTestSeam::Message> HookTestSeam::messagesNamed(const QString &name) const
{
    QList<Message> found;
    for (const Message &message : m_messages) {
        if (message.name == name)
            found.append(message);
    }
    return found;
}

QList<HookTestSeam::Message> HookTestSeam::messagesTo(quint32 peerId) const
{
    QList<Message> found;
    for (const Message &message : m_messages) {
        if (message.peer == peerId)
            found.append(message);
    }
    return found;
}

HookTestSeamPeer *HookTestSeam::peer(quint32 id)
{
    std::unique_ptr<HookTestSeamPeer> &slot = m_peers[id];
    if (!slot)
        slot = std::make_unique<HookTestSeamPeer>(this, id);
    return slot.get();
}

void HookTestSeam::send(const QString &name, const ArgumentList &arguments)
{
    sendFrom(RunnerId, name, arguments);
}

void HookTestSeam::sendFrom(quint32 peerId, const QString &name, const ArgumentList &arguments)
{
    peer(peerId)->ipc->send(OwnId, name, arguments);
    deliverPending();
}

FunctionCallResult<ArgumentList> HookTestSeam::call(const QString &name, const ArgumentList &arguments)
{
    return callFrom(RunnerId, name, arguments);
}

FunctionCallResult<ArgumentList> HookTestSeam::callFrom(quint32 peerId, const QString &name,
                                                        const ArgumentList &arguments)
{
    return reply(startCallFrom(peerId, name, arguments), peerId);
}

int HookTestSeam::startCall(const QString &name, const ArgumentList &arguments)
{
    return startCallFrom(RunnerId, name, arguments);
}

int HookTestSeam::startCallFrom(quint32 peerId, const QString &name, const ArgumentList &arguments)
{
    const int id = peer(peerId)->startCall(name, arguments);
    deliverPending();
    return id;
}

bool HookTestSeam::isAnswered(int id, quint32 peerId) const
{
    const auto found = m_peers.find(peerId);
    return found != m_peers.end() && found->second->replies.contains(id);
}

FunctionCallResult<ArgumentList> HookTestSeam::reply(int id, quint32 peerId) const
{
    if (!isAnswered(id, peerId))
        return FunctionCallResult<ArgumentList>::error(QStringLiteral("No reply"));
    return m_peers.find(peerId)->second->replies.value(id);
}

void HookTestSeam::setPeerAnswer(const QString &name, const FunctionCallResult<ArgumentList> &answer,
                                 quint32 peerId)
{
    peer(peerId)->answers.insert(name, answer);
}

void HookTestSeam::setEventRecordingEnabled(bool on)
{
    send(QStringLiteral("setEventRecordingEnabled"), {on});
}

void HookTestSeam::setNamingScheme(int scheme)
{
    send(QStringLiteral("namingScheme"), {scheme});
}

void HookTestSeam::setSpyGui(bool on)
{
    send(QStringLiteral("spyGUI"), {on});
}

void HookTestSeam::setGuiBlocked(bool blocked)
{
    send(QStringLiteral("blockGUI"), {blocked});
}

void HookTestSeam::disableEventCompression()
{
    send(QStringLiteral("setDisableEventCompression"));
}

void HookTestSeam::enableEventCompression(const QString &eventType, bool on)
{
    call(QStringLiteral("enableEventCompression"), {eventType, on});
}

void HookTestSeam::closeConnection()
{
    if (m_channel)
        m_channel->endFromPeer();
}

void HookTestSeam::deliverPending()
{
    if (m_channel)
        m_channel->dispatchMessages();
}

void HookTestSeam::hookWrote(const QByteArray &frame)
{
    IPCMessage::Header header;
    if (!IPCMessage::readHeader(frame, &header))
        return;
    if (header.type == IPCMessage::ReplyMessage) {
        const auto found = m_peers.find(header.destination);
        if (found != m_peers.end())
            found->second->ipc->onMessageArrived(frame);
        return;
    }
    if (header.type != IPCMessage::CallMessage && header.type != IPCMessage::SendMessage)
        return;
    QList<QByteArray> &chunks = m_partial[header.callId];
    chunks.append(frame);
    if (header.flags & IPCMessage::MoreChunksFlag)
        return;
    const QList<QByteArray> whole = m_partial.take(header.callId);
    ChunkedMessageReceiver receiver;
    for (const QByteArray &chunk : whole)
        receiver.addChunk(chunk);
    Message message;
    message.peer = header.destination;
    message.call = header.type == IPCMessage::CallMessage;
    const QString failure = receiver.parseCall(message.call ? "Call" : "Send", &message.name,
                                               &message.arguments);
    if (!failure.isEmpty())
        qWarning("HookTestSeam: %s", qPrintable(failure));
    m_messages.append(message);
    if (message.call) {
        const auto found = m_peers.find(header.destination);
        if (found != m_peers.end()) {
            for (const QByteArray &chunk : whole)
                found->second->ipc->onMessageArrived(chunk);
        }
    }
}

} // namespace TestSupport
