#include "constructor.h"

#include "class.h"
#include "recordstream.h"

#include <QDataStream>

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

void Constructor::writeObject(QDataStream &stream) const
{
    stream << RecordStream::classNameOf(m_owner) << qint32(m_index);
    m_signature.writeObject(stream);
}

void Constructor::readObject(QDataStream &stream)
{
    QString ownerName;
    qint32 index = 0;
    stream >> ownerName >> index;
    m_index = index;
    m_signature.readObject(stream);
}

} // namespace Wexel
