// The adapter's own events: the deferred start, the menu activation queue
// and typed text.
#include "inspector.h"
#include "menuactivatorqueue.h"
#include "qtwrapper.h"
#include "qtwrapperinitevent.h"
#include "replaytypetext.h"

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
    if (event->type() == ReplayTypeTextEvent::registeredType()) {
        auto *typing = static_cast<ReplayTypeTextEvent *>(event);
        const FunctionCallResult<void> typed = replayTypeText(typing->widget(), typing->text(), true);
        if (typed.isError())
            Inspector::self()->setError(typed.errorMessage());
        return;
    }
    Wrapper::customEvent(event);
}

} // namespace QtWrapper
} // namespace Wexel
