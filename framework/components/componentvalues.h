#ifndef TAVLO_COMPONENTVALUES_H
#define TAVLO_COMPONENTVALUES_H

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace Tavlo {

// The key-to-value table of one component. A component holds a dozen or two
// values and a repository lists thousands of components; a hash table takes
// room for dozens of entries at its first insert, so the values are a short
// list of pairs, looked up in order.
class ComponentValues
{
public:
    using Entry = std::pair<QString, QString>;

    bool contains(const QString &key) const { return find(key) >= 0; }

    QString value(const QString &key, const QString &defaultValue = QString()) const
    {
        const qsizetype index = find(key);
        return index < 0 ? defaultValue : m_entries.at(index).second;
    }

    void insert(const QString &key, const QString &value)
    {
        const qsizetype index = find(key);
        if (index < 0)
            m_entries.append(Entry(key, value));
        else
            m_entries[index].second = value;
    }

    qsizetype remove(const QString &key)
    {
        const qsizetype index = find(key);
        if (index < 0)
            return 0;
        m_entries.removeAt(index);
        return 1;
    }

    QHash<QString, QString> toHash() const
    {
        QHash<QString, QString> hash;
        hash.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            hash.insert(entry.first, entry.second);
        return hash;
    }

    void reserve(qsizetype size) { m_entries.reserve(size); }

private:
    qsizetype find(const QString &key) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).first == key)
                return i;
        }
        return -1;
    }

    QList<Entry> m_entries;
};

} // namespace Tavlo

#endif // TAVLO_COMPONENTVALUES_H
