#include "loopbackarchiveclient.h"

#include "globals.h"
#include "libarchivearchive.h"

using Tavlo::LibArchiveArchive;

LoopbackArchiveClient::LoopbackArchiveClient(const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_file(fileName)
{
}

bool LoopbackArchiveClient::open()
{
    return m_file.open(QIODevice::ReadOnly);
}

void LoopbackArchiveClient::attach(LibArchiveArchive *handler)
{
    connect(handler, &LibArchiveArchive::dataBlockRequested,
            this, &LoopbackArchiveClient::onDataBlockRequested);
    connect(handler, &LibArchiveArchive::seekRequested,
            this, &LoopbackArchiveClient::onSeekRequested);
    connect(this, &LoopbackArchiveClient::dataBlockReady,
            handler, &LibArchiveArchive::workerAddDataBlock);
    connect(this, &LoopbackArchiveClient::dataAtEnd,
            handler, &LibArchiveArchive::workerSetDataAtEnd);
    connect(this, &LoopbackArchiveClient::filePositionReady,
            handler, &LibArchiveArchive::workerSetFilePosition);
}

void LoopbackArchiveClient::releaseHeld()
{
    m_holdRequest = 0;
    answerBlock();
}

void LoopbackArchiveClient::onDataBlockRequested()
{
    ++m_blockRequests;
    if (!m_answersBlocks)
        return;
    if (m_blockRequests == m_holdRequest) {
        emit blockRequestHeld();
        return;
    }
    answerBlock();
}

void LoopbackArchiveClient::answerBlock()
{
    if (!m_file.isOpen() || m_file.isSequential()) {
        qCWarning(Tavlo::lcInstallerInstallLog) << "Cannot serve archive data:" << m_file.errorString();
        endData();
        return;
    }
    // Rewinding at the end leaves the file ready for the next extraction.
    if (m_file.atEnd() && m_file.seek(0)) {
        endData();
        return;
    }

    m_buffer.resize(BlockSize);
    const qint64 read = m_file.read(m_buffer.data(), BlockSize);
    if (read < 0) {
        qCWarning(Tavlo::lcInstallerInstallLog) << "Cannot read archive data:" << m_file.errorString();
        endData();
        return;
    }
    // An empty block would read as the end of the data anyway; say so.
    if (read == 0) {
        endData();
        return;
    }
    m_buffer.resize(read);
    m_blockSizes.append(read);
    emit dataBlockReady(m_buffer);
}

void LoopbackArchiveClient::endData()
{
    ++m_endMarkers;
    emit dataAtEnd();
}

void LoopbackArchiveClient::onSeekRequested(qint64 offset, int whence)
{
    const qint64 answer = movedPosition(offset, whence);
    m_seeks.append(Seek { offset, whence, answer });
    if (m_answersSeeks)
        emit filePositionReady(answer);
}

qint64 LoopbackArchiveClient::movedPosition(qint64 offset, int whence)
{
    if (!m_file.isOpen() || m_file.isSequential()) {
        qCWarning(Tavlo::lcInstallerInstallLog) << "Cannot seek in archive data:" << m_file.errorString();
        return FatalPosition;
    }
    qint64 position = 0;
    switch (whence) {
    case 0:
        position = offset;
        break;
    case 1:
        position = m_file.pos() + offset;
        break;
    case 2:
        position = m_file.size() + offset;
        break;
    default:
        return FatalPosition;
    }
    if (!m_file.seek(position))
        return FatalPosition;
    return m_file.pos();
}
