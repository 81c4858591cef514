#pragma once

#include "object.h"

namespace Wexel {

class Event;

// A receiver of script events; it joins the inspector's list when made.
class SendEventDelegate
{
public:
    SendEventDelegate();
    virtual ~SendEventDelegate() = default;
    virtual bool sendEvent(const Event *event, SharedPtr<Object> receiver, const ObjectList &arguments) = 0;
};

} // namespace Wexel
