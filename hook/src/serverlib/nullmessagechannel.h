#ifndef WEXEL_NULLMESSAGECHANNEL_H
#define WEXEL_NULLMESSAGECHANNEL_H

#include "messagechannel.h"

namespace Wexel {

// A channel that is never open, for a hook that has no runner to talk to.
class NullMessageChannel : public MessageChannel
{
public:
    explicit NullMessageChannel(QObject *parent = nullptr);

    std::string debugName() const override;
    FHostAddress peerAddress() const override;
    quint16 peerPort() const override;
    bool isOpen() const override;
    bool enqueueMessage(QByteArray message) override;
    void close() override;
    quint16 localPort() const override;
    FHostAddress localAddress() const override;
    FunctionCallResult<QByteArray> waitForSingleMessage(int timeoutMs) override;
    bool dispatchMessages() override;
};

} // namespace Wexel

#endif // WEXEL_NULLMESSAGECHANNEL_H
