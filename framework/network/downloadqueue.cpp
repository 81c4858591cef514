/*
 * Shares one list of items among downloader threads and keeps the run's counts. m_mutex guards the
 * cursor, the counters and the byte figures; the item list and the number of byte slots stay fixed
 * after construction and are read without it.
 */
#include "downloadqueue.h"

#include <numeric>

namespace Tavlo {

DownloadQueue::DownloadQueue(const QList<FileTaskItem> &items, int downloaders)
    : m_items(items)
    , m_running(qMax(1, downloaders))
    , m_bytes(size_t(qMax(1, downloaders)), 0)
{}

qsizetype DownloadQueue::itemCount() const
{
    return m_items.size();
}

int DownloadQueue::downloaderCount() const
{
    return int(m_bytes.size());
}

bool DownloadQueue::takeNext(FileTaskItem *item)
{
    QMutexLocker lock(&m_mutex);
    if (m_next >= m_items.size())
        return false;
    *item = m_items.at(m_next++);
    return true;
}

bool DownloadQueue::hasPending() const
{
    QMutexLocker lock(&m_mutex);
    return m_next < m_items.size();
}

void DownloadQueue::stop()
{
    QMutexLocker lock(&m_mutex);
    // Items already handed out are not affected.
    m_next = m_items.size();
}

int DownloadQueue::addFinished()
{
    QMutexLocker lock(&m_mutex);
    return ++m_finished;
}

quint64 DownloadQueue::updateBytes(int downloader, quint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    // Replaces the downloader's earlier figure, so callers pass a running total: 100 and then 250
    // count as 250.
    m_bytes.at(size_t(downloader)) = bytes;
    return std::accumulate(m_bytes.cbegin(), m_bytes.cend(), quint64(0));
}

bool DownloadQueue::endDownloader()
{
    QMutexLocker lock(&m_mutex);
    return --m_running == 0;
}

QMutex *DownloadQueue::progressMutex()
{
    return &m_progressMutex;
}

} // namespace Tavlo
