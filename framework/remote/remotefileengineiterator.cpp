#include "remotefileengineiterator.h"

namespace Tavlo {

RemoteFileEngineIterator::RemoteFileEngineIterator(QDir::Filters filters,
                                                   const QStringList &nameFilters,
                                                   const QStringList &entries)
    : QAbstractFileEngineIterator(filters, nameFilters)
    , m_entries(entries)
{
}

bool RemoteFileEngineIterator::hasNext() const
{
    return m_position < m_entries.size() - 1;
}

QString RemoteFileEngineIterator::next()
{
    if (!hasNext())
        return QString();
    ++m_position;
    return currentFilePath();
}

QString RemoteFileEngineIterator::currentFileName() const
{
    if (m_position < 0 || m_position >= m_entries.size())
        return QString();
    return m_entries.at(m_position);
}

} // namespace Tavlo
