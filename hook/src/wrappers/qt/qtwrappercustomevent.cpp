// The adapter's own events: the deferred start and typed text. The menu
// queue arrives with the menus.
#include "inspector.h"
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
