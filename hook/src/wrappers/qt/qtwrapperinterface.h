#ifndef WEXEL_QTWRAPPERINTERFACE_H
#define WEXEL_QTWRAPPERINTERFACE_H

#include "eventdata.h"

namespace Wexel {

// The recorded-event queue as the recorder sees it.
class QtWrapperInterface
{
public:
    virtual ~QtWrapperInterface() = default;
    virtual void addToEventQueue(EventData data) = 0;
    // A default record when the queue is empty.
    virtual EventData lastEventData() = 0;
    // The last equal record goes; without one nothing changes.
    virtual void removeEventData(const EventData &data) = 0;
};

} // namespace Wexel

#endif // WEXEL_QTWRAPPERINTERFACE_H
