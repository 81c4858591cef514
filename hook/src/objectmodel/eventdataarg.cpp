#include "eventdataarg.h"

#include "recordstream.h"

#include <QDataStream>

#include <algorithm>
#include <vector>

namespace Wexel {

void EventDataArg::setArguments(const QList<EventDataArg> &list)
{
    m_args.resize(int(list.size()));
    std::copy(list.cbegin(), list.cend(), m_args.data());
    m_kind = Nested;
}

void EventDataArg::writeObject(QDataStream &stream) const
{
    stream << m_name << qint32(m_classId) << qint32(m_kind);
    switch (m_kind) {
    case Single:
        stream << m_valueText << qint32(m_valueClassId);
        break;
    case Nested:
        writeList(stream, m_args);
        break;
    case EnumValue:
        stream << m_enumClassName << m_valueText;
        writeTextList(stream, m_keys);
        break;
    default:
        break;
    }
}

void EventDataArg::readObject(QDataStream &stream)
{
    read(stream, 0);
}

void EventDataArg::read(QDataStream &stream, int depth)
{
    qint32 classId = -1;
    qint32 kind = 0;
    stream >> m_name >> classId >> kind;
    m_classId = classId;
    m_kind = kind;
    switch (m_kind) {
    case Single: {
        qint32 valueClassId = 0;
        stream >> m_valueText >> valueClassId;
        m_valueClassId = valueClassId;
        break;
    }
    case Nested: {
        qint32 n = 0;
        stream >> n;
        readList(stream, n, m_args, depth + 1);
        break;
    }
    case EnumValue:
        stream >> m_enumClassName >> m_valueText;
        m_keys = readTextList(stream);
        break;
    default:
        break;
    }
}

// Each level costs a stack frame, so a record nested deeper than any real
// value is refused rather than followed.
void EventDataArg::readList(QDataStream &stream, int count, FVector<EventDataArg> &into, int depth)
{
    if (depth > MaxNesting) {
        stream.setStatus(QDataStream::ReadCorruptData);
        into.resize(0);
        return;
    }
    std::vector<EventDataArg> read;
    for (int i = 0; i < count && RecordStream::more(stream); ++i) {
        read.emplace_back();
        read.back().read(stream, depth);
    }
    into.resize(int(read.size()));
    std::copy(read.begin(), read.end(), into.data());
}

void EventDataArg::writeList(QDataStream &stream, const FVector<EventDataArg> &list)
{
    stream << qint32(list.count());
    for (int i = 0; i < list.count(); ++i)
        list[i].writeObject(stream);
}

void writeTextList(QDataStream &stream, const QList<QString> &list)
{
    stream << quint32(list.size());
    for (const QString &text : list)
        stream << text;
}

// Grows with the texts actually read: the count comes from the runner.
QList<QString> readTextList(QDataStream &stream)
{
    quint32 n = 0;
    stream >> n;
    QList<QString> list;
    for (quint32 i = 0; i < n && RecordStream::more(stream); ++i) {
        QString text;
        stream >> text;
        list.append(text);
    }
    return list;
}

} // namespace Wexel
