#ifndef TAVLO_LIBARCHIVEWRAPPER_P_H
#define TAVLO_LIBARCHIVEWRAPPER_P_H

#include "libarchivearchive.h"
#include "remoteobject.h"

#include <QtCore/QReadWriteLock>

#include <atomic>

namespace Tavlo {

// The working part of the archive handle: the local libarchive handler, and,
// while the elevated-rights client is active, the forwarding of the
// disk-writing calls to an archive in the server, fed block by block from
// the local handler's file.
class LibArchiveWrapperPrivate : public RemoteObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LibArchiveWrapperPrivate)

public:
    explicit LibArchiveWrapperPrivate(const QString &filename);
    LibArchiveWrapperPrivate();
    ~LibArchiveWrapperPrivate() override;

    static constexpr qint64 BlockSize = 1024 * 1024;
    static constexpr qint64 FatalPosition = -30;
    // How often an extraction that the server reads itself is asked for its
    // signals: only progress and the end come back then.
    static constexpr int HandedOverPollMs = 20;

    bool open(QIODevice::OpenMode mode);
    void close();
    void setFilename(const QString &filename);

    QString errorString() const;

    bool extract(const QString &dirPath, quint64 totalFiles, const QStringList &protectedPaths,
                 quint64 maximumSize, const QString &moveAsideSuffix);
    // For a local extraction; the server's replaces as it always has.
    void setPlacementOwner(const QString &owner) { m_localHandler.setPlacementOwner(owner); }
    bool create(const QStringList &data);
    QList<ArchiveEntry> list();
    bool isSupported();

    void setCompressionLevel(AbstractArchive::CompressionLevel level);

    void addDataBlock(const QByteArray &buffer);
    void setClientFilePosition(qint64 position);
    void setClientDataAtEnd();
    int workerStatus();

Q_SIGNALS:
    void currentEntryChanged(const QString &filename);
    void completedChanged(quint64 completed, quint64 total);
    void movedAside(const QString &path, const QString &backupPath);
    void dataBlockRequested();
    void seekRequested(qint64 offset, int whence);
    void remoteWorkerFinished();

public Q_SLOTS:
    void cancel();

private Q_SLOTS:
    void processSignals();
    void onDataBlockRequested();
    void onSeekRequested(qint64 offset, int whence);

private:
    // Where the text of the last failure comes from.
    enum class ErrorSource { Server, Local, Connection, Settings };

    void init();
    bool remote();
    template<typename T, typename... Args>
    T exchange(const char *command, const Args &...args);
    template<typename... Args>
    void exchangeVoid(const char *command, const Args &...args);
    bool extractRemotely(const QString &dirPath, quint64 totalFiles,
                         const QStringList &protectedPaths, quint64 maximumSize);
    bool sendSafetySettings(const QStringList &protectedPaths, quint64 maximumSize);
    bool handOverArchive(const QString &dirPath, quint64 totalFiles);
    qint64 movedPosition(qint64 offset, int whence);
    bool localResult(bool ok);
    bool openWithOwnRights();
    void connectionLost();

    QReadWriteLock m_exchangeLock;
    LibArchiveArchive m_localHandler;
    // The name of a file opened from its handle, given back at close.
    QString m_ownRightsName;
    ErrorSource m_errorSource = ErrorSource::Server;
    std::atomic<bool> m_extracting { false };
    bool m_connectionLost = false;
};

} // namespace Tavlo

#endif // TAVLO_LIBARCHIVEWRAPPER_P_H
