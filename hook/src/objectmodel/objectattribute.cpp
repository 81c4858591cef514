#include "objectattribute.h"

#include <QDataStream>

namespace Wexel {

void ObjectAttribute::writeObject(QDataStream &stream) const
{
    stream << quint32(m_flags) << qint32(m_count);
}

void ObjectAttribute::readObject(QDataStream &stream)
{
    quint32 flags = 0;
    qint32 count = 0;
    stream >> flags >> count;
    m_flags = flags;
    m_count = count;
}

} // namespace Wexel
