#include "messagingserver.h"

#include "asyncmessagechannel.h"

namespace Wexel {

MessagingServer::MessagingServer(QObject *parent)
    : QObject(parent)
{
}

MessagingServer::~MessagingServer() = default;

} // namespace Wexel
