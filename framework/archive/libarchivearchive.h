#ifndef TAVLO_LIBARCHIVEARCHIVE_H
#define TAVLO_LIBARCHIVEARCHIVE_H

#include "abstractarchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <functional>

QT_BEGIN_NAMESPACE
class QFile;
QT_END_NAMESPACE

namespace Tavlo {

// Conversions between QString and the path fields of a libarchive entry.
namespace ArchiveEntryPaths {
QString pathname(archive_entry *entry);
QString hardlink(archive_entry *entry);
QString symlink(archive_entry *entry);
void setPathname(archive_entry *entry, const QString &path);
void setHardlink(archive_entry *entry, const QString &path);
} // namespace ArchiveEntryPaths

class LibArchiveArchivePrivate;

// Reads tar (plain, gzip, bzip2, xz), zip and 7z archives and writes the
// format the file name asks for. Reading and local extraction run on the
// calling thread; every reading pass leaves the file at position 0.
// The worker* calls extract data that someone else streams to the handler:
// they run on a worker thread of the handler, which asks for the data with
// dataBlockRequested and seekRequested and ends with workerFinished.
class LibArchiveArchive : public AbstractArchive
{
    Q_OBJECT
    Q_DISABLE_COPY(LibArchiveArchive)
    Q_DECLARE_PRIVATE_D(m_libArchive, LibArchiveArchive)

public:
    explicit LibArchiveArchive(const QString &filename, QObject *parent = nullptr);
    explicit LibArchiveArchive(QObject *parent = nullptr);
    ~LibArchiveArchive() override;

    bool open(QIODevice::OpenMode mode) override;
    void close() override;
    void setFilename(const QString &filename) override;

    bool extract(const QString &dirPath) override;
    bool extract(const QString &dirPath, quint64 totalFiles) override;
    bool create(const QStringList &data) override;
    QList<ArchiveEntry> list() override;
    bool isSupported() override;

    quint64 totalFiles();

    // Applies the protected paths and the size bound set on this handler,
    // as they are now, as extract() does.
    void workerExtract(const QString &dirPath, quint64 totalFiles);
    // The same, the worker reading the archive from the open file itself;
    // the descriptor is the worker's from here on.
    void workerExtractFromDescriptor(int descriptor, const QString &dirPath, quint64 totalFiles);
    void workerAddDataBlock(QByteArray buffer);
    void workerSetDataAtEnd();
    void workerSetFilePosition(qint64 pos);
    void workerCancel();
    // An ExtractWorker::Status; Unfinished before the first extraction.
    int workerStatus() const;

    static void configureReader(archive *archive);
    static void configureDiskReader(archive *archive);

    static la_ssize_t readCallback(archive *reader, void *data, const void **buffer);
    static la_int64_t seekCallback(archive *reader, void *data, la_int64_t offset, int whence);
    static qint64 readData(QFile *file, char *buffer, qint64 maxSize);

    static QString errorStringWithCode(archive *archive);
    static QString pathWithoutNamespace(const QString &path);

Q_SIGNALS:
    void dataBlockRequested();
    void seekRequested(qint64 offset, int whence);
    void workerFinished();

    void workerAboutToExtract(const QString &dirPath, quint64 totalFiles,
                              const QStringList &protectedPaths, quint64 maximumSize);
    void workerAboutToAddDataBlock(QByteArray buffer);
    void workerAboutToSetDataAtEnd();
    void workerAboutToSetFilePosition(qint64 pos);
    void workerAboutToCancel();

public Q_SLOTS:
    void cancel() override;
    void onWorkerFinished(const QString &errorString);

protected:
    int archiveReadOpenWithCallbacks(archive *reader, qint64 largestBlock);
    void configureWriter(archive *writer);

private:
    void initExtractWorker();
    void seekToStart();
    void openReader(archive *reader, qint64 largestBlock = -1);
    bool readHeaders(const std::function<void(archive_entry *)> &visit);
    bool isCompressedStream();
    bool extractEntries(const QString &dirPath, quint64 knownTotal);
    quint64 estimatedTotal(archive *reader, quint64 completed);

    QScopedPointer<LibArchiveArchivePrivate> m_libArchive;
    friend class LibArchiveArchivePrivate;
};

} // namespace Tavlo

#endif // TAVLO_LIBARCHIVEARCHIVE_H
