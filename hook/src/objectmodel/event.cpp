#include "event.h"

#include "inspector.h"

namespace Wexel {

Event::Event(const Class *c, const QString &name, const Signature &signature, bool isStatic, int index)
    : m_class(c), m_name(name), m_signature(signature), m_static(isStatic), m_index(index)
{
}

Event::~Event() = default;

void Event::sendEvent(SharedPtr<Object> object, const ObjectList &arguments) const
{
    Inspector::self()->sendEvent(this, object, arguments);
}

void Event::writeObject(QDataStream &) const {}
void Event::readObject(QDataStream &) {}

} // namespace Wexel
