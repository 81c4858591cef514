/*
 * Reads, extracts and creates archives through libarchive, with a QFile feeding the library via
 * read and seek callbacks. A reading pass builds a fresh reader, configures it, opens it over the
 * shared file and block buffer, walks the headers and finally rewinds the file for the next pass.
 * Since file and buffer are shared, two passes must not overlap. Failures within a pass are thrown
 * as Error and caught in the method that runs it. Extraction can also run in a worker on its own
 * thread, with blocks and read positions exchanged through signals.
 */
#include "libarchivearchive.h"
#include "libarchivearchive_p.h"

#include "directoryguard.h"
#include "errors.h"
#include "fileguard.h"
#include "globals.h"
#include "targetpathchecker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace {

const qint64 ReadBlockSize = 1024 * 1024;
// Enough for every format's and filter's signature: telling whether an
// archive opens reads no more than that.
const qint64 ProbeBlockSize = 64 * 1024;
const qint64 ContentBlockSize = 4096;

QString decodedPath(const char *utf8, const char *plain)
{
    // The UTF-8 form is null when libarchive cannot convert the name. Latin-1 then maps each byte
    // to one character, so no byte is lost, and a null plain form, such as an absent link target,
    // gives an empty string.
    if (utf8)
        return QString::fromUtf8(utf8);
    return QString::fromLatin1(plain);
}

// Names that cannot be converted to the local form are stored both ways.
void storePath(archive_entry *entry, const QString &path,
               int (*update)(archive_entry *, const char *),
               void (*set)(archive_entry *, const char *),
               void (*setUtf8)(archive_entry *, const char *))
{
    if (!entry)
        return;
    const QByteArray utf8 = path.toUtf8();
    // The update functions return 0 when the name has no form in the current locale.
    if (update(entry, utf8.constData()) == 0) {
        set(entry, path.toLatin1().constData());
        setUtf8(entry, utf8.constData());
    }
}

// False at the end of the archive; throws on a header that cannot be read.
bool nextHeader(archive *reader, archive_entry **entry)
{
    // The entry belongs to the reader and is reused by the next call, so callers must copy what
    // they want to keep.
    const int status = archive_read_next_header(reader, entry);
    if (status == ARCHIVE_EOF)
        return false;
    // Warnings stop the pass too: anything other than ARCHIVE_OK and ARCHIVE_EOF throws.
    if (status != ARCHIVE_OK) {
        throw Error(LibArchiveArchive::tr("Cannot read entry header: %1")
            .arg(LibArchiveArchive::errorStringWithCode(reader)));
    }
    return true;
}

} // namespace

// -- ArchiveEntryPaths

namespace ArchiveEntryPaths {

QString pathname(archive_entry *entry)
{
    if (!entry)
        return QString();
    return decodedPath(archive_entry_pathname_utf8(entry), archive_entry_pathname(entry));
}

QString hardlink(archive_entry *entry)
{
    if (!entry)
        return QString();
    return decodedPath(archive_entry_hardlink_utf8(entry), archive_entry_hardlink(entry));
}

QString symlink(archive_entry *entry)
{
    if (!entry)
        return QString();
    return decodedPath(archive_entry_symlink_utf8(entry), archive_entry_symlink(entry));
}

void setPathname(archive_entry *entry, const QString &path)
{
    storePath(entry, path, archive_entry_update_pathname_utf8, archive_entry_set_pathname,
              archive_entry_set_pathname_utf8);
}

void setHardlink(archive_entry *entry, const QString &path)
{
    storePath(entry, path, archive_entry_update_hardlink_utf8, archive_entry_set_hardlink,
              archive_entry_set_hardlink_utf8);
}

} // namespace ArchiveEntryPaths

// -- ProgressThrottle

ProgressThrottle::ProgressThrottle(int intervalMs)
    : m_interval(intervalMs)
{
    m_timer.start();
}

bool ProgressThrottle::shouldReport(quint64 completed, quint64 total)
{
    // With an interval of 100 and a total of 500, entries 1 and 500 are reported at once and those
    // between only when more than 100 ms have passed since the last report. An interval of 0 or
    // less reports each entry.
    return completed == 1 || completed == total || m_interval <= 0 || m_timer.hasExpired(m_interval);
}

void ProgressThrottle::markReported(quint64 completed)
{
    m_reported = completed;
    m_timer.restart();
}

// -- LibArchiveArchive

LibArchiveArchive::LibArchiveArchive(const QString &filename, QObject *parent)
    : LibArchiveArchive(parent)
{
    setFilename(filename);
}

LibArchiveArchive::LibArchiveArchive(QObject *parent)
    : AbstractArchive(parent)
    , m_libArchive(new LibArchiveArchivePrivate)
{
    initExtractWorker();
}

LibArchiveArchive::~LibArchiveArchive()
{
    Q_D(LibArchiveArchive);
    // Leaving the thread's event loops also ends a wait for an answer; the
    // running extraction then fails at once.
    d->worker.cancel();
    d->workerThread.quit();
    // The worker is a member of the private object and its slots run on this thread, so the thread
    // has to end before the members are destroyed.
    d->workerThread.wait();
}

void LibArchiveArchive::initExtractWorker()
{
    Q_D(LibArchiveArchive);
    d->workerThread.setObjectName(QLatin1String("ExtractWorker"));
    // Automatic connections compare threads when a signal is emitted. After this move the signals
    // below are queued to the worker's thread, and the worker's own signals are queued back to the
    // thread of this object.
    d->worker.moveToThread(&d->workerThread);
    ExtractWorker *worker = &d->worker;
    connect(this, &LibArchiveArchive::workerAboutToExtract, worker, &ExtractWorker::extract);
    connect(this, &LibArchiveArchive::workerAboutToAddDataBlock, worker,
            &ExtractWorker::addDataBlock);
    // The target is a signal of the worker, not a slot: the worker re-emits dataAtEnd on its own
    // thread.
    connect(this, &LibArchiveArchive::workerAboutToSetDataAtEnd, worker, &ExtractWorker::dataAtEnd);
    connect(this, &LibArchiveArchive::workerAboutToSetFilePosition, worker,
            &ExtractWorker::onFilePositionChanged);
    connect(this, &LibArchiveArchive::workerAboutToCancel, worker, &ExtractWorker::cancel);
    connect(worker, &ExtractWorker::dataBlockRequested, this, &LibArchiveArchive::dataBlockRequested);
    connect(worker, &ExtractWorker::seekRequested, this, &LibArchiveArchive::seekRequested);
    connect(worker, &ExtractWorker::finished, this, &LibArchiveArchive::onWorkerFinished);
    connect(worker, &ExtractWorker::currentEntryChanged, this,
            &LibArchiveArchive::currentEntryChanged);
    connect(worker, &ExtractWorker::completedChanged, this, &LibArchiveArchive::completedChanged);
}

void LibArchiveArchive::workerExtract(const QString &dirPath, quint64 totalFiles)
{
    Q_D(LibArchiveArchive);
    // The thread starts with the first extraction and is reused by later ones. Emitting right
    // after start() needs no wait, since the queued call stays in the thread's event queue until
    // its loop runs.
    if (!d->workerThread.isRunning())
        d->workerThread.start(QThread::InheritPriority);
    // Taken with the call: settings changed while it runs are the next one's.
    emit workerAboutToExtract(dirPath, totalFiles, protectedPaths(), maximumExtractedSize());
}

void LibArchiveArchive::workerExtractFromDescriptor(int descriptor, const QString &dirPath,
                                                    quint64 totalFiles)
{
    Q_D(LibArchiveArchive);
    // Has to come before the extract call is queued, or the worker could start that extraction
    // without the descriptor.
    d->worker.setSourceDescriptor(descriptor);
    workerExtract(dirPath, totalFiles);
}

void LibArchiveArchive::workerAddDataBlock(QByteArray buffer)
{
    emit workerAboutToAddDataBlock(buffer);
}

void LibArchiveArchive::workerSetDataAtEnd()
{
    emit workerAboutToSetDataAtEnd();
}

void LibArchiveArchive::workerSetFilePosition(qint64 pos)
{
    emit workerAboutToSetFilePosition(pos);
}

void LibArchiveArchive::workerCancel()
{
    emit workerAboutToCancel();
}

int LibArchiveArchive::workerStatus() const
{
    // Reads the worker's atomic status straight from the calling thread, without a round trip
    // through its event loop.
    Q_D(const LibArchiveArchive);
    return int(d->worker.status());
}

void LibArchiveArchive::onWorkerFinished(const QString &errorString)
{
    // Stored before the signal goes out, so that receivers of workerFinished() can already read
    // the error string.
    setErrorString(errorString);
    emit workerFinished();
}

bool LibArchiveArchive::open(QIODevice::OpenMode mode)
{
    Q_D(LibArchiveArchive);
    if (!d->data->file.open(mode)) {
        setErrorString(d->data->file.errorString());
        return false;
    }
    return true;
}

void LibArchiveArchive::close()
{
    Q_D(LibArchiveArchive);
    d->data->file.close();
}

void LibArchiveArchive::setFilename(const QString &filename)
{
    Q_D(LibArchiveArchive);
    // QFile does not allow a change of name while the file is open, so close() comes first when
    // the object is reused.
    d->data->file.setFileName(filename);
}

void LibArchiveArchive::cancel()
{
    Q_D(LibArchiveArchive);
    // The flag is polled once per entry by extractEntries(), which clears it on starting; it
    // therefore acts on an extraction already under way.
    d->cancelScheduled = true;
}

void LibArchiveArchive::seekToStart()
{
    Q_D(LibArchiveArchive);
    if (d->data->file.isOpen())
        d->data->file.seek(0);
}

void LibArchiveArchive::configureReader(archive *archive)
{
    // When reading, libarchive chooses among the filters and formats enabled here by looking at
    // the data; the file name plays no part.
    archive_read_support_filter_bzip2(archive);
    archive_read_support_filter_gzip(archive);
    archive_read_support_filter_xz(archive);
    archive_read_support_format_tar(archive);
    archive_read_support_format_zip(archive);
    archive_read_support_format_7zip(archive);
}

void LibArchiveArchive::configureDiskReader(archive *archive)
{
    // Lets the disk reader turn numeric user and group ids into names, which are then stored with
    // the entries.
    archive_read_disk_set_standard_lookup(archive);
}

int LibArchiveArchive::archiveReadOpenWithCallbacks(archive *reader, qint64 largestBlock)
{
    Q_D(LibArchiveArchive);
    // One block buffer for the whole pass; libarchive is done with the
    // previous block when it asks for the next one. A small archive (the
    // many meta archives unpacked side by side) needs no more than itself.
    // The size is asked once a pass: through the elevated-rights server it
    // is a round trip.
    const qint64 blockSize = qBound<qint64>(4096, d->data->file.size(), largestBlock);
    // A 10000-byte archive gets a 10000-byte buffer, a 300-byte one the minimum of 4096, and one
    // larger than largestBlock gets largestBlock. The buffer outlives the pass, so it is resized
    // only when the next pass needs another size.
    if (d->data->buffer.size() != blockSize)
        d->data->buffer.resize(blockSize);
    // The callbacks and their data must be set before archive_read_open1(), which already reads
    // through them to detect the format. The seek callback lets zip and 7z reach the index at the
    // end of the file.
    archive_read_set_read_callback(reader, readCallback);
    archive_read_set_callback_data(reader, d->data.get());
    archive_read_set_seek_callback(reader, seekCallback);
    return archive_read_open1(reader);
}

la_ssize_t LibArchiveArchive::readCallback(archive *, void *data, const void **buffer)
{
    if (!data)
        return ARCHIVE_FATAL;
    ArchiveData *archiveData = static_cast<ArchiveData *>(data);
    *buffer = archiveData->buffer.constData();
    return la_ssize_t(readData(&archiveData->file, archiveData->buffer.data(), archiveData->buffer.size()));
}

la_int64_t LibArchiveArchive::seekCallback(archive *, void *data, la_int64_t offset, int whence)
{
    if (!data)
        return ARCHIVE_FATAL;
    QFile *file = &static_cast<ArchiveData *>(data)->file;
    // A sequential device cannot go back, so it is refused here and in readData() alike.
    if (!file->isOpen() || file->isSequential())
        return ARCHIVE_FATAL;

    qint64 position = 0;
    switch (whence) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = file->pos() + offset;
        break;
    case SEEK_END:
        // The offset is normally negative here: with a size of 1000 and an offset of -22, reading
        // goes on at 978.
        position = file->size() + offset;
        break;
    default:
        return ARCHIVE_FATAL;
    }
    if (!file->seek(position))
        return ARCHIVE_FATAL;
    // libarchive expects the new absolute position, whichever origin the request used.
    return file->pos();
}

qint64 LibArchiveArchive::readData(QFile *file, char *buffer, qint64 maxSize)
{
    if (!file->isOpen() || file->isSequential())
        return ARCHIVE_FATAL;
    // Rewinding at the end leaves every pass with the file at its start.
    if (file->atEnd() && file->seek(0))
        return 0;
    const qint64 read = file->read(buffer, maxSize);
    if (read < 0)
        return ARCHIVE_FATAL;
    return read;
}

QString LibArchiveArchive::errorStringWithCode(archive *archive)
{
    if (!archive)
        return QString();
    const char *text = archive_error_string(archive);
    const QString message = text ? QString::fromLocal8Bit(text) : QString();
    // libarchive's own checks leave the number at 0 or at its negative
    // catch-all; "Success" or "Unknown error -1" would only blur the message.
    const int code = archive_errno(archive);
    if (code <= 0)
        return message + QLatin1Char('.');
    // A message "Write failed" with code ENOSPC becomes "Write failed: No space left on device."
    // on a typical Linux system. Both texts go into a single arg() call, so a "%2" inside the
    // message is not taken for a placeholder.
    return QString::fromLatin1("%1: %2.").arg(message, QString::fromLocal8Bit(strerror(code)));
}

QString LibArchiveArchive::pathWithoutNamespace(const QString &path)
{
    return path;
}

bool LibArchiveArchive::isSupported()
{
    // Opening is enough: the format and filters are recognised from the first data.
    ReaderPointer reader(archive_read_new());
    configureReader(reader.get());
    bool supported = true;
    try {
        // The file must be open by now: readData() fails on a closed one, and the archive is then
        // reported as not supported.
        openReader(reader.get(), ProbeBlockSize);
    } catch (const Error &error) {
        setErrorString(error.message());
        supported = false;
    }
    // Runs after success and failure alike, because the probe has moved the read position.
    seekToStart();
    return supported;
}

void LibArchiveArchive::openReader(archive *reader, qint64 largestBlock)
{
    // A negative size selects the default of ReadBlockSize.
    if (archiveReadOpenWithCallbacks(reader, largestBlock < 0 ? ReadBlockSize : largestBlock)
        != ARCHIVE_OK) {
        throw Error(tr("Cannot open archive for reading: %1").arg(errorStringWithCode(reader)));
    }
}

// Calls visit once per entry header, in archive order; content is skipped. The entry is valid only
// during that call. After a failure the visits already made stand, so callers discard their
// partial result, as totalFiles() and list() do.
bool LibArchiveArchive::readHeaders(const std::function<void(archive_entry *)> &visit)
{
    ReaderPointer reader(archive_read_new());
    configureReader(reader.get());
    bool ok = true;
    try {
        openReader(reader.get());
        archive_entry *entry = nullptr;
        while (nextHeader(reader.get(), &entry))
            visit(entry);
    } catch (const Error &error) {
        setErrorString(error.message());
        ok = false;
    }
    seekToStart();
    return ok;
}

quint64 LibArchiveArchive::totalFiles()
{
    quint64 count = 0;
    // A result of 0 means either an empty or an unreadable archive; only the second sets the error
    // string, which extract() uses to tell them apart.
    if (!readHeaders([&count](archive_entry *) { ++count; }))
        return 0;
    return count;
}

QList<ArchiveEntry> LibArchiveArchive::list()
{
    QList<ArchiveEntry> entries;
    const bool ok = readHeaders([&entries](archive_entry *current) {
        ArchiveEntry entry;
        entry.path = ArchiveEntryPaths::pathname(current);
        entry.modificationTime = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(current),
            Qt::UTC);
        entry.isDirectory = archive_entry_filetype(current) == AE_IFDIR;
        entry.isSymbolicLink = archive_entry_filetype(current) == AE_IFLNK;
        entry.uncompressedSize = quint64(archive_entry_size(current));
        // The permission value leaves out the file type bits; the type is carried by the two flags
        // above.
        entry.permissionsMode = quint32(archive_entry_perm(current));
        entries.append(entry);
    });
    return ok ? entries : QList<ArchiveEntry>();
}

bool LibArchiveArchive::extract(const QString &dirPath)
{
    // A compressed stream would be decompressed twice only to count its
    // entries; it is counted while it is extracted instead. Formats with an
    // index of their entries (plain tar, zip, 7z) are counted first, cheaply.
    Q_D(LibArchiveArchive);
    // The 0 tells extractEntries() that the total is unknown.
    if (isCompressedStream())
        return extractEntries(dirPath, 0);
    // Cleared first, so that a text left by an earlier call is not taken for the reason of a zero
    // count below.
    setErrorString(QString());
    const quint64 count = totalFiles();
    if (count == 0) {
        d->cancelScheduled = false;
        // An unreadable archive reports why; only an empty one is "null".
        if (errorString().isEmpty())
            setErrorString(QLatin1String("The file count for current archive is null!"));
        return false;
    }
    return extractEntries(dirPath, count);
}

// An archive that cannot be opened counts as not compressed; extract() then goes on to its
// counting pass, where the failure to open is reported.
bool LibArchiveArchive::isCompressedStream()
{
    ReaderPointer reader(archive_read_new());
    configureReader(reader.get());
    bool compressed = false;
    try {
        openReader(reader.get());
        // The count includes libarchive's pass-through filter at the raw file: a plain tar gives
        // 1, a tar.gz gives 2. Zip and 7z compress inside the format, so they also give 1.
        compressed = archive_filter_count(reader.get()) > 1;
    } catch (const Error &) {
    }
    seekToStart();
    return compressed;
}

bool LibArchiveArchive::extract(const QString &dirPath, quint64 totalFiles)
{
    Q_D(LibArchiveArchive);
    // Refused here because extractEntries() would read a 0 as a request to count while extracting.
    if (totalFiles == 0) {
        d->cancelScheduled = false;
        setErrorString(QLatin1String("The file count for current archive is null!"));
        return false;
    }
    return extractEntries(dirPath, totalFiles);
}

// With a total of 0 the entries are counted as they are written: progress
// then gives an estimate from the share of the archive read so far, and the
// true count with the last entry.
bool LibArchiveArchive::extractEntries(const QString &dirPath, quint64 knownTotal)
{
    Q_D(LibArchiveArchive);
    d->cancelScheduled = false;
    quint64 totalFiles = knownTotal;

    ReaderPointer reader(archive_read_new());
    configureReader(reader.get());
    DirectoryGuard directoryGuard(QFileInfo(dirPath).absoluteFilePath());
    quint64 completed = 0;
    ProgressThrottle progress(d->progressInterval);
    // The lambdas and the values they capture by reference live outside the try block, so the
    // catch can still send a count the throttle held back.
    const auto report = [&] {
        progress.markReported(completed);
        emit completedChanged(completed, totalFiles);
    };
    const auto reportPending = [&] {
        if (progress.hasPending(completed))
            report();
    };

    try {
        const QStringList createdDirectories = directoryGuard.tryCreate();
        for (const QString &directory : createdDirectories)
            emit currentEntryChanged(directory);

        openReader(reader.get());

        // Needs the directory to exist, hence after tryCreate(): canonicalFilePath() returns an
        // empty string for a missing path.
        EntryPlacement placement(dirPath, QFileInfo(directoryGuard.path()).canonicalFilePath());
        placement.setProtectedPaths(protectedPaths());
        placement.setMaximumSize(maximumExtractedSize());
        if (!moveAsideSuffix().isEmpty()) {
            placement.setMoveAside(moveAsideSuffix(), [this](const QString &path, const QString &backup) {
                emit movedAside(path, backup);
            });
        }
        placement.setClaims(PlacementClaims::globalObject(), placementOwner());
        while (!d->cancelScheduled) {
            archive_entry *entry = nullptr;
            if (!nextHeader(reader.get(), &entry)) {
                // Without a known total, this is where an empty archive shows up; it fails with
                // the same text as in the counted case.
                if (completed == 0 && knownTotal == 0)
                    throw Error(QLatin1String("The file count for current archive is null!"));
                if (knownTotal == 0) {
                    // The count is known now: the last report says so.
                    totalFiles = completed;
                    report();
                }
                placement.finish();
                // Covers a given total that differs from the real count: told 10 for an archive of
                // 8, completed never reaches the total, and the last counts may still be held back
                // by the throttle.
                reportPending();
                directoryGuard.release();
                seekToStart();
                return true;
            }

            // The order matters to listeners: the target path is settled first, then announced,
            // and only then is the content written, so the signal names the entry in progress.
            const QString targetPath = placement.place(entry);
            emit currentEntryChanged(targetPath);
            placement.write(reader.get(), entry);

            ++completed;
            // Updated before the throttle looks at it. The estimate is at least completed + 1, so
            // an entry is not mistaken for the last one while the end is still unknown.
            if (knownTotal == 0)
                totalFiles = estimatedTotal(reader.get(), completed);
            // Queued calls such as a cancel are delivered with each report;
            // a direct cancel() is seen before the next entry in any case.
            if (progress.shouldReport(completed, totalFiles)) {
                report();
                QCoreApplication::processEvents();
            }
        }
        // The loop is left this way only by a cancel, since the end of the archive returns from
        // inside it. Throwing sends the cancel through the same reporting and rewinding as an
        // error.
        throw Error(QLatin1String("Extract canceled."));
    } catch (const Error &error) {
        reportPending();
        setErrorString(error.message());
        seekToStart();
    }
    return false;
}

quint64 LibArchiveArchive::estimatedTotal(archive *reader, quint64 completed)
{
    Q_D(LibArchiveArchive);
    // One more than done, at least: the real end is only known at the end.
    const qint64 size = d->data->file.size();
    // Filter -1 is the one nearest the file, so this counts raw archive bytes taken in, comparable
    // with the file size, and not decompressed bytes.
    const la_int64_t read = archive_filter_bytes(reader, -1);
    quint64 estimate = completed + 1;
    // With 50 entries done and 250000 of 1000000 bytes read, the estimate is 200. Once the whole
    // file has been read in, which a small archive reaches with its first block, it stays at
    // completed + 1. Doubles keep the product from overflowing.
    if (read > 0 && size > read)
        estimate = qMax(estimate, quint64(double(completed) * double(size) / double(read)));
    return estimate;
}

// -- Archive creation

void LibArchiveArchive::configureWriter(archive *writer)
{
    Q_D(LibArchiveArchive);
    const QString filename = d->data->file.fileName();
    // libarchive does not know this extension, so the 7z format is set by hand. Other names are
    // resolved by their ending: ".tar.gz" gives tar with gzip.
    if (filename.endsWith(QLatin1String(".vmpk"), Qt::CaseInsensitive))
        archive_write_set_format_7zip(writer);
    else
        archive_write_set_format_filter_by_ext(writer, filename.toUtf8().constData());

    archive_write_set_options(writer, "hdrcharset=UTF-8");

    // Options go to the format and filter already chosen, so they must follow the selection above.
    // A level that is not accepted is only logged, and the archive is still written.
    if (compressionLevel() != Normal) {
        const QByteArray option = "compression-level=" + QByteArray::number(int(compressionLevel()));
        if (archive_write_set_options(writer, option.constData()) != ARCHIVE_OK) {
            qCWarning(lcInstallerInstallLog) << "Could not set option" << option
                << "for archive" << filename << ":" << errorStringWithCode(writer);
        }
    }
}

bool LibArchiveArchive::create(const QStringList &data)
{
    Q_D(LibArchiveArchive);

    // Patterns are expanded before the archive file is opened, so an invalid one returns without
    // touching that file.
    QStringList paths;
    for (const QString &path : data) {
        if (!path.contains(QLatin1Char('*'))) {
            paths.append(path);
            continue;
        }
        const QFileInfo pattern(path);
        if (pattern.path().contains(QLatin1Char('*'))) {
            setErrorString(QString::fromLatin1("Invalid argument \"%1\": glob patterns are not "
                "supported between directory paths.").arg(path));
            return false;
        }
        // Hidden files match too. A pattern without matches adds nothing and is not an error.
        const QFileInfoList matches = QDir(pattern.path()).entryInfoList(
            QStringList(pattern.fileName()),
            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo &match : matches)
            paths.append(match.absoluteFilePath());
    }

    // Only the name is taken from the file object: libarchive opens the path itself, so create()
    // does not depend on open().
    const QString filename = d->data->file.fileName();
    WriterPointer writer(archive_write_new());
    configureWriter(writer.get());

    try {
        if (archive_write_open_filename(writer.get(), filename.toUtf8().constData()) != ARCHIVE_OK) {
            throw Error(tr("Cannot open file \"%1\" for writing: %2")
                .arg(filename, errorStringWithCode(writer.get())));
        }

        QByteArray content(ContentBlockSize, Qt::Uninitialized);
        for (const QString &path : std::as_const(paths)) {
            ReaderPointer diskReader(archive_read_disk_new());
            configureDiskReader(diskReader.get());
            if (archive_read_disk_open(diskReader.get(), path.toUtf8().constData()) != ARCHIVE_OK) {
                throw Error(tr("Cannot open file \"%1\" for reading: %2")
                    .arg(path, errorStringWithCode(diskReader.get())));
            }
            const QDir baseDirectory = QFileInfo(path).dir();

            for (;;) {
                // archive_read_next_header2() fills an entry owned by the caller, so each round
                // has a fresh one that is freed at the end of the round, also on continue or a
                // throw.
                EntryPointer entry(archive_entry_new());
                const int status = archive_read_next_header2(diskReader.get(), entry.get());
                if (status == ARCHIVE_EOF)
                    break;
                if (status != ARCHIVE_OK) {
                    throw Error(tr("Cannot read entry header: %1")
                        .arg(errorStringWithCode(diskReader.get())));
                }

                const QString diskPath = pathWithoutNamespace(
                    QString::fromUtf8(archive_entry_sourcepath(entry.get())));
                ArchiveEntryPaths::setPathname(entry.get(), baseDirectory.relativeFilePath(diskPath));
                // Without this call the disk reader would return a directory itself but none of
                // its contents; for other entries the request is ignored.
                archive_read_disk_descend(diskReader.get());

                // The header must be written before its data; libarchive assigns the data blocks
                // that follow to the latest header.
                if (archive_write_header(writer.get(), entry.get()) < ARCHIVE_OK) {
                    throw Error(tr("Cannot write entry header for \"%1\": %2")
                        .arg(diskPath, errorStringWithCode(writer.get())));
                }

                // Only plain files carry content; a link stores its target.
                if (archive_entry_filetype(entry.get()) != AE_IFREG
                        || archive_entry_size(entry.get()) == 0) {
                    continue;
                }
                // Opened by its path on disk, as the entry now carries the relative name meant for
                // the archive.
                QFile file(diskPath);
                if (!file.open(QIODevice::ReadOnly)) {
                    throw Error(tr("Cannot open file \"%1\" for reading: %2")
                        .arg(file.fileName(), file.errorString()));
                }
                for (;;) {
                    // A 10000-byte file arrives as 4096, 4096 and 1808 bytes, followed by the 0
                    // that ends the loop.
                    const qint64 read = readData(&file, content.data(), ContentBlockSize);
                    if (read == 0)
                        break;
                    if (read < 0) {
                        throw Error(tr("Cannot read file \"%1\": %2")
                            .arg(file.fileName(), file.errorString()));
                    }
                    if (archive_write_data(writer.get(), content.constData(), size_t(read)) < 0) {
                        throw Error(tr("Cannot write entry data for \"%1\": %2")
                            .arg(diskPath, errorStringWithCode(writer.get())));
                    }
                }
            }
        }

        // Closing flushes the last blocks; a full disk shows up here.
        if (archive_write_close(writer.get()) != ARCHIVE_OK) {
            throw Error(tr("Cannot close archive \"%1\": %2")
                .arg(filename, errorStringWithCode(writer.get())));
        }
    } catch (const Error &error) {
        setErrorString(error.message());
        return false;
    }
    return true;
}

} // namespace Tavlo
