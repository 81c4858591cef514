#include "event.h"

#include "inspector.h"
#include "recordstream.h"

#include <QDataStream>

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

void Event::writeObject(QDataStream &stream) const
{
    stream << m_name << RecordStream::classNameOf(m_class) << qint32(m_index);
    RecordStream::writeFlag(stream, m_static);
    m_signature.writeObject(stream);
}

void Event::readObject(QDataStream &stream)
{
    QString className;
    qint32 index = 0;
    stream >> m_name >> className >> index;
    m_index = index;
    m_static = RecordStream::readFlag(stream);
    m_signature.readObject(stream);
}

} // namespace Wexel
