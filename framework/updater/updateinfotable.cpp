#include "updateinfotable.h"

#include <QtCore/QMap>

namespace LumoUpdater {

UpdateInfoTable::UpdateInfoTable(const QHash<QString, QVariant> &hash)
{
    m_entries.reserve(hash.size());
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        m_entries.append(Entry(it.key(), inward(it.value())));
}

qsizetype UpdateInfoTable::find(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first == key)
            return i;
    }
    return -1;
}

QVariant UpdateInfoTable::value(const QString &key, const QVariant &defaultValue) const
{
    const qsizetype index = find(key);
    return index < 0 ? defaultValue : outward(m_entries.at(index).second);
}

QVariant UpdateInfoTable::storedValue(const QString &key) const
{
    const qsizetype index = find(key);
    return index < 0 ? QVariant() : m_entries.at(index).second;
}

QStringList UpdateInfoTable::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(entry.first);
    return result;
}

void UpdateInfoTable::insert(const QString &key, const QVariant &value)
{
    const qsizetype index = find(key);
    if (index < 0)
        m_entries.append(Entry(key, inward(value)));
    else
        m_entries[index].second = inward(value);
}

qsizetype UpdateInfoTable::remove(const QString &key)
{
    const qsizetype index = find(key);
    if (index < 0)
        return 0;
    m_entries.removeAt(index);
    return 1;
}

QHash<QString, QVariant> UpdateInfoTable::toHash() const
{
    QHash<QString, QVariant> hash;
    hash.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        hash.insert(entry.first, outward(entry.second));
    return hash;
}

QVariant UpdateInfoTable::inward(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantHash)
        return value;
    const QVariantHash hash = value.toHash();
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QVariant UpdateInfoTable::outward(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QVariantMap)
        return stored;
    const QVariantMap map = stored.toMap();
    QVariantHash hash;
    hash.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        hash.insert(it.key(), it.value());
    return hash;
}

} // namespace LumoUpdater
