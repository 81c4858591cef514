#include "updateinfotable.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>

#include <array>

namespace LumoUpdater {

// Records name a few dozen elements in all: each name is kept once for the
// process, never freed, and a thread finds the names it used last without
// the lock.
const QString *UpdateInfoTable::internedKey(const QString &key)
{
    thread_local std::array<const QString *, 32> recent = {};
    thread_local std::size_t next = 0;
    for (const QString *known : recent) {
        if (known && *known == key)
            return known;
    }
    static QMutex mutex;
    static auto *const names = new QHash<QString, const QString *>();
    const QString *interned = nullptr;
    {
        const QMutexLocker locker(&mutex);
        auto it = names->constFind(key);
        if (it == names->constEnd())
            it = names->insert(key, new QString(key));
        interned = it.value();
    }
    recent[next] = interned;
    next = (next + 1) % recent.size();
    return interned;
}

UpdateInfoTable::UpdateInfoTable(const QHash<QString, QVariant> &hash)
{
    m_entries.reserve(hash.size());
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        m_entries.append(Entry { internedKey(it.key()), inward(it.value()) });
}

qsizetype UpdateInfoTable::find(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QString *name = m_entries.at(i).key;
        if (name == &key || *name == key)
            return i;
    }
    return -1;
}

QVariant UpdateInfoTable::value(const QString &key, const QVariant &defaultValue) const
{
    const qsizetype index = find(key);
    return index < 0 ? defaultValue : outward(m_entries.at(index).value);
}

QVariant UpdateInfoTable::storedValue(const QString &key) const
{
    const qsizetype index = find(key);
    return index < 0 ? QVariant() : m_entries.at(index).value;
}

QStringList UpdateInfoTable::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(*entry.key);
    return result;
}

void UpdateInfoTable::insert(const QString &key, const QVariant &value)
{
    const qsizetype index = find(key);
    if (index < 0)
        m_entries.append(Entry { internedKey(key), inward(value) });
    else
        m_entries[index].value = inward(value);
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
        hash.insert(*entry.key, outward(entry.value));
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
