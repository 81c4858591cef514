#ifndef WEXEL_IPC_H
#define WEXEL_IPC_H

#include "asyncipc.h"
#include "socketaddress.h"

namespace Wexel {

class MessageChannel;

// The hook's endpoint: an AsyncIPC that can also call and wait for the
// reply on the spot. While it waits it reads the channel itself, so calls
// and sends that arrive meanwhile reach the handler inside the wait.
class IPC : public AsyncIPC
{
    Q_OBJECT
    Q_DISABLE_COPY(IPC)

public:
    IPC(MessageChannel *channel, const ClientData &data, IPCResponseHandlerIface *handler = nullptr,
        QObject *parent = nullptr);
    ~IPC() override;

    // A blocking handshake; on failure the channel is closed and deleted later.
    static FunctionCallResult<IPC *> connectTo(MessageChannel *channel, const ClientData &data,
                                               int handshakeTimeoutMs = HandshakeTimeout);
    static FunctionCallResult<IPC *> connectTo(const QString &host, quint16 port, const ClientData &data);
    static FunctionCallResult<IPC *> connectTo(const SocketAddress &address, const ClientData &data);

    // The reply's first value; null for a failure, an empty reply or a wait
    // that ended otherwise. timedOut is set when the channel's wait timed out.
    QVariant call(quint32 peer, const QString &name, const ArgumentList &arguments,
                  bool *timedOut = nullptr, bool noDispatch = false);
    QVariant call(const QString &name, const ArgumentList &arguments, bool *timedOut = nullptr,
                  bool noDispatch = false);
    FunctionCallResult<ArgumentList> callFunc(quint32 peer, const QString &name,
                                              const ArgumentList &arguments, bool noDispatch = false);
    FunctionCallResult<ArgumentList> callFunc(const QString &name, const ArgumentList &arguments,
                                              bool noDispatch = false);
    // Empty once the call has completed, else why the wait ended.
    QString awaitAsyncCall(int id, bool *timedOut = nullptr, bool noDispatch = false);

    FunctionCallResult<QByteArray> waitForSingleMessage(int timeoutMs);
    bool dispatchMessages();

private:
    // The base's channel, null once it has gone.
    MessageChannel *messageChannel() const;
};

} // namespace Wexel

#endif // WEXEL_IPC_H
