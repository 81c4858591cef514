#include "sendeventdelegate.h"

#include "inspector.h"

namespace Wexel {

SendEventDelegate::SendEventDelegate()
{
    Inspector::self()->addSendEventDelegate(this);
}

} // namespace Wexel
