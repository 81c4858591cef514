#include "constructor.h"

#include "class.h"

namespace Wexel {

Constructor::Constructor(const Class *owner) : m_owner(owner), m_index(-1) {}

Constructor::Constructor(const Class *owner, const Signature &signature, int index)
    : m_owner(owner), m_signature(signature), m_index(index)
{
}

Constructor::~Constructor() = default;

SharedPtr<Object> Constructor::construct(const ObjectList &args) const
{
    return m_owner ? m_owner->construct(m_index, args, this) : SharedPtr<Object>();
}

QString Constructor::toString() const
{
    return (m_owner ? m_owner->className() : QString()) + m_signature.toString();
}

void Constructor::writeObject(QDataStream &) const {}
void Constructor::readObject(QDataStream &) {}

} // namespace Wexel
