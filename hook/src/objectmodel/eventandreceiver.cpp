#include "eventandreceiver.h"

#include "class.h"
#include "inspector.h"

namespace Wexel {

EventAndReceiver::EventAndReceiver(int kind, const QString &eventName, const QString &handler)
    : m_kind(kind), m_eventName(eventName), m_handler(handler)
{
}

EventAndReceiver EventAndReceiver::forObject(SharedPtr<Object> object, const QString &eventName,
                                             const QString &handler)
{
    EventAndReceiver e(ObjectHandler, eventName, handler);
    e.m_object = object;
    return e;
}

EventAndReceiver EventAndReceiver::forClassName(const QString &className, const QString &eventName,
                                                const QString &handler)
{
    EventAndReceiver e(ClassHandler, eventName, handler);
    e.m_className = className;
    return e;
}

EventAndReceiver EventAndReceiver::forClass(const Class *cls, const QString &eventName)
{
    EventAndReceiver e(ClassHandler, eventName, QString());
    e.m_class = cls;
    return e;
}

EventAndReceiver EventAndReceiver::global(const QString &eventName, const QString &handler)
{
    return EventAndReceiver(GlobalHandler, eventName, handler);
}

bool EventAndReceiver::matches(const EventAndReceiver &query) const
{
    switch (m_kind) {
    case ClassHandler:
        if (!m_class)
            m_class = Inspector::self()->type(m_className);
        if (!m_class || !query.m_class || query.m_class->inheritanceDepth(m_class) < 0)
            return false;
        return m_eventName == query.m_eventName;
    case GlobalHandler:
        return m_eventName == query.m_eventName;
    case ObjectHandler:
        if (!query.m_object || query.m_object->isNull() || !m_object || m_object->isNull())
            return false;
        return m_object->sameAs(query.m_object) && m_eventName == query.m_eventName;
    default:
        return false;
    }
}

} // namespace Wexel
