#ifndef TAVLO_LIBARCHIVEARCHIVE_P_H
#define TAVLO_LIBARCHIVEARCHIVE_P_H

#include "libarchivearchive.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <atomic>
#include <memory>

namespace Tavlo {

// The archive file and the block buffer handed to libarchive's callbacks.
struct ArchiveData
{
    QFile file;
    QByteArray buffer;
};

// Coalesces completedChanged, and the event processing that goes with it, so
// that archives of many small entries do not flood a receiver in another
// thread: the first and the expected last entry are always reported, others
// at most once per interval.
class ProgressThrottle
{
public:
    explicit ProgressThrottle(int intervalMs);

    bool shouldReport(quint64 completed, quint64 total);
    bool hasPending(quint64 completed) const { return completed > m_reported; }
    void markReported(quint64 completed);

private:
    QElapsedTimer m_timer;
    int m_interval;
    quint64 m_reported = 0;
};

class LibArchiveArchivePrivate
{
public:
    static LibArchiveArchivePrivate *get(LibArchiveArchive *q) { return q->d_func(); }

    std::unique_ptr<ArchiveData> data = std::make_unique<ArchiveData>();
    // Set from other threads or queued calls; read between two entries.
    std::atomic<bool> cancelScheduled { false };
    // Shortest time between two progress reports, in milliseconds.
    int progressInterval = 50;
};

} // namespace Tavlo

#endif // TAVLO_LIBARCHIVEARCHIVE_P_H
