#include "enum.h"

#include "class.h"
#include "recordstream.h"

#include <QDataStream>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <cstring>

namespace Wexel {

Enum::Enum(const Class *c, const QString &name, const Item *items, int index)
    : m_class(c), m_name(name), m_items(items), m_index(index)
{
    while (m_items && m_items[m_count].key)
        ++m_count;
    m_isMask = detectIsMask();
}

Enum::Enum(const Class *c, const Enum *other)
    : m_class(c), m_name(other->m_name), m_items(other->m_items), m_count(other->m_count),
      m_index(other->m_index)
{
    m_isMask = detectIsMask();
}

Enum::Enum(const Class *c) : m_class(c) {}

Enum::~Enum()
{
    freeTable();
}

void Enum::freeTable()
{
    if (!m_owned)
        return;
    for (int i = 0; i < m_count; ++i)
        delete[] m_items[i].key;
    delete[] m_items;
    m_items = nullptr;
    m_owned = false;
}

// A mask when no value shares a bit with the values before it.
bool Enum::detectIsMask() const
{
    int seen = 0;
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i].value & seen)
            return false;
        seen |= m_items[i].value;
    }
    return true;
}

QString Enum::key(int i) const
{
    if (i < 0 || i >= m_count)
        return QString();
    return QString::fromUtf8(m_items[i].key);
}

int Enum::value(int i) const
{
    return i < 0 || i >= m_count ? -1 : m_items[i].value;
}

int Enum::value(const QString &key, bool *ok) const
{
    const QByteArray utf8 = key.toUtf8();
    for (int i = 0; i < m_count; ++i) {
        if (std::strcmp(m_items[i].key, utf8.constData()) == 0) {
            if (ok)
                *ok = true;
            return m_items[i].value;
        }
    }
    if (ok)
        *ok = false;
    return -1;
}

QString Enum::valueToKey(int value, bool *ok) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i].value == value) {
            if (ok)
                *ok = true;
            return QString::fromUtf8(m_items[i].key);
        }
    }
    if (ok)
        *ok = false;
    std::fprintf(stderr, "Could not find value %d in enum %s\n", value, m_name.toLocal8Bit().constData());
    return QString();
}

void Enum::writeObject(QDataStream &stream) const
{
    stream << m_name << qint32(m_index) << RecordStream::classNameOf(m_class) << qint32(m_count);
    RecordStream::writeFlag(stream, m_isMask);
    for (int i = 0; i < m_count; ++i)
        stream << QString::fromUtf8(m_items[i].key) << qint32(m_items[i].value);
}

namespace {
char *utf8Copy(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    char *copy = new char[size_t(bytes.size()) + 1];
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}
}

// The table holds the items actually read, however many the count claims.
void Enum::readObject(QDataStream &stream)
{
    QString className;
    qint32 index = 0;
    qint32 count = 0;
    stream >> m_name >> index >> className >> count;
    m_index = index;
    m_isMask = RecordStream::readFlag(stream);
    std::vector<Item> items;
    for (qint32 i = 0; i < count && RecordStream::more(stream); ++i) {
        QString key;
        qint32 value = 0;
        stream >> key >> value;
        items.push_back(Item{utf8Copy(key), value});
    }
    freeTable();
    Item *table = new Item[items.size() + 1];
    std::copy(items.begin(), items.end(), table);
    table[items.size()] = Item{nullptr, 0};
    m_items = table;
    m_count = int(items.size());
    m_owned = true;
}

} // namespace Wexel
