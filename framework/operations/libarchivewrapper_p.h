#ifndef TAVLO_LIBARCHIVEWRAPPER_P_H
#define TAVLO_LIBARCHIVEWRAPPER_P_H

#include "libarchivearchive.h"

#include <QtCore/QObject>
#include <QtCore/QReadWriteLock>

namespace Tavlo {

// The working part of the archive handle: the local libarchive handler, and
// the lock and data pump that serve an extraction running elsewhere.
class LibArchiveWrapperPrivate : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LibArchiveWrapperPrivate)

public:
    explicit LibArchiveWrapperPrivate(const QString &filename);
    LibArchiveWrapperPrivate();
    ~LibArchiveWrapperPrivate() override;

    bool open(QIODevice::OpenMode mode);
    void close();
    void setFilename(const QString &filename);

    QString errorString() const;

    bool extract(const QString &dirPath, quint64 totalFiles, const QStringList &protectedPaths,
                 quint64 maximumSize);
    bool create(const QStringList &data);
    QList<ArchiveEntry> list();
    bool isSupported();

    void setCompressionLevel(AbstractArchive::CompressionLevel level);

    void addDataBlock(const QByteArray &buffer);
    void setClientFilePosition(qint64 position);
    void setClientDataAtEnd();
    int workerStatus() const;

Q_SIGNALS:
    void currentEntryChanged(const QString &filename);
    void completedChanged(quint64 completed, quint64 total);
    void dataBlockRequested();
    void seekRequested(qint64 offset, int whence);
    void remoteWorkerFinished();

public Q_SLOTS:
    void cancel();

private:
    void init();

    QReadWriteLock m_exchangeLock;
    LibArchiveArchive m_localHandler;
};

} // namespace Tavlo

#endif // TAVLO_LIBARCHIVEWRAPPER_P_H
