#ifndef WEXEL_ASYNCMESSAGECHANNEL_H
#define WEXEL_ASYNCMESSAGECHANNEL_H

#include "fhostaddress.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <string>

namespace Wexel {

// Carries whole messages. A message, as sent and as received, starts with
// its four-byte length word; the sender reserves it and the transport fills
// it in.
class AsyncMessageChannel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(AsyncMessageChannel)

public:
    enum { MessagePrefixLength = 4 };

    explicit AsyncMessageChannel(QObject *parent = nullptr);
    ~AsyncMessageChannel() override;

    virtual std::string debugName() const = 0;
    virtual FHostAddress peerAddress() const = 0;
    virtual quint16 peerPort() const = 0;
    virtual bool isOpen() const = 0;
    virtual bool enqueueMessage(QByteArray message) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void messageArrived(QByteArray message);
    // The channel ended without its owner closing it.
    void channelClosed();
};

} // namespace Wexel

#endif // WEXEL_ASYNCMESSAGECHANNEL_H
