#include "eventnotifydelegate.h"

#include "inspector.h"

namespace Wexel {

EventNotifyDelegate::EventNotifyDelegate()
{
    Inspector::self()->setEventNotifyDelegate(this);
}

} // namespace Wexel
