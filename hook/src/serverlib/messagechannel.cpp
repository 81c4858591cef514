#include "messagechannel.h"

namespace Wexel {

MessageChannel::MessageChannel(QObject *parent)
    : AsyncMessageChannel(parent)
{
}

MessageChannel::~MessageChannel() = default;

} // namespace Wexel
