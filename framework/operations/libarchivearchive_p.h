#ifndef TAVLO_LIBARCHIVEARCHIVE_P_H
#define TAVLO_LIBARCHIVEARCHIVE_P_H

#include "extractworker.h"
#include "libarchivearchive.h"
#include "targetpathchecker.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <atomic>
#include <memory>

namespace Tavlo {

struct ReaderDeleter { void operator()(archive *a) const { archive_read_free(a); } };
struct WriterDeleter { void operator()(archive *a) const { archive_write_free(a); } };
struct EntryDeleter { void operator()(archive_entry *e) const { archive_entry_free(e); } };
using ReaderPointer = std::unique_ptr<archive, ReaderDeleter>;
using WriterPointer = std::unique_ptr<archive, WriterDeleter>;
using EntryPointer = std::unique_ptr<archive_entry, EntryDeleter>;

// Puts every entry of one extraction below the canonical target directory and
// refuses those that would land outside it, whatever earlier entries made.
class EntryPlacement
{
public:
    EntryPlacement(const QString &dirPath, const QString &canonicalRoot);

    // Rewrites the entry's paths for the disk writer and returns the target
    // path as the caller named it. Throws Tavlo::Error for an entry outside.
    QString place(archive_entry *entry);
    // To be called once the entry placed last was written, or failed to be.
    void entryWritten();

private:
    QString m_dirPath;
    TargetPathChecker m_checker;
    bool m_mayMoveParents = false;
};

// Writes one entry's header and data under the process-wide file guard of its
// disk path. Returns null, or the handle that failed for its error text.
archive *writeEntryToDisk(archive *reader, archive *writer, archive_entry *entry);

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
