#ifndef LUMOUPDATER_UPDATEINFOTABLE_H
#define LUMOUPDATER_UPDATEINFOTABLE_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <utility>

namespace LumoUpdater {

// The element-name-to-value table of one package record. A record holds a
// dozen values and repositories list tens of thousands of records; a hash
// table reserves a whole span (some 2.7 KB) at its first insert, so the
// values are kept as a short list of pairs behind the hash's reading API,
// each naming its element through one process-wide copy of the name.
// Nested tables (scripts, licences) are stored as maps, which allocate per
// entry, and handed out as the hashes a record is documented to hold.
class UpdateInfoTable
{
public:
    struct Entry
    {
        const QString *key;
        QVariant value;
    };

    class const_iterator
    {
    public:
        explicit const_iterator(QList<Entry>::const_iterator it = {}) : m_it(it) {}
        const QString &key() const { return *m_it->key; }
        QVariant value() const { return UpdateInfoTable::outward(m_it->value); }
        QVariant operator*() const { return value(); }
        const_iterator &operator++() { ++m_it; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_it; return old; }
        bool operator==(const const_iterator &other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator &other) const { return m_it != other.m_it; }

    private:
        QList<Entry>::const_iterator m_it;
    };
    using iterator = const_iterator;

    UpdateInfoTable() = default;
    UpdateInfoTable(const QHash<QString, QVariant> &hash);

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    qsizetype count() const { return m_entries.size(); }
    bool contains(const QString &key) const { return find(key) >= 0; }
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // The value as kept: a nested table is a map, without the copy into a hash.
    QVariant storedValue(const QString &key) const;
    QVariant operator[](const QString &key) const { return value(key); }
    QStringList keys() const;

    void insert(const QString &key, const QVariant &value);
    qsizetype remove(const QString &key);
    void clear() { m_entries.clear(); }
    void squeeze() { m_entries.squeeze(); }
    void reserve(qsizetype size) { m_entries.reserve(size); }

    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }
    const_iterator constBegin() const { return begin(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constEnd() const { return end(); }

    QHash<QString, QVariant> toHash() const;
    operator QHash<QString, QVariant>() const { return toHash(); }

    bool operator==(const UpdateInfoTable &other) const { return toHash() == other.toHash(); }
    bool operator!=(const UpdateInfoTable &other) const { return !(*this == other); }

private:
    qsizetype find(const QString &key) const;
    static const QString *internedKey(const QString &key);
    static QVariant inward(const QVariant &value);
    static QVariant outward(const QVariant &stored);

    QList<Entry> m_entries;
};

} // namespace LumoUpdater

Q_DECLARE_TYPEINFO(LumoUpdater::UpdateInfoTable::Entry, Q_RELOCATABLE_TYPE);

#endif // LUMOUPDATER_UPDATEINFOTABLE_H
