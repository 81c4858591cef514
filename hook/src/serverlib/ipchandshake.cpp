#include "ipchandshake.h"

#include "ipcmessage.h"
#include "messagechannel.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QTimerEvent>

namespace Wexel {

namespace {
// A rejection must stay a failure even when its text is empty.
const char EmptyRejection[] = "Handshake rejected without a reason";
}

IPCHandshake::IPCHandshake(const IPCClientData &data, AsyncMessageChannel *channel,
                           int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_data(data)
    , m_channel(channel)
    , m_timeoutMs(timeoutMs)
{
}

IPCHandshake::~IPCHandshake() = default;

QString IPCHandshake::formatProtocolVersion(quint32 version)
{
    return QStringLiteral("%1.%2.%3")
        .arg(version >> 24, 0, 16)
        .arg((version >> 16) & 0xff, 0, 16)
        .arg((version >> 8) & 0xff, 0, 16);
}

QByteArray IPCHandshake::handshakeMessage(const IPCClientDataResult &result)
{
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setVersion(IPCMessage::StreamVersion);
    stream << qint32(0) << qint32(0) << qint32(ProtocolVersion) << qint32(MinimumProtocolVersion);
    if (result.isError()) {
        stream << qint32(1) << result.errorMessage();
    } else {
        const IPCClientData &data = result.value();
        stream << qint32(0) << data.id << data.runnerId << data.kind << data.name;
    }
    return message;
}

QByteArray IPCHandshake::handshakeEndMessage()
{
    IPCMessage::Header header;
    header.destination = IPCMessage::BroadcastAddress;
    header.type = IPCMessage::HandshakeEndMessage;
    return IPCMessage::createHeader(header);
}

bool IPCHandshake::sendHandshake(AsyncMessageChannel *channel, const IPCClientDataResult &result)
{
    return channel && channel->enqueueMessage(handshakeMessage(result))
        && channel->enqueueMessage(handshakeEndMessage());
}

IPCClientDataResult IPCHandshake::processHandshake(const QByteArray &message)
{
    if (message.size() <= 27)
        return IPCClientDataResult::error(QStringLiteral("Protocol error: handshake header too short"));
    QDataStream stream(message);
    stream.setVersion(IPCMessage::StreamVersion);
    qint32 length = 0, identification = 0, version = 0, minimum = 0, rejected = 0;
    stream >> length >> identification;
    if (identification != 0)
        return IPCClientDataResult::error(QStringLiteral("Protocol error: invalid protocol identification"));
    stream >> version >> minimum;
    if (quint32(version) < MinimumProtocolVersion)
        return IPCClientDataResult::error(
            QStringLiteral("Incompatible protocol versions. Remote side is version %1 but we need at least %2")
                .arg(formatProtocolVersion(quint32(version)),
                     formatProtocolVersion(MinimumProtocolVersion)));
    if (quint32(minimum) > ProtocolVersion)
        return IPCClientDataResult::error(
            QStringLiteral("Incompatible protocol versions. We are version %1 but remote side expects at least %2")
                .arg(formatProtocolVersion(ProtocolVersion), formatProtocolVersion(quint32(minimum))));
    stream >> rejected;
    if (rejected != 0) {
        QString text;
        stream >> text;
        return IPCClientDataResult::error(text.isEmpty() ? QString::fromLatin1(EmptyRejection) : text);
    }
    // Values missing at the end read as 0 and an empty name.
    IPCClientData data;
    stream >> data.id >> data.runnerId >> data.kind;
    if (stream.status() == QDataStream::Ok)
        stream >> data.name;
    if (stream.status() != QDataStream::Ok)
        data.name.clear();
    return IPCClientDataResult::success(data);
}

IPCClientDataResult IPCHandshake::synchronous(const IPCClientData &data, MessageChannel *channel,
                                              int timeoutMs)
{
    if (!sendHandshake(channel, IPCClientDataResult::success(data)))
        return IPCClientDataResult::error(QStringLiteral("Connection closed while sending handshake"));
    const FunctionCallResult<QByteArray> message = channel->waitForSingleMessage(timeoutMs);
    if (message.isError())
        return IPCClientDataResult::error(QStringLiteral("%1 during handshake").arg(message.errorMessage()));
    return processHandshake(message.value());
}

void IPCHandshake::start()
{
    // Listen before sending: a channel may deliver the answer inside the send.
    m_arrived = connect(m_channel, &AsyncMessageChannel::messageArrived, this,
                        &IPCHandshake::onMessageArrived);
    m_closed = connect(m_channel, &AsyncMessageChannel::channelClosed, this,
                       &IPCHandshake::onChannelClosed);
    if (!sendHandshake(m_channel, IPCClientDataResult::success(m_data))) {
        done(IPCClientDataResult::error(QStringLiteral("Connection closed when sending handshake")));
        return;
    }
    if (!m_done)
        m_timerId = startTimer(m_timeoutMs, Qt::CoarseTimer);
}

void IPCHandshake::startDelayed(int delayMs)
{
    m_startTimerId = startTimer(delayMs, Qt::CoarseTimer);
}

void IPCHandshake::onMessageArrived(const QByteArray &message)
{
    done(processHandshake(message));
}

void IPCHandshake::onChannelClosed()
{
    done(IPCClientDataResult::error(QStringLiteral("Connection closed during handshake")));
}

void IPCHandshake::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId) {
        done(IPCClientDataResult::error(QStringLiteral("Handshake timeout")));
    } else if (event->timerId() == m_startTimerId) {
        killTimer(m_startTimerId);
        m_startTimerId = -1;
        start();
    } else {
        QObject::timerEvent(event);
    }
}

void IPCHandshake::finished(const IPCClientDataResult &)
{
}

void IPCHandshake::done(const IPCClientDataResult &result)
{
    if (m_done)
        return;
    m_done = true;
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    disconnect(m_arrived);
    disconnect(m_closed);
    finished(result);
    Q_EMIT finished(m_channel, result);
    deleteLater();
}

} // namespace Wexel
