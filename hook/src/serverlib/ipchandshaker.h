#ifndef WEXEL_IPCHANDSHAKER_H
#define WEXEL_IPCHANDSHAKER_H

#include "ipchandshake.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

namespace Wexel {

class AsyncMessageChannel;

// The accepting side of the handshake, for any number of channels: it waits
// for each one's handshake, answers it with acceptClientData() and hands the
// accepted channel on. The runner's end does this; the hook never does.
class IPCHandshaker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(IPCHandshaker)

public:
    IPCHandshaker(QObject *parent, int timeoutMs);
    ~IPCHandshaker() override;

Q_SIGNALS:
    // The channel now belongs to whoever takes the signal.
    void newChannel(Wexel::AsyncMessageChannel *channel, const Wexel::IPCClientData &data);
    // The channel is closed and deleted later.
    void channelRejected(Wexel::AsyncMessageChannel *channel, const QString &reason);

public Q_SLOTS:
    void addChannel(Wexel::AsyncMessageChannel *channel);

protected:
    void timerEvent(QTimerEvent *event) override;
    // The client data the connecting side is to use, or why it is refused.
    virtual IPCClientDataResult acceptClientData(const IPCClientData &data) = 0;

private Q_SLOTS:
    void onMessageArrived(const QByteArray &message);
    void onChannelClosed();

private:
    void forget(AsyncMessageChannel *channel);
    void emitChannelRejected(AsyncMessageChannel *channel, const QString &reason);

    int m_timeoutMs;
    QHash<AsyncMessageChannel *, int> m_timers;
};

} // namespace Wexel

#endif // WEXEL_IPCHANDSHAKER_H
