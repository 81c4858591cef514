#include "nullmessagechannel.h"

namespace Wexel {

NullMessageChannel::NullMessageChannel(QObject *parent)
    : MessageChannel(parent)
{
}

std::string NullMessageChannel::debugName() const
{
    return "NULL()";
}

FHostAddress NullMessageChannel::peerAddress() const
{
    return FHostAddress();
}

quint16 NullMessageChannel::peerPort() const
{
    return 0;
}

bool NullMessageChannel::isOpen() const
{
    return false;
}

bool NullMessageChannel::enqueueMessage(QByteArray)
{
    return false;
}

void NullMessageChannel::close()
{
}

quint16 NullMessageChannel::localPort() const
{
    return 0;
}

FHostAddress NullMessageChannel::localAddress() const
{
    return FHostAddress();
}

FunctionCallResult<QByteArray> NullMessageChannel::waitForSingleMessage(int)
{
    return FunctionCallResult<QByteArray>::error(QStringLiteral("Channel not connected"));
}

bool NullMessageChannel::dispatchMessages()
{
    return false;
}

} // namespace Wexel
