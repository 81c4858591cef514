#include "registrydocument.h"

#include <algorithm>
#include <numeric>

namespace LumoUpdater {

void RegistryDocument::clear()
{
    m_bytes.clear();
    m_headSize = 0;
    m_endSize = 0;
    m_names.clear();
    m_sizes.clear();
    m_changedFrom = 0;
}

void RegistryDocument::setFrame(const QByteArray &head, const QByteArray &end)
{
    if (m_bytes.isEmpty()) {
        m_bytes = head + end;
        m_headSize = head.size();
        m_endSize = end.size();
        changedAt(0);
        return;
    }
    if (QByteArrayView(m_bytes).last(m_endSize) != end) {
        changedAt(m_bytes.size() - m_endSize);
        m_bytes.replace(m_bytes.size() - m_endSize, m_endSize, end);
        m_endSize = end.size();
    }
    if (QByteArrayView(m_bytes).first(m_headSize) != head) {
        m_bytes.replace(0, m_headSize, head);
        m_headSize = head.size();
        changedAt(0);
    }
}

void RegistryDocument::setEntry(const QString &name, const QByteArray &entry)
{
    const auto it = std::lower_bound(m_names.cbegin(), m_names.cend(), name);
    const qsizetype index = it - m_names.cbegin();
    const qsizetype offset = offsetOf(index);
    if (it != m_names.cend() && *it == name) {
        if (QByteArrayView(m_bytes).sliced(offset, m_sizes.at(index)) == entry)
            return;
        m_bytes.replace(offset, m_sizes.at(index), entry);
        m_sizes[index] = entry.size();
    } else {
        m_bytes.insert(offset, entry);
        m_names.insert(index, name);
        m_sizes.insert(index, entry.size());
    }
    changedAt(offset);
}

void RegistryDocument::removeEntry(const QString &name)
{
    const auto it = std::lower_bound(m_names.cbegin(), m_names.cend(), name);
    if (it == m_names.cend() || *it != name)
        return;
    const qsizetype index = it - m_names.cbegin();
    const qsizetype offset = offsetOf(index);
    m_bytes.remove(offset, m_sizes.at(index));
    m_names.remove(index);
    m_sizes.remove(index);
    changedAt(offset);
}

qsizetype RegistryDocument::takeChangedFrom()
{
    const qsizetype from = qMin(m_changedFrom, m_bytes.size());
    m_changedFrom = m_bytes.size();
    return from;
}

qsizetype RegistryDocument::offsetOf(qsizetype index) const
{
    // Entries mostly come in name order: the end is known without a sum.
    if (index == m_names.size())
        return m_bytes.size() - m_endSize;
    return std::accumulate(m_sizes.cbegin(), m_sizes.cbegin() + index, m_headSize);
}

void RegistryDocument::changedAt(qsizetype offset)
{
    m_changedFrom = qMin(m_changedFrom, offset);
}

} // namespace LumoUpdater
