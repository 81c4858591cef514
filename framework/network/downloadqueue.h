#ifndef TAVLO_DOWNLOADQUEUE_H
#define TAVLO_DOWNLOADQUEUE_H

#include "filetaskitem.h"

#include <QtCore/QList>
#include <QtCore/QMutex>

#include <vector>

namespace Tavlo {

// The items of one download run and what the downloaders that share the run
// count together. Each downloader takes the next item when it has room, so
// that a quicker one takes more. Every member may be used from any thread.
class DownloadQueue
{
    Q_DISABLE_COPY(DownloadQueue)

public:
    DownloadQueue(const QList<FileTaskItem> &items, int downloaders);

    qsizetype itemCount() const;
    int downloaderCount() const;
    // Requests each downloader keeps in flight; 0 leaves it to the
    // downloader. Set before the downloaders start.
    void setRequestsEach(qsizetype requests) { m_requestsEach = requests; }
    qsizetype requestsEach() const { return m_requestsEach; }

    // Hands out the next item; false when none is left.
    bool takeNext(FileTaskItem *item);
    bool hasPending() const;
    // Hands out no more items.
    void stop();

    // Counts a completed file; the run's count so far.
    int addFinished();
    // Records what one downloader brought so far; the run's total.
    quint64 updateBytes(int downloader, quint64 bytes);
    // Counts a downloader that ended; true for the last one.
    bool endDownloader();

    // Held while a total goes out, so that totals reach their receiver in
    // the order they were made.
    QMutex *progressMutex();

private:
    mutable QMutex m_mutex;
    QMutex m_progressMutex;
    const QList<FileTaskItem> m_items;
    qsizetype m_next = 0;
    int m_finished = 0;
    int m_running = 0;
    qsizetype m_requestsEach = 0;
    std::vector<quint64> m_bytes;
};

} // namespace Tavlo

#endif // TAVLO_DOWNLOADQUEUE_H
