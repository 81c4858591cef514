/*
 * Runs one extraction: opens the archive through callbacks, then places and writes entry after
 * entry until the data ends, an error occurs or a cancel arrives. The bytes are read from a
 * descriptor handed over beforehand or, without one, asked of the client: a callback emits a
 * request and waits in a nested event loop until a slot brings the answer. m_status holds the
 * outcome, and a compare-and-exchange settles whether success or a cancel came first.
 */
#include "extractworker.h"

#include "directoryguard.h"
#include "errors.h"
#include "libarchivearchive.h"
#include "libarchivearchive_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QtNumeric>
#include <QtCore/QTimer>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace {

// archive_set_error() takes a format, so the text goes in as an argument and a percent sign in it
// stays literal.
void setCallbackError(archive *reader, int code, const char *text)
{
    if (reader)
        archive_set_error(reader, code, "%s", text);
}

constexpr qint64 SourceBlockSize = 1024 * 1024;

} // namespace

ExtractWorker::ExtractWorker(QObject *parent)
    : QObject(parent)
{
}

ExtractWorker::~ExtractWorker()
{
    setSourceDescriptor(-1);
}

// Takes over the descriptor; -1 stands for none. The exchange gives each one to a single taker,
// either extract() or the next call here, so it is closed once even when the two run at the same
// time.
void ExtractWorker::setSourceDescriptor(int descriptor)
{
    const int previous = m_pendingSource.exchange(descriptor);
    if (previous >= 0)
        ::close(previous);
}

void ExtractWorker::extract(const QString &dirPath, quint64 totalFiles,
                            const QStringList &protectedPaths, quint64 maximumSize)
{
    m_status = Unfinished;
    m_timedOut = false;
    // Taken out of the pending slot, so it serves this extraction only; the next one needs its own
    // or asks the client.
    m_source = m_pendingSource.exchange(-1);
    m_sourcePosition = 0;
    // Reported once the reader, the writer and the directory guard are gone,
    // so that the client finds the disk as this extraction leaves it.
    const QString errorString = extractEntries(dirPath, totalFiles, protectedPaths, maximumSize);
    if (m_source >= 0)
        ::close(std::exchange(m_source, -1));
    m_data.clear();
    emit finished(errorString);
}

QString ExtractWorker::extractEntries(const QString &dirPath, quint64 totalFiles,
                                      const QStringList &protectedPaths, quint64 maximumSize)
{
    if (totalFiles == 0)
        return failure(QLatin1String("The file count for current archive is null!"));

    ReaderPointer reader(archive_read_new());
    LibArchiveArchive::configureReader(reader.get());

    // Left unreleased on failure: a target it created goes again when empty.
    DirectoryGuard directoryGuard(QFileInfo(dirPath).absoluteFilePath());
    try {
        const QStringList createdDirectories = directoryGuard.tryCreate();
        for (const QString &directory : createdDirectories)
            emit currentEntryChanged(directory);

        archive_read_set_read_callback(reader.get(), readCallback);
        archive_read_set_callback_data(reader.get(), this);
        archive_read_set_seek_callback(reader.get(), seekCallback);
        // Opening already reads data to recognise the compression, so the callbacks have to be set
        // before it.
        if (archive_read_open1(reader.get()) != ARCHIVE_OK) {
            return failure(tr("Cannot open archive for reading: %1")
                .arg(LibArchiveArchive::errorStringWithCode(reader.get())));
        }

        // The canonical path is asked for after the creation, as canonicalFilePath() is empty for
        // a path that does not exist.
        EntryPlacement placement(dirPath, QFileInfo(directoryGuard.path()).canonicalFilePath());
        placement.setProtectedPaths(protectedPaths);
        placement.setMaximumSize(maximumSize);
        quint64 completed = 0;
        while (m_status != Canceled) {
            archive_entry *entry = nullptr;
            const int result = archive_read_next_header(reader.get(), &entry);
            // After a missing answer the stream cannot be trusted any more,
            // even where libarchive found a way around it.
            if (m_timedOut)
                return failure(QString());
            if (result == ARCHIVE_EOF) {
                placement.finish();
                directoryGuard.release();
                // A cancel that came while the last header was read still wins.
                Status running = Unfinished;
                if (m_status.compare_exchange_strong(running, Success))
                    return QString();
                return QLatin1String("Extract canceled.");
            }
            if (result != ARCHIVE_OK) {
                return failure(tr("Cannot read entry header: %1")
                    .arg(LibArchiveArchive::errorStringWithCode(reader.get())));
            }

            // Between the two steps the client hears of the path: not of an entry that place()
            // refused, but in time for a file whose writing then fails halfway.
            const QString targetPath = placement.place(entry);
            emit currentEntryChanged(targetPath);
            placement.write(reader.get(), entry);

            emit completedChanged(++completed, totalFiles);
            // Delivers a queued cancel before the next header is read.
            QCoreApplication::processEvents();
        }
        // Returned without failure(), which would turn Canceled into Failure. The guard is not
        // released, but entries already written keep the target from being empty, so it stays with
        // them.
        return QLatin1String("Extract canceled.");
    } catch (const Error &error) {
        return failure(error.message());
    }
}

QString ExtractWorker::failure(const QString &errorString)
{
    m_status = Failure;
    // libarchive's own text after a missing answer would only say that the
    // data ended or could not be read.
    return m_timedOut ? timeoutText() : errorString;
}

QString ExtractWorker::timeoutText() const
{
    return tr("Cannot read the archive data: no answer from the client within %1 seconds.")
        .arg(QString::number(answerTimeout() / 1000.0));
}

void ExtractWorker::addDataBlock(QByteArray buffer)
{
    m_data.append(buffer);
    emit dataReadyForRead();
}

void ExtractWorker::onFilePositionChanged(qint64 pos)
{
    m_lastPosition = pos;
    emit seekReady();
}

void ExtractWorker::cancel()
{
    // A cancel that comes after the end leaves the outcome as it was.
    Status running = Unfinished;
    m_status.compare_exchange_strong(running, Canceled);
}

// Callers emit their request before the connections here exist, so the answer has to come through
// this thread's event queue: one given within the emit itself would be missed and end as a
// timeout. The connections have loop as their context and end with it, so a late answer cannot
// touch the local variables.
ExtractWorker::Answer ExtractWorker::waitForAnswer(void (ExtractWorker::*arrived)(),
                                                   void (ExtractWorker::*ended)())
{
    QEventLoop loop;
    Answer answer = Answer::Interrupted;
    connect(this, arrived, &loop, [&] {
        answer = Answer::Arrived;
        loop.quit();
    });
    if (ended) {
        connect(this, ended, &loop, [&] {
            answer = Answer::Ended;
            loop.quit();
        });
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::CoarseTimer);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        answer = Answer::TimedOut;
        loop.quit();
    });
    // Limits the wait for one answer, not the whole extraction.
    timer.start(answerTimeout());
    // Ends at once, without an answer, while the thread is being stopped.
    loop.exec();
    return answer;
}

la_ssize_t ExtractWorker::readSource(archive *reader, const void **buffer)
{
    // Resized for the first block only. The buffer is a member because libarchive goes on using it
    // after the return, until it asks for the next block.
    if (m_data.size() != SourceBlockSize)
        m_data.resize(SourceBlockSize);
    ssize_t count = -1;
    do {
        count = ::pread(m_source, m_data.data(), size_t(SourceBlockSize), off_t(m_sourcePosition));
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        archive_set_error(reader, errno, "Cannot read the archive data");
        return ARCHIVE_FATAL;
    }
    // At the end of the file count is 0, which libarchive takes as the end of the data.
    m_sourcePosition += count;
    *buffer = m_data.constData();
    return la_ssize_t(count);
}

la_int64_t ExtractWorker::seekSource(archive *reader, la_int64_t offset, int whence)
{
    qint64 base = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = m_sourcePosition;
        break;
    case SEEK_END: {
        struct stat status {};
        if (::fstat(m_source, &status) != 0) {
            archive_set_error(reader, errno, "Cannot seek in the archive data");
            return ARCHIVE_FATAL;
        }
        base = qint64(status.st_size);
        break;
    }
    default:
        return ARCHIVE_FATAL;
    }
    // For a file of 1000 bytes, SEEK_END with an offset of -100 gives 900. A sum that overflows or
    // falls below 0 is refused and leaves the position as it was; one past the end is accepted,
    // and the next read then finds no data.
    qint64 position = 0;
    if (qAddOverflow(base, qint64(offset), &position) || position < 0)
        return ARCHIVE_FATAL;
    m_sourcePosition = position;
    return la_int64_t(position);
}

la_ssize_t ExtractWorker::readCallback(archive *reader, void *data, const void **buffer)
{
    if (!data)
        return ARCHIVE_FATAL;
    ExtractWorker *worker = static_cast<ExtractWorker *>(data);
    if (worker->m_source >= 0)
        return worker->readSource(reader, buffer);
    // Data that came without a request is not part of the stream.
    if (!worker->m_data.isEmpty())
        worker->m_data.clear();

    emit worker->dataBlockRequested();
    switch (worker->waitForAnswer(&ExtractWorker::dataReadyForRead, &ExtractWorker::dataAtEnd)) {
    case Answer::Arrived:
        *buffer = worker->m_data.constData();
        return la_ssize_t(worker->m_data.size());
    case Answer::Ended:
        *buffer = worker->m_data.constData();
        return 0;
    case Answer::TimedOut:
        // Reading it as the end of the data could end a stream cut at an
        // entry boundary as a success.
        worker->m_timedOut = true;
        setCallbackError(reader, ETIMEDOUT, "No archive data arrived in time");
        return ARCHIVE_FATAL;
    case Answer::Interrupted:
        break;
    }
    // m_timedOut stays false here, so failure() keeps the text built from this error instead of
    // the one about the missing answer.
    setCallbackError(reader, ECANCELED, "The extraction was stopped");
    return ARCHIVE_FATAL;
}

la_int64_t ExtractWorker::seekCallback(archive *reader, void *data, la_int64_t offset, int whence)
{
    if (!data)
        return ARCHIVE_FATAL;
    ExtractWorker *worker = static_cast<ExtractWorker *>(data);
    if (worker->m_source >= 0)
        return worker->seekSource(reader, offset, whence);

    emit worker->seekRequested(qint64(offset), whence);
    switch (worker->waitForAnswer(&ExtractWorker::seekReady, nullptr)) {
    case Answer::Arrived:
        return la_int64_t(worker->m_lastPosition);
    case Answer::TimedOut:
        // The previous position would have libarchive read the wrong bytes.
        worker->m_timedOut = true;
        setCallbackError(reader, ETIMEDOUT, "No read position arrived in time");
        return ARCHIVE_FATAL;
    // Cannot come up, since no signal for the end was passed to the wait; listed so that the
    // switch names every answer.
    case Answer::Ended:
    case Answer::Interrupted:
        break;
    }
    setCallbackError(reader, ECANCELED, "The extraction was stopped");
    return ARCHIVE_FATAL;
}

} // namespace Tavlo
