#include "libarchivewrapper.h"
#include "libarchivewrapper_p.h"

#include "extractworker.h"

namespace Tavlo {

// -- LibArchiveWrapperPrivate
//
// Every operation runs in-process here. Forwarding the disk-writing calls to
// the elevated-rights server hooks in before the local branch of each of them.

LibArchiveWrapperPrivate::LibArchiveWrapperPrivate(const QString &filename)
{
    init();
    setFilename(filename);
}

LibArchiveWrapperPrivate::LibArchiveWrapperPrivate()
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
}

bool LibArchiveWrapperPrivate::open(QIODevice::OpenMode mode)
{
    return m_localHandler.open(mode);
}

void LibArchiveWrapperPrivate::close()
{
    m_localHandler.close();
}

void LibArchiveWrapperPrivate::setFilename(const QString &filename)
{
    m_localHandler.setFilename(filename);
}

QString LibArchiveWrapperPrivate::errorString() const
{
    return m_localHandler.errorString();
}

bool LibArchiveWrapperPrivate::extract(const QString &dirPath, quint64 totalFiles,
                                       const QStringList &protectedPaths, quint64 maximumSize)
{
    m_localHandler.setProtectedPaths(protectedPaths);
    m_localHandler.setMaximumExtractedSize(maximumSize);
    if (totalFiles == 0)
        totalFiles = m_localHandler.totalFiles();
    return m_localHandler.extract(dirPath, totalFiles);
}

bool LibArchiveWrapperPrivate::create(const QStringList &data)
{
    return m_localHandler.create(data);
}

QList<ArchiveEntry> LibArchiveWrapperPrivate::list()
{
    return m_localHandler.list();
}

bool LibArchiveWrapperPrivate::isSupported()
{
    return m_localHandler.isSupported();
}

void LibArchiveWrapperPrivate::setCompressionLevel(AbstractArchive::CompressionLevel level)
{
    m_localHandler.setCompressionLevel(level);
}

void LibArchiveWrapperPrivate::cancel()
{
    m_localHandler.cancel();
}

// The data pump only serves a streamed extraction; locally there is none.
void LibArchiveWrapperPrivate::addDataBlock(const QByteArray &)
{
}

void LibArchiveWrapperPrivate::setClientFilePosition(qint64)
{
}

void LibArchiveWrapperPrivate::setClientDataAtEnd()
{
}

int LibArchiveWrapperPrivate::workerStatus() const
{
    return ExtractWorker::Unfinished;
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
    return d->extract(dirPath, 0, protectedPaths(), maximumExtractedSize());
}

bool LibArchiveWrapper::extract(const QString &dirPath, quint64 totalFiles)
{
    return d->extract(dirPath, totalFiles, protectedPaths(), maximumExtractedSize());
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
