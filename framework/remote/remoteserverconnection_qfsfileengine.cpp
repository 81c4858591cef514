// The file-engine commands of a connection: one engine per connection,
// made by "Create" of type "QAbstractFileEngine".
#include "remoteserverconnection.h"

#include "globals.h"
#include "protocol.h"
#include "remoteserverreply.h"
#include "replypayload.h"

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/private/qfsfileengine_p.h>

#include <utility>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace Tavlo {

namespace {

enum class EngineCommand {
    Open, Close, Flush, SyncToDisk, Size, Pos, Seek, IsSequential, Remove, Copy, Rename,
    RenameOverwrite, Link, Mkdir, Rmdir, SetSize, CaseSensitive, IsRelativePath, EntryList,
    FileFlags, SetPermissions, FileName, OwnerId, Owner, FileTime, SetFileName, Handle, Read,
    ReadLine, Write, Extension, SupportsExtension, AtEnd, Error, ErrorString, RemoveFiles
};

const QHash<QString, EngineCommand> &engineCommands()
{
    using namespace Protocol;
    static const QHash<QString, EngineCommand> commands {
        { QLatin1String(QAbstractFileEngineOpen), EngineCommand::Open },
        { QLatin1String(QAbstractFileEngineClose), EngineCommand::Close },
        { QLatin1String(QAbstractFileEngineFlush), EngineCommand::Flush },
        { QLatin1String(QAbstractFileEngineSyncToDisk), EngineCommand::SyncToDisk },
        { QLatin1String(QAbstractFileEngineSize), EngineCommand::Size },
        { QLatin1String(QAbstractFileEnginePos), EngineCommand::Pos },
        { QLatin1String(QAbstractFileEngineSeek), EngineCommand::Seek },
        { QLatin1String(QAbstractFileEngineIsSequential), EngineCommand::IsSequential },
        { QLatin1String(QAbstractFileEngineRemove), EngineCommand::Remove },
        { QLatin1String(QAbstractFileEngineCopy), EngineCommand::Copy },
        { QLatin1String(QAbstractFileEngineRename), EngineCommand::Rename },
        { QLatin1String(QAbstractFileEngineRenameOverwrite), EngineCommand::RenameOverwrite },
        { QLatin1String(QAbstractFileEngineLink), EngineCommand::Link },
        { QLatin1String(QAbstractFileEngineMkdir), EngineCommand::Mkdir },
        { QLatin1String(QAbstractFileEngineRmdir), EngineCommand::Rmdir },
        { QLatin1String(QAbstractFileEngineSetSize), EngineCommand::SetSize },
        { QLatin1String(QAbstractFileEngineCaseSensitive), EngineCommand::CaseSensitive },
        { QLatin1String(QAbstractFileEngineIsRelativePath), EngineCommand::IsRelativePath },
        { QLatin1String(QAbstractFileEngineEntryList), EngineCommand::EntryList },
        { QLatin1String(QAbstractFileEngineFileFlags), EngineCommand::FileFlags },
        { QLatin1String(QAbstractFileEngineSetPermissions), EngineCommand::SetPermissions },
        { QLatin1String(QAbstractFileEngineFileName), EngineCommand::FileName },
        { QLatin1String(QAbstractFileEngineOwnerId), EngineCommand::OwnerId },
        { QLatin1String(QAbstractFileEngineOwner), EngineCommand::Owner },
        { QLatin1String(QAbstractFileEngineFileTime), EngineCommand::FileTime },
        { QLatin1String(QAbstractFileEngineSetFileName), EngineCommand::SetFileName },
        { QLatin1String(QAbstractFileEngineHandle), EngineCommand::Handle },
        { QLatin1String(QAbstractFileEngineRead), EngineCommand::Read },
        { QLatin1String(QAbstractFileEngineReadLine), EngineCommand::ReadLine },
        { QLatin1String(QAbstractFileEngineWrite), EngineCommand::Write },
        { QLatin1String(QAbstractFileEngineExtension), EngineCommand::Extension },
        { QLatin1String(QAbstractFileEngineSupportsExtension), EngineCommand::SupportsExtension },
        { QLatin1String(QAbstractFileEngineAtEnd), EngineCommand::AtEnd },
        { QLatin1String(QAbstractFileEngineError), EngineCommand::Error },
        { QLatin1String(QAbstractFileEngineErrorString), EngineCommand::ErrorString },
        { QLatin1String(QAbstractFileEngineRemoveFiles), EngineCommand::RemoveFiles },
    };
    return commands;
}

// The sizes that the arguments claim, checked before they are read.
bool argumentsFit(EngineCommand command, const QByteArray &payload)
{
    switch (command) {
    case EngineCommand::Copy:
    case EngineCommand::Rename:
    case EngineCommand::RenameOverwrite:
    case EngineCommand::Link:
    case EngineCommand::Mkdir:
    case EngineCommand::Rmdir:
    case EngineCommand::SetFileName:
        return ReplyPayload::fits<QString>(payload);
    case EngineCommand::EntryList:
        return ReplyPayload::fitsAll<qint32, QStringList>(payload);
    case EngineCommand::Write:
        return ReplyPayload::fits<QByteArray>(payload);
    case EngineCommand::RemoveFiles:
        return ReplyPayload::fits<QStringList>(payload);
    default:
        return true; // numbers or nothing
    }
}

using ReadResult = std::pair<qint64, QByteArray>;

// The client asks for at most one block; a larger or negative length from
// elsewhere is clamped or refused before anything is allocated.
ReadResult readBlock(QFSFileEngine *engine, qint64 length, bool oneLine)
{
    if (length < 0 || engine->handle() < 0)
        return ReadResult(-1, QByteArray());
    QByteArray buffer(qMin(length, Protocol::FileEngineMaxBlock), '\0');
    const qint64 count = oneLine ? engine->readLine(buffer.data(), buffer.size())
                                 : engine->read(buffer.data(), buffer.size());
    return ReadResult(count, buffer);
}

// Each file or link among the paths is removed; directories and what is not
// there are only named, so that the client removes folders once emptied.
// The answer holds one code per path, in order: the client learns exactly
// which files went.
QByteArray removeFiles(const QStringList &paths)
{
    if (paths.size() > Protocol::FileEngineMaxRemovals)
        return QByteArray();
    QByteArray codes(paths.size(), char(Protocol::Removal::Failed));
    for (int i = 0; i < paths.size(); ++i) {
        // Relative to nothing the client knows: the server's folder is not its.
        if (!QDir::isAbsolutePath(paths.at(i)))
            continue;
        const QByteArray native = QFile::encodeName(paths.at(i));
        struct stat info;
        Protocol::Removal code = Protocol::Removal::Failed;
        if (::lstat(native.constData(), &info) != 0)
            code = errno == ENOENT || errno == ENOTDIR ? Protocol::Removal::Absent
                                                       : Protocol::Removal::Failed;
        else if (S_ISDIR(info.st_mode))
            code = Protocol::Removal::Directory;
        else if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            code = Protocol::Removal::Absent;
        else if (::unlink(native.constData()) == 0)
            code = Protocol::Removal::Removed;
        codes[i] = char(code);
    }
    return codes;
}

} // namespace

void RemoteServerConnection::handleQFSFileEngine(RemoteServerReply &reply, const QString &command,
                                                 QDataStream &data, const QByteArray &payload)
{
    const auto found = engineCommands().constFind(command);
    if (found == engineCommands().cend()) {
        qCDebug(lcServer) << "Unknown QAbstractFileEngine command:" << command;
        return;
    }
    // Without "Create" there is no engine: the default reply answers.
    QFSFileEngine *engine = m_fileEngine.get();
    if (!engine)
        return;
    if (!argumentsFit(found.value(), payload)) {
        qCDebug(lcServer) << "Malformed arguments for QAbstractFileEngine command:" << command;
        return;
    }

    qint32 number = 0;
    qint64 value = 0;
    bool flag = false;
    QString name;
    switch (found.value()) {
    case EngineCommand::Open:
        data >> number;
        // The engine would drop the open file without closing it; a file
        // opens once, as a QFile does.
        if (engine->handle() != -1) {
            reply.send(false);
            break;
        }
        reply.send(engine->open(QIODevice::OpenMode::fromInt(number), std::nullopt));
        break;
    case EngineCommand::Close:
        reply.send(engine->close());
        break;
    case EngineCommand::Flush:
        reply.send(engine->flush());
        break;
    case EngineCommand::SyncToDisk:
        reply.send(engine->syncToDisk());
        break;
    case EngineCommand::Size:
        reply.send(engine->size());
        break;
    case EngineCommand::Pos:
        reply.send(engine->pos());
        break;
    case EngineCommand::Seek:
        data >> value;
        reply.send(engine->seek(value));
        break;
    case EngineCommand::IsSequential:
        reply.send(engine->isSequential());
        break;
    case EngineCommand::Remove:
        reply.send(engine->remove());
        break;
    case EngineCommand::Copy: {
        data >> name;
        QFile file(engine->fileName(QAbstractFileEngine::AbsoluteName));
        reply.send(file.copy(name));
        break;
    }
    case EngineCommand::Rename:
        data >> name;
        reply.send(engine->rename(name));
        break;
    case EngineCommand::RenameOverwrite:
        data >> name;
        reply.send(engine->renameOverwrite(name));
        break;
    case EngineCommand::Link:
        data >> name;
        reply.send(engine->link(name));
        break;
    case EngineCommand::Mkdir:
        data >> name >> flag;
        reply.send(engine->mkdir(name, flag, std::nullopt));
        break;
    case EngineCommand::Rmdir:
        data >> name >> flag;
        reply.send(engine->rmdir(name, flag));
        break;
    case EngineCommand::SetSize:
        data >> value;
        reply.send(engine->setSize(value));
        break;
    case EngineCommand::CaseSensitive:
        reply.send(engine->caseSensitive());
        break;
    case EngineCommand::IsRelativePath:
        reply.send(engine->isRelativePath());
        break;
    case EngineCommand::EntryList: {
        QStringList nameFilters;
        data >> number >> nameFilters;
        reply.send(engine->entryList(QDir::Filters::fromInt(number), nameFilters));
        break;
    }
    case EngineCommand::FileFlags:
        data >> number;
        reply.send(qint32(engine->fileFlags(QAbstractFileEngine::FileFlags::fromInt(number))
                              .toInt()));
        break;
    case EngineCommand::SetPermissions:
        data >> number;
        reply.send(engine->setPermissions(uint(number)));
        break;
    case EngineCommand::FileName:
        data >> number;
        reply.send(engine->fileName(QAbstractFileEngine::FileName(number)));
        break;
    case EngineCommand::OwnerId:
        data >> number;
        reply.send(quint32(engine->ownerId(QAbstractFileEngine::FileOwner(number))));
        break;
    case EngineCommand::Owner:
        data >> number;
        reply.send(engine->owner(QAbstractFileEngine::FileOwner(number)));
        break;
    case EngineCommand::FileTime:
        data >> number;
        reply.send(engine->fileTime(QAbstractFileEngine::FileTime(number)));
        break;
    case EngineCommand::SetFileName:
        // Answered by the default reply.
        data >> name;
        // The engine forgets an open file on a new name: close it first, as
        // a QFile does.
        if (engine->handle() != -1)
            engine->close();
        engine->setFileName(name);
        break;
    case EngineCommand::Handle:
        reply.send(qint32(engine->handle()));
        break;
    case EngineCommand::Read:
    case EngineCommand::ReadLine:
        data >> value;
        reply.send(readBlock(engine, value, found.value() == EngineCommand::ReadLine));
        break;
    case EngineCommand::Write: {
        QByteArray bytes;
        data >> bytes;
        // A twin that lost its open file must not report a write as done.
        reply.send(engine->handle() < 0 ? qint64(-1)
                                        : engine->write(bytes.constData(), bytes.size()));
        break;
    }
    case EngineCommand::Extension:
    case EngineCommand::SupportsExtension:
        break; // no extension is served: the default reply answers
    case EngineCommand::AtEnd:
        reply.send(engine->atEnd());
        break;
    case EngineCommand::Error:
        reply.send(qint32(engine->error()));
        break;
    case EngineCommand::ErrorString:
        reply.send(engine->errorString());
        break;
    case EngineCommand::RemoveFiles: {
        QStringList paths;
        data >> paths;
        reply.send(removeFiles(paths));
        break;
    }
    }
}

} // namespace Tavlo
