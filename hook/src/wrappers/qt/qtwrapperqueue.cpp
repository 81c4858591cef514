#include "qtwrapper.h"

#include "extensionmanager.h"
#include "hook.h"
#include "inspector.h"
#include "qobjectdelegate.h"
#include "qobjectwrapper.h"

namespace Wexel {
namespace QtWrapper {

bool Application::s_eventQueueFixed = false;

FList<EventData>::Iterator logEvent(const EventData &data)
{
    Application *application = Application::self();
    if (!application)
        return FList<EventData>::Iterator();
    return logEvent(application->eventQueue().end(), data);
}

FList<EventData>::Iterator logEvent(FList<EventData>::Iterator position, const EventData &data)
{
    Application *application = Application::self();
    if (!application)
        return FList<EventData>::Iterator();
    if (Hook *hook = Application::hook())
        hook->logEvent(data);
    return application->eventQueue().insert(position, data);
}

void Application::addToEventQueue(EventData data)
{
    logEvent(data);
}

EventData Application::lastEventData()
{
    return m_eventQueue.isEmpty() ? EventData() : m_eventQueue.last();
}

void Application::removeEventData(const EventData &data)
{
    const auto found = m_eventQueue.findRev(data);
    if (found != m_eventQueue.end())
        m_eventQueue.remove(found);
}

void Application::flushEventQueue()
{
    if (ExtensionManager::initialized())
        ExtensionManager::self()->flushEventQueue();
    // The queue may grow while a record is handed on; only what was queued
    // now goes, in order.
    const FList<EventData> queued = std::exchange(m_eventQueue, FList<EventData>());
    for (const EventData &data : queued)
        Inspector::self()->recordEvent(data);
}

void fixEventQueue()
{
    if (Application::s_eventQueueFixed)
        return;
    Application::s_eventQueueFixed = true;
    QObjectHierarchyDelegate::resetTree();
    Application *application = Application::self();
    if (!application)
        return;
    for (EventData &data : application->eventQueue()) {
        if (!data.extraData())
            continue;
        if (SharedPtr<Object> wrapped = wrapQObject(static_cast<QObject *>(data.extraData())))
            data.setObjectId(wrapped->qualifiedName());
        data.setExtraData(nullptr);
    }
}

} // namespace QtWrapper
} // namespace Wexel
