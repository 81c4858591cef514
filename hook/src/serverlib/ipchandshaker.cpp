#include "ipchandshaker.h"

#include "asyncmessagechannel.h"

#include <QtCore/QTimerEvent>

namespace Wexel {

IPCHandshaker::IPCHandshaker(QObject *parent, int timeoutMs)
    : QObject(parent), m_timeoutMs(timeoutMs)
{
}

IPCHandshaker::~IPCHandshaker() = default;

void IPCHandshaker::addChannel(AsyncMessageChannel *channel)
{
    connect(channel, &AsyncMessageChannel::messageArrived, this, &IPCHandshaker::onMessageArrived);
    connect(channel, &AsyncMessageChannel::channelClosed, this, &IPCHandshaker::onChannelClosed);
    m_timers.insert(channel, startTimer(m_timeoutMs, Qt::CoarseTimer));
}

void IPCHandshaker::forget(AsyncMessageChannel *channel)
{
    const auto timer = m_timers.find(channel);
    if (timer != m_timers.end()) {
        killTimer(timer.value());
        m_timers.erase(timer);
    }
    disconnect(channel, nullptr, this, nullptr);
}

void IPCHandshaker::onMessageArrived(const QByteArray &message)
{
    auto *channel = qobject_cast<AsyncMessageChannel *>(sender());
    if (!channel || !m_timers.contains(channel))
        return;
    forget(channel);
    IPCClientDataResult answer = IPCHandshake::processHandshake(message);
    if (!answer.isError())
        answer = acceptClientData(answer.value());
    if (!IPCHandshake::sendHandshake(channel, answer)) {
        emitChannelRejected(channel, QStringLiteral("Connection closed during handshake"));
        return;
    }
    if (answer.isError())
        emitChannelRejected(channel, answer.errorMessage());
    else
        Q_EMIT newChannel(channel, answer.value());
}

void IPCHandshaker::onChannelClosed()
{
    auto *channel = qobject_cast<AsyncMessageChannel *>(sender());
    if (channel && m_timers.contains(channel))
        emitChannelRejected(channel, QStringLiteral("Connection closed during handshake"));
}

void IPCHandshaker::timerEvent(QTimerEvent *event)
{
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
        if (it.value() == event->timerId()) {
            emitChannelRejected(it.key(), QStringLiteral("Handshake timeout"));
            return;
        }
    }
}

void IPCHandshaker::emitChannelRejected(AsyncMessageChannel *channel, const QString &reason)
{
    forget(channel);
    Q_EMIT channelRejected(channel, reason);
    channel->close();
    channel->deleteLater();
}

} // namespace Wexel
