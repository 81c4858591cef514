#pragma once

#include "object.h"

#include <QString>

namespace Wexel {

class Class;

// One installed script event handler, for one object, for a class and its
// subclasses, or for every object. With an empty handler it is the query
// of a lookup.
class EventAndReceiver
{
public:
    enum Kind { ObjectHandler = 0, ClassHandler = 1, GlobalHandler = 2 };

    static EventAndReceiver forObject(SharedPtr<Object> object, const QString &eventName,
                                      const QString &handler = QString());
    static EventAndReceiver forClassName(const QString &className, const QString &eventName,
                                         const QString &handler);
    static EventAndReceiver forClass(const Class *cls, const QString &eventName);
    static EventAndReceiver global(const QString &eventName, const QString &handler = QString());

    int kind() const { return m_kind; }
    SharedPtr<Object> object() const { return m_object; }
    const Class *resolvedClass() const { return m_class; }
    QString className() const { return m_className; }
    QString eventName() const { return m_eventName; }
    QString handler() const { return m_handler; }

    // Called on a stored entry with the query; a class entry resolves its
    // class on the first call that finds it registered.
    bool matches(const EventAndReceiver &query) const;

private:
    EventAndReceiver(int kind, const QString &eventName, const QString &handler);

    int m_kind;
    SharedPtr<Object> m_object;
    mutable const Class *m_class = nullptr;
    QString m_className;
    QString m_eventName;
    QString m_handler;
};

} // namespace Wexel
