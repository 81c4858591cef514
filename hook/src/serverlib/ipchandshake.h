#ifndef WEXEL_IPCHANDSHAKE_H
#define WEXEL_IPCHANDSHAKE_H

#include "asyncmessagechannel.h"
#include "functioncallresult.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

namespace Wexel {

class MessageChannel;

// Who a side of a runner connection is; the runner hands the hook its own.
struct IPCClientData
{
    qint32 id = 0;
    qint32 runnerId = 0;
    qint32 kind = 0;
    QString name;
};

using IPCClientDataResult = FunctionCallResult<IPCClientData>;

// The connecting side of the handshake that opens every runner channel: it
// sends its own client data and finishes with the other side's answer.
class IPCHandshake : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(IPCHandshake)

public:
    enum : quint32 { ProtocolVersion = 0x090001F0u, MinimumProtocolVersion = 0x090000A0u };

    IPCHandshake(const IPCClientData &data, AsyncMessageChannel *channel, int timeoutMs,
                 QObject *parent = nullptr);
    ~IPCHandshake() override;

    void start();
    // start() once the delay has passed.
    void startDelayed(int delayMs);
    AsyncMessageChannel *channel() const { return m_channel; }

    static IPCClientDataResult synchronous(const IPCClientData &data, MessageChannel *channel,
                                           int timeoutMs);
    static QByteArray handshakeMessage(const IPCClientDataResult &result);
    static QByteArray handshakeEndMessage();
    static bool sendHandshake(AsyncMessageChannel *channel, const IPCClientDataResult &result);
    static IPCClientDataResult processHandshake(const QByteArray &message);
    static QString formatProtocolVersion(quint32 version);

Q_SIGNALS:
    void finished(Wexel::AsyncMessageChannel *channel, const Wexel::IPCClientDataResult &result);

protected:
    void timerEvent(QTimerEvent *event) override;
    virtual void finished(const IPCClientDataResult &result);

private Q_SLOTS:
    void onMessageArrived(const QByteArray &message);
    void onChannelClosed();

private:
    void done(const IPCClientDataResult &result);

    IPCClientData m_data;
    QPointer<AsyncMessageChannel> m_channel;
    int m_timeoutMs;
    int m_timerId = -1;
    int m_startTimerId = -1;
    bool m_done = false;
    QMetaObject::Connection m_arrived;
    QMetaObject::Connection m_closed;
};

} // namespace Wexel

Q_DECLARE_METATYPE(Wexel::IPCClientData)
Q_DECLARE_METATYPE(Wexel::IPCClientDataResult)

#endif // WEXEL_IPCHANDSHAKE_H
