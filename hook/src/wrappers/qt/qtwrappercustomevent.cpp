// The adapter's own events. Only the deferred start is handled so far; the
// menu queue and typed-text replay arrive with the input replay.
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
    Wrapper::customEvent(event);
}

} // namespace QtWrapper
} // namespace Wexel
