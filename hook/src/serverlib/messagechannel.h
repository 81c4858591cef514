#ifndef WEXEL_MESSAGECHANNEL_H
#define WEXEL_MESSAGECHANNEL_H

#include "asyncmessagechannel.h"
#include "functioncallresult.h"

namespace Wexel {

// A channel that can also be read without the event loop: a blocking wait
// for one message and an explicit dispatch of what has arrived.
class MessageChannel : public AsyncMessageChannel
{
    Q_OBJECT
    Q_DISABLE_COPY(MessageChannel)

public:
    explicit MessageChannel(QObject *parent = nullptr);
    ~MessageChannel() override;

    virtual quint16 localPort() const = 0;
    virtual FHostAddress localAddress() const = 0;
    // A negative time-out waits without limit. The message has been
    // delivered through messageArrived() as well when this returns.
    virtual FunctionCallResult<QByteArray> waitForSingleMessage(int timeoutMs) = 0;
    virtual bool dispatchMessages() = 0;
};

} // namespace Wexel

#endif // WEXEL_MESSAGECHANNEL_H
