#pragma once

namespace Wexel {

class EventData;

// The one receiver of recorded events; the one made last wins.
class EventNotifyDelegate
{
public:
    EventNotifyDelegate();
    virtual ~EventNotifyDelegate() = default;
    virtual void recordEvent(const EventData &data) = 0;
};

} // namespace Wexel
