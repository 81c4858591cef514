#ifndef WEXEL_TCPMESSAGECHANNEL_H
#define WEXEL_TCPMESSAGECHANNEL_H

#include "messagechannel.h"
#include "socketaddress.h"

#include <QtCore/QScopedPointer>

class FSocket;

namespace Wexel {

class TCPMessageChannelPrivate;

// A channel over one TCP socket. Each message is framed by its big-endian
// length word, the word's own four bytes included.
class TCPMessageChannel : public MessageChannel
{
    Q_OBJECT
    Q_DISABLE_COPY(TCPMessageChannel)

public:
    static constexpr int DefaultSendStallTimeout = 10000;
    static constexpr int DefaultCloseTimeout = 30000;

    // Takes the socket over.
    explicit TCPMessageChannel(FSocket *socket, QObject *parent = nullptr);
    ~TCPMessageChannel() override;

    // A new channel without parent, owned by the caller; its socket blocks.
    static FunctionCallResult<TCPMessageChannel *> connectTo(const QString &host, quint16 port);
    static FunctionCallResult<TCPMessageChannel *> connectTo(const SocketAddress &address);

    std::string debugName() const override;
    FHostAddress peerAddress() const override;
    quint16 peerPort() const override;
    bool isOpen() const override;
    bool enqueueMessage(QByteArray message) override;
    // Ends sending and lets go; the socket closes once the peer has closed
    // too or closeTimeout() has passed. No channelClosed().
    void close() override;
    quint16 localPort() const override;
    FHostAddress localAddress() const override;
    FunctionCallResult<QByteArray> waitForSingleMessage(int timeoutMs) override;
    bool dispatchMessages() override;

    int closeTimeout() const;
    void setCloseTimeout(int msecs);
    // How long a send may make no progress before the peer counts as gone.
    int sendStallTimeout() const;
    void setSendStallTimeout(int msecs);
    // On a non-blocking socket with an event loop: what the socket does not
    // take at once waits in a queue and goes out as the peer reads; a send
    // never waits. A peer that takes nothing for sendStallTimeout() ends the
    // channel. Waits write the queue out first.
    bool queuedWrites() const;
    void setQueuedWrites(bool queued);
    // What waits in the queue.
    qint64 bytesToWrite() const;

private Q_SLOTS:
    void readIncomingData();

private:
    bool dispatch(bool fromNotifier);
    bool processSingleMessage(QByteArray *message);
    bool fillReadBuffer(int count);
    void closeOnEnd(bool queued = false);
    bool writeBlocking(const char *data, int length);
    bool enqueueQueued(const QByteArray &message);
    void writeOutgoing();
    void stalled(bool queued = false);
    bool flushOutgoing();

    QScopedPointer<TCPMessageChannelPrivate> d_ptr;
    Q_DECLARE_PRIVATE(TCPMessageChannel)
};

} // namespace Wexel

#endif // WEXEL_TCPMESSAGECHANNEL_H
