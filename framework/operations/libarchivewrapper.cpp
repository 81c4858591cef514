#include "libarchivewrapper.h"
#include "libarchivewrapper_p.h"

#include "descriptortransfer.h"
#include "extractworker.h"
#include "fileio.h"
#include "globals.h"
#include "libarchivearchive_p.h"
#include "remoteclient.h"
#include "scopedunlock.h"

#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <utility>

namespace Tavlo {

// -- LibArchiveWrapperPrivate
//
// Opening, closing, listing and the support test always run here. While the
// elevated-rights client is active, the rest goes to the server's archive.

LibArchiveWrapperPrivate::LibArchiveWrapperPrivate(const QString &filename)
    : RemoteObject(QLatin1String(Protocol::AbstractArchive))
{
    init();
    setFilename(filename);
}

LibArchiveWrapperPrivate::LibArchiveWrapperPrivate()
    : RemoteObject(QLatin1String(Protocol::AbstractArchive))
{
    init();
}

LibArchiveWrapperPrivate::~LibArchiveWrapperPrivate() = default;

void LibArchiveWrapperPrivate::init()
{
    connect(&m_localHandler, &AbstractArchive::currentEntryChanged,
            this, &LibArchiveWrapperPrivate::currentEntryChanged);
    connect(&m_localHandler, &AbstractArchive::completedChanged,
            this, &LibArchiveWrapperPrivate::completedChanged);
    connect(&m_localHandler, &AbstractArchive::movedAside,
            this, &LibArchiveWrapperPrivate::movedAside);
    connect(this, &LibArchiveWrapperPrivate::dataBlockRequested,
            this, &LibArchiveWrapperPrivate::onDataBlockRequested);
    connect(this, &LibArchiveWrapperPrivate::seekRequested,
            this, &LibArchiveWrapperPrivate::onSeekRequested);
}

// Decided at every call.
bool LibArchiveWrapperPrivate::remote()
{
    return isConnectedToServer() || connectToServer();
}

// One request and its reply, never interleaved with another call or the
// poll; the lock goes also when the reply cannot be read.
template<typename T, typename... Args>
T LibArchiveWrapperPrivate::exchange(const char *command, const Args &...args)
{
    QWriteLocker locker(&m_exchangeLock);
    m_errorSource = ErrorSource::Server;
    return sendReceivePacket<T>(QLatin1String(command), args...);
}

template<typename... Args>
void LibArchiveWrapperPrivate::exchangeVoid(const char *command, const Args &...args)
{
    exchange<QString>(command, args...); // "DefaultReply"
}

// A failure of a call that ran here is told by the local text, also while
// the server holds an older one.
bool LibArchiveWrapperPrivate::localResult(bool ok)
{
    if (!ok)
        m_errorSource = ErrorSource::Local;
    return ok;
}

bool LibArchiveWrapperPrivate::open(QIODevice::OpenMode mode)
{
    if (mode == QIODevice::ReadOnly && RemoteClient::instance().isActive() && openWithOwnRights())
        return true;
    return localResult(m_localHandler.open(mode));
}

// An archive this user may read is read with the user's rights: through the
// server's file engine every block would cross the connection twice, once to
// come here and once to go back to the server's extraction. Anything else
// (a name that is not absolute, no right to read, not a plain file) opens
// through the server's file engine, with the server's rights.
bool LibArchiveWrapperPrivate::openWithOwnRights()
{
    QFile &file = LibArchiveArchivePrivate::get(&m_localHandler)->data->file;
    const QString name = file.fileName();
    if (!openForReadWithOwnRights(&file))
        return false;
    m_ownRightsName = name;
    return true;
}

void LibArchiveWrapperPrivate::close()
{
    m_localHandler.close();
    // The handle's engine has no name; the next open needs it again.
    if (!m_ownRightsName.isEmpty()) {
        LibArchiveArchivePrivate::get(&m_localHandler)->data->file.setFileName(
            std::exchange(m_ownRightsName, QString()));
    }
}

void LibArchiveWrapperPrivate::setFilename(const QString &filename)
{
    if (remote())
        exchangeVoid(Protocol::AbstractArchiveSetFilename, filename);
    m_localHandler.setFilename(filename);
}

QString LibArchiveWrapperPrivate::errorString() const
{
    switch (m_errorSource) {
    case ErrorSource::Connection:
        return tr("The connection to the elevated-rights server was lost during the extraction.");
    case ErrorSource::Settings:
        return tr("The elevated-rights server did not take the extraction's safety settings.");
    case ErrorSource::Local:
        return m_localHandler.errorString();
    case ErrorSource::Server:
        break;
    }
    auto *self = const_cast<LibArchiveWrapperPrivate *>(this);
    if (self->remote())
        return self->exchange<QString>(Protocol::AbstractArchiveErrorString);
    return m_localHandler.errorString();
}

// Moving aside is a local extraction's alone: the server replaces.
bool LibArchiveWrapperPrivate::extract(const QString &dirPath, quint64 totalFiles,
                                       const QStringList &protectedPaths, quint64 maximumSize,
                                       const QString &moveAsideSuffix)
{
    if (remote()) {
        if (totalFiles == 0)
            totalFiles = m_localHandler.totalFiles();
        return extractRemotely(dirPath, totalFiles, protectedPaths, maximumSize);
    }
    m_localHandler.setProtectedPaths(protectedPaths);
    m_localHandler.setMaximumExtractedSize(maximumSize);
    m_localHandler.setMoveAsideSuffix(moveAsideSuffix);
    // Without a count the handler counts as it extracts a compressed
    // stream, which is then decompressed once.
    if (totalFiles == 0)
        return localResult(m_localHandler.extract(dirPath));
    return localResult(m_localHandler.extract(dirPath, totalFiles));
}

// Sent with every extraction, empty ones too, so that the server's archive
// never keeps those of an earlier one.
bool LibArchiveWrapperPrivate::sendSafetySettings(const QStringList &protectedPaths,
                                                  quint64 maximumSize)
{
    const bool taken = exchange<bool>(Protocol::AbstractArchiveSetProtectedPaths, protectedPaths)
        && exchange<bool>(Protocol::AbstractArchiveSetMaximumExtractedSize, maximumSize);
    if (!taken)
        m_errorSource = ErrorSource::Settings;
    return taken;
}

bool LibArchiveWrapperPrivate::extractRemotely(const QString &dirPath, quint64 totalFiles,
                                               const QStringList &protectedPaths,
                                               quint64 maximumSize)
{
    // Without them the server would write what a local extraction refuses.
    if (!sendSafetySettings(protectedPaths, maximumSize))
        return false;

    // Fires whenever the loop below is otherwise idle.
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, &LibArchiveWrapperPrivate::processSignals);
    QEventLoop loop;
    connect(this, &LibArchiveWrapperPrivate::remoteWorkerFinished, &loop, &QEventLoop::quit);

    // The server's reader starts at the first byte, and the file is left
    // there for the next pass, as every local pass leaves it: libarchive may
    // stop reading before the end.
    QFile &file = LibArchiveArchivePrivate::get(&m_localHandler)->data->file;
    const auto rewind = [&file] {
        if (file.isOpen() && !file.isSequential())
            file.seek(0);
    };
    rewind();

    m_connectionLost = false;
    const bool handedOver = handOverArchive(dirPath, totalFiles);
    if (!handedOver)
        exchangeVoid(Protocol::AbstractArchiveExtract, dirPath, totalFiles);
    m_extracting = true;
    // Blocks are asked for through the signals and answered at once.
    timer.start(handedOver ? HandedOverPollMs : 0);
    loop.exec();
    timer.stop();
    m_extracting = false;
    rewind();

    if (!m_connectionLost) {
        try {
            return workerStatus() == ExtractWorker::Success;
        } catch (const Error &) {
        }
    }
    m_errorSource = ErrorSource::Connection;
    return false;
}

// A file opened with the user's own rights goes to the server as an open
// file: the server reads it itself, without a round trip and two copies on
// each side per block. Anything else, or a server that does not take it,
// is streamed block by block.
bool LibArchiveWrapperPrivate::handOverArchive(const QString &dirPath, quint64 totalFiles)
{
    QFile &file = LibArchiveArchivePrivate::get(&m_localHandler)->data->file;
    if (m_ownRightsName.isEmpty() || !file.isOpen() || file.handle() < 0)
        return false;
    QWriteLocker locker(&m_exchangeLock);
    m_errorSource = ErrorSource::Server;
    const QString command = QLatin1String(Protocol::AbstractArchiveExtractFromDescriptor);
    if (!sendReceivePacket<bool>(command, dirPath, totalFiles))
        return false;
    // The server answers also when nothing came.
    const bool sent = DescriptorTransfer::send(socket()->socketDescriptor(), file.handle());
    return readData<bool>(command) && sent;
}

// A lost server ends the extraction's wait instead of leaving it forever.
void LibArchiveWrapperPrivate::connectionLost()
{
    if (!m_extracting || m_connectionLost)
        return;
    m_connectionLost = true;
    emit remoteWorkerFinished();
}

bool LibArchiveWrapperPrivate::create(const QStringList &data)
{
    if (remote())
        return exchange<bool>(Protocol::AbstractArchiveCreate, data);
    return localResult(m_localHandler.create(data));
}

QList<ArchiveEntry> LibArchiveWrapperPrivate::list()
{
    const QList<ArchiveEntry> entries = m_localHandler.list();
    if (entries.isEmpty() && !m_localHandler.errorString().isEmpty())
        m_errorSource = ErrorSource::Local;
    return entries;
}

bool LibArchiveWrapperPrivate::isSupported()
{
    return localResult(m_localHandler.isSupported());
}

// Forwarded, the level is the server's alone.
void LibArchiveWrapperPrivate::setCompressionLevel(AbstractArchive::CompressionLevel level)
{
    if (remote())
        exchangeVoid(Protocol::AbstractArchiveSetCompressionLevel, qint32(level));
    else
        m_localHandler.setCompressionLevel(level);
}

void LibArchiveWrapperPrivate::cancel()
{
    // The connection belongs to the extracting thread: a cancel from
    // elsewhere reaches it through that thread's waiting loop.
    if (QThread::currentThread() != thread()) {
        if (m_extracting) {
            QMetaObject::invokeMethod(this, &LibArchiveWrapperPrivate::cancel, Qt::QueuedConnection);
            return;
        }
        m_localHandler.cancel();
        return;
    }
    if (remote())
        exchangeVoid(Protocol::AbstractArchiveCancel);
    else
        m_localHandler.cancel();
}

void LibArchiveWrapperPrivate::addDataBlock(const QByteArray &buffer)
{
    if (remote())
        exchangeVoid(Protocol::AbstractArchiveAddDataBlock, buffer);
}

void LibArchiveWrapperPrivate::setClientFilePosition(qint64 position)
{
    if (remote())
        exchangeVoid(Protocol::AbstractArchiveSetFilePosition, position);
}

void LibArchiveWrapperPrivate::setClientDataAtEnd()
{
    if (remote())
        exchangeVoid(Protocol::AbstractArchiveSetClientDataAtEnd);
}

int LibArchiveWrapperPrivate::workerStatus()
{
    if (remote())
        return exchange<qint32>(Protocol::AbstractArchiveWorkerStatus);
    return ExtractWorker::Unfinished;
}

void LibArchiveWrapperPrivate::processSignals()
{
    if (!isConnectedToServer()) {
        connectionLost();
        return;
    }
    if (!m_exchangeLock.tryLockForRead())
        return; // a call is in progress; the next tick tries again

    QVariantList list;
    {
        const ScopedUnlock unlock(m_exchangeLock);
        try {
            list = sendReceivePacket<QVariantList>(
                QLatin1String(Protocol::GetAbstractArchiveSignals));
        } catch (const Error &) {
            connectionLost();
            return;
        }
    }

    // Each name takes the arguments after it; a reply that ends inside them
    // drops that signal. Handlers run at once and may send commands.
    while (!list.isEmpty()) {
        const QString name = list.takeFirst().toString();
        if (name == QLatin1String(Protocol::AbstractArchiveSignalCurrentEntryChanged)) {
            if (list.size() >= 1)
                emit currentEntryChanged(list.takeFirst().toString());
        } else if (name == QLatin1String(Protocol::AbstractArchiveSignalCompletedChanged)) {
            if (list.size() >= 2) {
                const quint64 completed = list.takeFirst().toULongLong();
                const quint64 total = list.takeFirst().toULongLong();
                emit completedChanged(completed, total);
            } else {
                list.clear();
            }
        } else if (name == QLatin1String(Protocol::AbstractArchiveSignalDataBlockRequested)) {
            emit dataBlockRequested();
        } else if (name == QLatin1String(Protocol::AbstractArchiveSignalSeekRequested)) {
            if (list.size() >= 2) {
                const qint64 offset = list.takeFirst().toLongLong();
                const int whence = list.takeFirst().toInt();
                emit seekRequested(offset, whence);
            } else {
                list.clear();
            }
        } else if (name == QLatin1String(Protocol::AbstractArchiveSignalWorkerFinished)) {
            emit remoteWorkerFinished();
        }
        if (m_connectionLost)
            return;
    }
}

// One block of the local file per request; the end marker, never an empty
// block, once it is all sent.
void LibArchiveWrapperPrivate::onDataBlockRequested()
{
    ArchiveData *data = LibArchiveArchivePrivate::get(&m_localHandler)->data.get();
    QFile &file = data->file;
    try {
        if (!file.isOpen() || file.isSequential()) {
            qCWarning(lcInstallerInstallLog) << "Cannot serve archive data:" << file.errorString();
            setClientDataAtEnd();
            return;
        }
        // Rewinding at the end leaves the file ready for the next pass.
        if (file.atEnd() && file.seek(0)) {
            setClientDataAtEnd();
            return;
        }
        // The block's array is kept from one block to the next: a fresh
        // 1 MiB array costs its page faults every time.
        QByteArray &buffer = data->buffer;
        buffer.resize(BlockSize);
        const qint64 read = file.read(buffer.data(), BlockSize);
        if (read < 0) {
            qCWarning(lcInstallerInstallLog) << "Cannot read archive data:" << file.errorString();
            buffer.clear();
            setClientDataAtEnd();
            return;
        }
        if (read == 0) {
            buffer.clear();
            setClientDataAtEnd();
            return;
        }
        buffer.resize(read);
        addDataBlock(buffer);
    } catch (const Error &) {
        connectionLost();
    }
}

void LibArchiveWrapperPrivate::onSeekRequested(qint64 offset, int whence)
{
    const qint64 position = movedPosition(offset, whence);
    try {
        setClientFilePosition(position);
    } catch (const Error &) {
        connectionLost();
    }
}

qint64 LibArchiveWrapperPrivate::movedPosition(qint64 offset, int whence)
{
    ArchiveData *data = LibArchiveArchivePrivate::get(&m_localHandler)->data.get();
    if (!data->file.isOpen() || data->file.isSequential()) {
        qCWarning(lcInstallerInstallLog) << "Cannot seek in archive data:" << data->file.errorString();
        return FatalPosition;
    }
    // The same move as a local reader's; its fatal status is the -30 sent.
    return LibArchiveArchive::seekCallback(nullptr, data, offset, whence);
}

// -- LibArchiveWrapper

LibArchiveWrapper::LibArchiveWrapper(const QString &filename, QObject *parent)
    : AbstractArchive(parent)
    , d(new LibArchiveWrapperPrivate(filename))
{
    init();
}

LibArchiveWrapper::LibArchiveWrapper(QObject *parent)
    : AbstractArchive(parent)
    , d(new LibArchiveWrapperPrivate)
{
    init();
}

LibArchiveWrapper::~LibArchiveWrapper()
{
    delete d;
}

void LibArchiveWrapper::init()
{
    connect(d, &LibArchiveWrapperPrivate::currentEntryChanged,
            this, &AbstractArchive::currentEntryChanged);
    connect(d, &LibArchiveWrapperPrivate::completedChanged,
            this, &AbstractArchive::completedChanged);
    connect(d, &LibArchiveWrapperPrivate::movedAside, this, &AbstractArchive::movedAside);
}

bool LibArchiveWrapper::open(QIODevice::OpenMode mode)
{
    return d->open(mode);
}

void LibArchiveWrapper::close()
{
    d->close();
}

void LibArchiveWrapper::setFilename(const QString &filename)
{
    d->setFilename(filename);
}

QString LibArchiveWrapper::errorString() const
{
    return d->errorString();
}

bool LibArchiveWrapper::extract(const QString &dirPath)
{
    d->setPlacementOwner(placementOwner());
    return d->extract(dirPath, 0, protectedPaths(), maximumExtractedSize(), moveAsideSuffix());
}

bool LibArchiveWrapper::extract(const QString &dirPath, quint64 totalFiles)
{
    d->setPlacementOwner(placementOwner());
    return d->extract(dirPath, totalFiles, protectedPaths(), maximumExtractedSize(),
                      moveAsideSuffix());
}

bool LibArchiveWrapper::create(const QStringList &data)
{
    return d->create(data);
}

QList<ArchiveEntry> LibArchiveWrapper::list()
{
    return d->list();
}

bool LibArchiveWrapper::isSupported()
{
    return d->isSupported();
}

void LibArchiveWrapper::setCompressionLevel(CompressionLevel level)
{
    AbstractArchive::setCompressionLevel(level);
    d->setCompressionLevel(level);
}

void LibArchiveWrapper::cancel()
{
    d->cancel();
}

} // namespace Tavlo
