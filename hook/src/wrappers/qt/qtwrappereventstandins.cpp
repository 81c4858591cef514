// Stand-ins for the adapter's event interception and exit slots, which the
// adapter's own event handling replaces: they pass every event on, start
// the adapter on its deferred start event and run the exit-time writer.
#include "qtwrapper.h"
#include "qtwrapperinitevent.h"
#include "qtwrapperstartup.h"

#include <QtCore/QCoreApplication>

namespace Wexel {
namespace QtWrapper {

bool Application::notify(QObject *receiver, QEvent *event, NotifyFunction passOn)
{
    return passOn(QCoreApplication::instance(), receiver, event);
}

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

void Application::writeEventQueue()
{
    write_event_queue();
}

void Application::exitReceived()
{
    if (attachedToApplication())
        write_event_queue();
}

void Application::autCrashed(const QString &)
{
    write_event_queue();
}

void Application::onNamingSchemeChange(int)
{
}

} // namespace QtWrapper
} // namespace Wexel
