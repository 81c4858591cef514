#ifndef WEXEL_DIRECTMESSAGECHANNEL_H
#define WEXEL_DIRECTMESSAGECHANNEL_H

#include "asyncmessagechannel.h"

#include <utility>

namespace Wexel {

// One side of an in-process pair: a message sent on one side arrives,
// unchanged, on the other side's messageArrived() before the send returns.
class DirectMessageChannel : public AsyncMessageChannel
{
public:
    ~DirectMessageChannel() override;

    // Two new channels without parent, each the other's partner; the caller owns both.
    static std::pair<DirectMessageChannel *, DirectMessageChannel *> channelPair();

    std::string debugName() const override;
    FHostAddress peerAddress() const override;
    quint16 peerPort() const override;
    bool isOpen() const override;
    bool enqueueMessage(QByteArray message) override;
    // Drops this side's link only; the partner can still send here.
    void close() override;

private:
    DirectMessageChannel() = default;

    DirectMessageChannel *m_partner = nullptr;
    DirectMessageChannel *m_sibling = nullptr; // the other side, linked or not
};

} // namespace Wexel

#endif // WEXEL_DIRECTMESSAGECHANNEL_H
