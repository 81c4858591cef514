#ifndef WEXEL_ASYNCIPC_H
#define WEXEL_ASYNCIPC_H

#include "fhostaddress.h"
#include "functioncallresult.h"
#include "ipchandshake.h"
#include "ipcmessage.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>

#include <string>

namespace Wexel {

class AsyncIPC;
class AsyncIPCPrivate;
class AsyncMessageChannel;
class IPCResponseHandlerIface;

// One end of the runner protocol on one channel: sends, calls whose replies
// reach a listener later, and replies to what the peers ask. It never waits;
// the blocking calls are IPC's.
class AsyncIPC : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AsyncIPC)

public:
    using ClientData = IPCClientData;

    enum : quint32 {
        InvalidAddress = IPCMessage::InvalidAddress,
        ServerAddress = IPCMessage::ServerAddress,
        BroadcastAddress = IPCMessage::BroadcastAddress,
    };
    static constexpr int DefaultCallTimeout = 300000;
    static constexpr int HandshakeTimeout = 10000;

    // Becomes the channel's parent.
    AsyncIPC(AsyncMessageChannel *channel, const ClientData &data,
             IPCResponseHandlerIface *handler = nullptr, QObject *parent = nullptr);
    ~AsyncIPC() override;

    // Handshakes on the channel and answers the listener with a new endpoint
    // (no handler, no parent) or the failure.
    static void connectTo(AsyncMessageChannel *channel, const ClientData &data,
                          ResponseListener<AsyncIPC *> *listener);
    static void connectTo(const QString &host, quint16 port, const ClientData &data,
                          ResponseListener<AsyncIPC *> *listener);

    IPCResponseHandlerIface *handler() const;
    void setHandler(IPCResponseHandlerIface *handler);
    const ClientData &clientData() const;
    AsyncMessageChannel *channel() const;

    int defaultCallTimeout() const;
    void setDefaultCallTimeout(int msecs);

    bool isOpen() const;
    bool socketClosed() const { return !isOpen(); }
    FHostAddress peerAddress() const;
    quint16 peerPort() const;
    std::string debugName() const;
    std::string description() const { return debugName(); }

    // The call id, or -1.
    int send(quint32 peer, const QString &name, const ArgumentList &arguments);
    int send(const QString &name, const ArgumentList &arguments);
    // The call id, or -1 after the listener has heard why. A time-out of 0
    // or less starts no timer.
    int asyncCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                  ResponseListener<ArgumentList> *listener, int timeoutMs);
    int asyncCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                  ResponseListener<ArgumentList> *listener);
    int asyncCall(const QString &name, const ArgumentList &arguments,
                  ResponseListener<ArgumentList> *listener);
    void callReply(quint32 peer, int id, const FunctionCallResult<ArgumentList> &result);
    void callReply(quint32 peer, int id, const ArgumentList &arguments);

    // The listener of a cancelled call hears nothing.
    void cancelAsyncCall(int id);
    bool isCallCompleted(int id) const;
    void closeSocket();

Q_SIGNALS:
    void connectionClosed();
    void peerGone(quint32 id);

public Q_SLOTS:
    void onMessageArrived(const QByteArray &message);
    void onChannelClosed();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class AsyncIPCPrivate;
    QScopedPointer<AsyncIPCPrivate> d_ptr;
    Q_DECLARE_PRIVATE(AsyncIPC)
};

} // namespace Wexel

#endif // WEXEL_ASYNCIPC_H
