// The archive commands of a connection: one archive per connection, made by
// "Create" of type "AbstractArchive". The client streams the archive's bytes;
// the server writes the files with its rights, with the same protected paths
// and size bound as a local extraction.
#include "remoteserverconnection.h"

#include "archiveentry.h"
#include "descriptortransfer.h"
#include "globals.h"
#include "libarchivearchive.h"
#include "protocol.h"
#include "remoteserverreply.h"
#include "replypayload.h"

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtNetwork/QLocalSocket>

namespace Tavlo {

namespace {

enum class ArchiveCommand {
    Open, Close, SetFilename, Extract, ErrorString, Create, List, IsSupported,
    SetCompressionLevel, AddDataBlock, SetClientDataAtEnd, SetFilePosition, Cancel, WorkerStatus,
    ExtractFromDescriptor, SetProtectedPaths, SetMaximumExtractedSize
};

const QHash<QString, ArchiveCommand> &archiveCommands()
{
    static const QHash<QString, ArchiveCommand> commands {
        { QLatin1String(Protocol::AbstractArchiveOpen), ArchiveCommand::Open },
        { QLatin1String(Protocol::AbstractArchiveClose), ArchiveCommand::Close },
        { QLatin1String(Protocol::AbstractArchiveSetFilename), ArchiveCommand::SetFilename },
        { QLatin1String(Protocol::AbstractArchiveExtract), ArchiveCommand::Extract },
        { QLatin1String(Protocol::AbstractArchiveErrorString), ArchiveCommand::ErrorString },
        { QLatin1String(Protocol::AbstractArchiveCreate), ArchiveCommand::Create },
        { QLatin1String(Protocol::AbstractArchiveList), ArchiveCommand::List },
        { QLatin1String(Protocol::AbstractArchiveIsSupported), ArchiveCommand::IsSupported },
        { QLatin1String(Protocol::AbstractArchiveSetCompressionLevel),
          ArchiveCommand::SetCompressionLevel },
        { QLatin1String(Protocol::AbstractArchiveAddDataBlock), ArchiveCommand::AddDataBlock },
        { QLatin1String(Protocol::AbstractArchiveSetClientDataAtEnd),
          ArchiveCommand::SetClientDataAtEnd },
        { QLatin1String(Protocol::AbstractArchiveSetFilePosition), ArchiveCommand::SetFilePosition },
        { QLatin1String(Protocol::AbstractArchiveCancel), ArchiveCommand::Cancel },
        { QLatin1String(Protocol::AbstractArchiveWorkerStatus), ArchiveCommand::WorkerStatus },
        { QLatin1String(Protocol::AbstractArchiveExtractFromDescriptor),
          ArchiveCommand::ExtractFromDescriptor },
        { QLatin1String(Protocol::AbstractArchiveSetProtectedPaths),
          ArchiveCommand::SetProtectedPaths },
        { QLatin1String(Protocol::AbstractArchiveSetMaximumExtractedSize),
          ArchiveCommand::SetMaximumExtractedSize },
    };
    return commands;
}

bool argumentsFit(ArchiveCommand command, const QByteArray &payload)
{
    switch (command) {
    case ArchiveCommand::SetFilename:
        return ReplyPayload::fits<QString>(payload);
    case ArchiveCommand::Extract:
    case ArchiveCommand::ExtractFromDescriptor:
        return ReplyPayload::fitsAll<QString, quint64>(payload);
    case ArchiveCommand::Create:
        return ReplyPayload::fits<QStringList>(payload);
    case ArchiveCommand::AddDataBlock:
        return ReplyPayload::fits<QByteArray>(payload);
    default:
        return true; // numbers or nothing
    }
}

// A safety setting is taken only whole: a short or padded payload would
// otherwise read as no protected paths or no bound.
bool readProtectedPaths(const QByteArray &payload, QStringList *paths)
{
    if (!ReplyPayload::fits<QStringList>(payload))
        return false;
    QDataStream stream(payload);
    stream >> *paths;
    if (stream.status() != QDataStream::Ok || !stream.atEnd()
            || paths->size() > Protocol::MaxProtectedPaths) {
        return false;
    }
    for (const QString &path : std::as_const(*paths)) {
        if (path.size() > Protocol::MaxProtectedPathLength)
            return false;
    }
    return true;
}

bool readMaximumSize(const QByteArray &payload, quint64 *bytes)
{
    if (payload.size() != qsizetype(sizeof(quint64)))
        return false;
    QDataStream stream(payload);
    stream >> *bytes;
    return stream.status() == QDataStream::Ok;
}

bool isCompressionLevel(qint32 level)
{
    switch (level) {
    case AbstractArchive::Non:
    case AbstractArchive::Fastest:
    case AbstractArchive::Fast:
    case AbstractArchive::Normal:
    case AbstractArchive::Maximum:
    case AbstractArchive::Ultra:
        return true;
    default:
        return false;
    }
}

} // namespace

void RemoteServerConnection::handleArchive(RemoteServerReply &reply, const QString &command,
                                           QDataStream &data, const QByteArray &payload,
                                           QIODevice *socket)
{
    const auto found = archiveCommands().constFind(command);
    if (found == archiveCommands().cend()) {
        qCDebug(lcServer) << "Unknown AbstractArchive command:" << command;
        return;
    }
    LibArchiveArchive *archive = m_archive.get();
    if (!archive)
        return;
    if (!argumentsFit(found.value(), payload)) {
        qCDebug(lcServer) << "Malformed arguments for AbstractArchive command:" << command;
        return;
    }

    switch (found.value()) {
    case ArchiveCommand::Open: {
        qint32 mode = 0;
        data >> mode;
        reply.send(archive->open(QIODevice::OpenMode(mode)));
        break;
    }
    case ArchiveCommand::Close:
        archive->close();
        break;
    case ArchiveCommand::SetFilename: {
        QString name;
        data >> name;
        archive->setFilename(name);
        break;
    }
    case ArchiveCommand::Extract: {
        QString directory;
        quint64 total = 0;
        data >> directory >> total;
        archive->workerExtract(directory, total);
        break;
    }
    case ArchiveCommand::ErrorString:
        reply.send(archive->errorString());
        break;
    case ArchiveCommand::Create: {
        QStringList files;
        data >> files;
        reply.send(archive->create(files));
        break;
    }
    case ArchiveCommand::List:
        reply.send(archive->list());
        break;
    case ArchiveCommand::IsSupported:
        reply.send(archive->isSupported());
        break;
    case ArchiveCommand::SetCompressionLevel: {
        qint32 level = AbstractArchive::Normal;
        data >> level;
        if (isCompressionLevel(level))
            archive->setCompressionLevel(AbstractArchive::CompressionLevel(level));
        else
            qCDebug(lcServer) << "Unknown compression level:" << level;
        break;
    }
    case ArchiveCommand::AddDataBlock: {
        QByteArray block;
        data >> block;
        archive->workerAddDataBlock(block);
        break;
    }
    case ArchiveCommand::SetClientDataAtEnd:
        archive->workerSetDataAtEnd();
        break;
    case ArchiveCommand::SetFilePosition: {
        qint64 position = 0;
        data >> position;
        archive->workerSetFilePosition(position);
        break;
    }
    case ArchiveCommand::Cancel:
        archive->workerCancel();
        break;
    case ArchiveCommand::WorkerStatus:
        reply.send(qint32(archive->workerStatus()));
        break;
    case ArchiveCommand::ExtractFromDescriptor:
        extractFromDescriptor(reply, data, socket);
        break;
    case ArchiveCommand::SetProtectedPaths: {
        QStringList paths;
        const bool taken = readProtectedPaths(payload, &paths);
        if (taken)
            archive->setProtectedPaths(paths);
        else
            qCDebug(lcServer) << "Refused protected paths of" << payload.size() << "bytes.";
        reply.send(taken);
        break;
    }
    case ArchiveCommand::SetMaximumExtractedSize: {
        quint64 bytes = 0;
        const bool taken = readMaximumSize(payload, &bytes);
        if (taken)
            archive->setMaximumExtractedSize(bytes);
        else
            qCDebug(lcServer) << "Refused a maximum extracted size of" << payload.size() << "bytes.";
        reply.send(taken);
        break;
    }
    }
}

// The server opens nothing here: it reads a file that the client opened with
// its own rights, so it can read nothing the client could not. Only the
// descriptor of a regular file open for reading is taken.
void RemoteServerConnection::extractFromDescriptor(RemoteServerReply &reply, QDataStream &data,
                                                   QIODevice *socket)
{
    QString directory;
    quint64 total = 0;
    data >> directory >> total;
    auto *local = qobject_cast<QLocalSocket *>(socket);
    // Nothing after the request may sit in the socket's buffer: the
    // descriptor comes with the next byte on the wire.
    if (!local || local->bytesAvailable() > 0) {
        reply.send(false);
        return;
    }
    // Sent at once; waiting for the bytes to go would also read what comes.
    reply.send(true);
    const int descriptor = DescriptorTransfer::receiveReadableFile(local->socketDescriptor());
    RemoteServerReply taken(socket);
    if (descriptor < 0) {
        qCDebug(lcServer) << "No readable archive was handed over.";
        taken.send(false);
        return;
    }
    m_archive->workerExtractFromDescriptor(descriptor, directory, total);
    taken.send(true);
}

} // namespace Tavlo
