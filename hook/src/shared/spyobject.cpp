#include "spyobject.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace Wexel {

namespace {
constexpr int StreamVersion = 3;
}

void SpyObject::writeObject(QDataStream &stream) const
{
    stream << m_name << m_className << qint32(m_reported ? 1 : 0) << qint32(m_supportsHighlight ? 1 : 0);
}

void SpyObject::readObject(QDataStream &stream)
{
    qint32 reported = 0;
    qint32 highlight = 0;
    stream >> m_name >> m_className >> reported >> highlight;
    m_reported = reported != 0;
    m_supportsHighlight = highlight != 0;
}

QVariant SpyObject::listToVariant(const std::list<SpyObject> &list)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(StreamVersion);
    for (const SpyObject &object : list)
        object.writeObject(stream);
    return QVariant(bytes);
}

// A truncated last record is not appended: the stream says it ran out.
bool SpyObject::listFromVariant(const QVariant &value, std::list<SpyObject> *list)
{
    if (value.typeId() != QMetaType::QByteArray || !list)
        return false;
    const QByteArray bytes = value.toByteArray();
    QDataStream stream(bytes);
    stream.setVersion(StreamVersion);
    while (!stream.atEnd()) {
        SpyObject object;
        object.readObject(stream);
        if (stream.status() != QDataStream::Ok)
            break;
        list->push_back(object);
    }
    return true;
}

} // namespace Wexel
