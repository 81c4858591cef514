#ifndef TAVLO_LIBARCHIVEARCHIVE_P_H
#define TAVLO_LIBARCHIVEARCHIVE_P_H

#include "entryplacement.h"
#include "extractworker.h"
#include "libarchivearchive.h"
#include "placementclaims.h"
#include "targetdirectory.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Tavlo {

struct ReaderDeleter { void operator()(archive *a) const { archive_read_free(a); } };
struct WriterDeleter { void operator()(archive *a) const { archive_write_free(a); } };
struct EntryDeleter { void operator()(archive_entry *e) const { archive_entry_free(e); } };
using ReaderPointer = std::unique_ptr<archive, ReaderDeleter>;
using WriterPointer = std::unique_ptr<archive, WriterDeleter>;
using EntryPointer = std::unique_ptr<archive_entry, EntryDeleter>;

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

    // Extraction of streamed data. The thread is started by the first such
    // extraction only, so that idle handles hold no thread.
    ExtractWorker worker;
    QThread workerThread;
};

} // namespace Tavlo

#endif // TAVLO_LIBARCHIVEARCHIVE_P_H
