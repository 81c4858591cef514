// The adapter's own events: the deferred start and the menu activation
// queue; typed-text replay arrives with the input replay.
#include "menuactivatorqueue.h"
#include "qtwrapper.h"
#include "qtwrapperinitevent.h"

namespace Wexel {
namespace QtWrapper {

void Application::customEvent(QEvent *event)
{
    if (event->type() == QEvent::Type(QtWrapperInitEvent::EventType)) {
        auto *start = static_cast<QtWrapperInitEvent *>(event);
        start->markAsReceived();
        qtwrapperinit(start->log());
        return;
    }
    if (event->type() == QEvent::Type(ProcessActivateQueueEvent)) {
        processActivateMenuQueue();
        return;
    }
    Wrapper::customEvent(event);
}

} // namespace QtWrapper
} // namespace Wexel
