/*
 * Passes messages between two channels in one process by emitting the partner's signal from within
 * the sender's call, with no queue between them. channelPair() links both sides twice: close()
 * clears m_partner on its own side and leaves m_sibling alone.
 */
#include "directmessagechannel.h"

namespace Wexel {

DirectMessageChannel::~DirectMessageChannel()
{
    // A side that outlives its sibling is left closed, not dangling.
    if (m_sibling) {
        // m_partner alone wouldn't do: after close() it is null here while the other side can
        // still point to this object.
        m_sibling->m_partner = nullptr;
        m_sibling->m_sibling = nullptr;
    }
}

std::pair<DirectMessageChannel *, DirectMessageChannel *> DirectMessageChannel::channelPair()
{
    auto *first = new DirectMessageChannel;
    auto *second = new DirectMessageChannel;
    first->m_partner = first->m_sibling = second;
    second->m_partner = second->m_sibling = first;
    return { first, second };
}

std::string DirectMessageChannel::debugName() const
{
    return "Direct()";
}

FHostAddress DirectMessageChannel::peerAddress() const
{
    return FHostAddress();
}

quint16 DirectMessageChannel::peerPort() const
{
    return 0;
}

bool DirectMessageChannel::isOpen() const
{
    return m_partner != nullptr;
}

bool DirectMessageChannel::enqueueMessage(QByteArray message)
{
    if (!m_partner)
        return false;
    Q_EMIT m_partner->messageArrived(message);
    return true;
}

void DirectMessageChannel::close()
{
    m_partner = nullptr;
}

} // namespace Wexel
