#include "asyncmessagechannel.h"

#include <QtCore/QMetaType>

namespace Wexel {

AsyncMessageChannel::AsyncMessageChannel(QObject *parent)
    : QObject(parent)
{
    // Channels travel through queued signal connections.
    static const int registered = qRegisterMetaType<Wexel::AsyncMessageChannel *>();
    Q_UNUSED(registered)
}

AsyncMessageChannel::~AsyncMessageChannel() = default;

} // namespace Wexel
