#include "remotefileengine.h"

#include "remoteclient.h"
#include "remotefileengineiterator.h"

#include <QtCore/QDateTime>

#include <cstring>

namespace Tavlo {

namespace {

qint32 toWire(QIODevice::OpenMode mode) { return qint32(mode.toInt()); }

} // namespace

RemoteFileEngine::RemoteFileEngine()
    : RemoteObject(QLatin1String(Protocol::QAbstractFileEngine))
{
    // Its "Create" replaces the twin whole: one file after another can use
    // the same authorized connection.
    setConnectionReusable(true);
}

RemoteFileEngine::~RemoteFileEngine() = default;

bool RemoteFileEngine::connectedToServer() const
{
    switch (m_openedIn) {
    case OpenedIn::Here:
        return false;
    case OpenedIn::Server:
        if (hasConnection())
            return true;
        m_openedIn = OpenedIn::Nowhere; // the twin went, and its file with it
        break;
    case OpenedIn::Nowhere:
        break;
    }
    auto *self = const_cast<RemoteFileEngine *>(this);
    if (!self->connectToServer())
        return false;
    if (m_namedIn != 0 && m_namedIn != connectionActivation()) {
        m_namedIn = connectionActivation();
        writeUnanswered(QLatin1String(Protocol::QAbstractFileEngineSetFileName),
                        m_localEngine.fileName(DefaultName));
    }
    return true;
}

bool RemoteFileEngine::open(QIODevice::OpenMode openMode,
                            std::optional<QFile::Permissions> permissions)
{
    const QIODevice::OpenMode mode = openMode | QIODevice::Unbuffered;
    // The server creates files with its own umask: permissions stay here.
    const bool remote = connectedToServer();
    const bool opened = remote ? call(Protocol::QAbstractFileEngineOpen, false, toWire(mode))
                               : m_localEngine.open(mode, permissions);
    if (opened)
        m_openedIn = remote ? OpenedIn::Server : OpenedIn::Here;
    return opened;
}

bool RemoteFileEngine::close()
{
    const bool closed = connectedToServer() ? call(Protocol::QAbstractFileEngineClose, false)
                                            : m_localEngine.close();
    m_openedIn = OpenedIn::Nowhere;
    return closed;
}

bool RemoteFileEngine::flush()
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineFlush, false);
    return m_localEngine.flush();
}

bool RemoteFileEngine::syncToDisk()
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineSyncToDisk, false);
    return m_localEngine.syncToDisk();
}

qint64 RemoteFileEngine::size() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineSize, qint64(-1));
    return m_localEngine.size();
}

qint64 RemoteFileEngine::pos() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEnginePos, qint64(-1));
    return m_localEngine.pos();
}

bool RemoteFileEngine::seek(qint64 offset)
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineSeek, false, offset);
    return m_localEngine.seek(offset);
}

bool RemoteFileEngine::isSequential() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineIsSequential, false);
    return m_localEngine.isSequential();
}

bool RemoteFileEngine::remove()
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineRemove, false);
    return m_localEngine.remove();
}

QByteArray RemoteFileEngine::removeFiles(const QStringList &paths)
{
    if (paths.size() > Protocol::FileEngineMaxRemovals || !connectedToServer())
        return QByteArray();
    const QByteArray codes = call(Protocol::QAbstractFileEngineRemoveFiles, QByteArray(), paths);
    return codes.size() == paths.size() ? codes : QByteArray();
}

bool RemoteFileEngine::copy(const QString &newName)
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineCopy, false, newName);
    return m_localEngine.copy(newName);
}

bool RemoteFileEngine::rename(const QString &newName)
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineRename, false, newName);
    return m_localEngine.rename(newName);
}

bool RemoteFileEngine::renameOverwrite(const QString &newName)
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineRenameOverwrite, false, newName);
    return m_localEngine.renameOverwrite(newName);
}

bool RemoteFileEngine::link(const QString &newName)
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineLink, false, newName);
    return m_localEngine.link(newName);
}

bool RemoteFileEngine::mkdir(const QString &dirName, bool createParentDirectories,
                             std::optional<QFile::Permissions> permissions) const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineMkdir, false, dirName, createParentDirectories);
    return m_localEngine.mkdir(dirName, createParentDirectories, permissions);
}

bool RemoteFileEngine::rmdir(const QString &dirName, bool recurseParentDirectories) const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineRmdir, false, dirName, recurseParentDirectories);
    return m_localEngine.rmdir(dirName, recurseParentDirectories);
}

bool RemoteFileEngine::setSize(qint64 size)
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineSetSize, false, size);
    return m_localEngine.setSize(size);
}

bool RemoteFileEngine::caseSensitive() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineCaseSensitive, true);
    return m_localEngine.caseSensitive();
}

bool RemoteFileEngine::isRelativePath() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineIsRelativePath, false);
    return m_localEngine.isRelativePath();
}

QStringList RemoteFileEngine::entryList(QDir::Filters filters,
                                        const QStringList &filterNames) const
{
    if (connectedToServer()) {
        return call(Protocol::QAbstractFileEngineEntryList, QStringList(),
                    qint32(filters.toInt()), filterNames);
    }
    return m_localEngine.entryList(filters, filterNames);
}

QAbstractFileEngine::FileFlags RemoteFileEngine::fileFlags(FileFlags type) const
{
    if (connectedToServer()) {
        return FileFlags::fromInt(
            call(Protocol::QAbstractFileEngineFileFlags, qint32(0), qint32(type.toInt())));
    }
    return m_localEngine.fileFlags(type);
}

bool RemoteFileEngine::setPermissions(uint perms)
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineSetPermissions, false, qint32(perms));
    return m_localEngine.setPermissions(perms);
}

QString RemoteFileEngine::fileName(FileName file) const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineFileName, QString(), qint32(file));
    return m_localEngine.fileName(file);
}

uint RemoteFileEngine::ownerId(FileOwner owner) const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineOwnerId, quint32(-2), qint32(owner));
    return m_localEngine.ownerId(owner);
}

QString RemoteFileEngine::owner(FileOwner owner) const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineOwner, QString(), qint32(owner));
    return m_localEngine.owner(owner);
}

QDateTime RemoteFileEngine::fileTime(FileTime time) const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineFileTime, QDateTime(), qint32(time));
    return m_localEngine.fileTime(time);
}

void RemoteFileEngine::setFileName(const QString &file)
{
    // Nothing comes back but the default reply: it is read with the next.
    if (connectedToServer())
        writeUnanswered(QLatin1String(Protocol::QAbstractFileEngineSetFileName), file);
    m_localEngine.setFileName(file);
    m_namedIn = RemoteClient::activation();
}

int RemoteFileEngine::handle() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineHandle, qint32(-1));
    return m_localEngine.handle();
}

QAbstractFileEngine::Iterator *RemoteFileEngine::beginEntryList(QDir::Filters filters,
                                                               const QStringList &filterNames)
{
    if (!connectedToServer())
        return m_localEngine.beginEntryList(filters, filterNames);
    // The server lists the folder its engine names.
    QStringList entries = entryList(filters, filterNames);
    entries.removeAll(QString());
    return new RemoteFileEngineIterator(filters, filterNames, entries);
}

QAbstractFileEngine::Iterator *RemoteFileEngine::endEntryList()
{
    connectedToServer();
    return nullptr;
}

qint64 RemoteFileEngine::readBlocks(const char *command, char *data, qint64 maxlen,
                                    bool oneLine)
{
    qint64 total = 0;
    do {
        const qint64 wanted = qMin(maxlen - total, Protocol::FileEngineMaxBlock);
        const auto [count, bytes] = call(command, std::pair<qint64, QByteArray>(-1, QByteArray()),
                                         wanted);
        if (count <= 0)
            return total > 0 ? total : count;
        // The reply may be padded; only what the server read is taken.
        const qint64 taken = qMin(qMin(count, wanted), qint64(bytes.size()));
        std::memcpy(data + total, bytes.constData(), size_t(taken));
        total += taken;
        if (taken < wanted || (oneLine && data[total - 1] == '\n'))
            break;
    } while (total < maxlen);
    return total;
}

qint64 RemoteFileEngine::read(char *data, qint64 maxlen)
{
    if (connectedToServer())
        return readBlocks(Protocol::QAbstractFileEngineRead, data, maxlen, false);
    return m_localEngine.read(data, maxlen);
}

qint64 RemoteFileEngine::readLine(char *data, qint64 maxlen)
{
    if (connectedToServer())
        return readBlocks(Protocol::QAbstractFileEngineReadLine, data, maxlen, true);
    return m_localEngine.readLine(data, maxlen);
}

qint64 RemoteFileEngine::write(const char *data, qint64 len)
{
    if (!connectedToServer())
        return m_localEngine.write(data, len);
    qint64 total = 0;
    // An empty write still asks the server once.
    do {
        const qint64 block = qMin(len - total, Protocol::FileEngineMaxBlock);
        const qint64 written = call(Protocol::QAbstractFileEngineWrite, qint64(-1),
                                    QByteArray(data + total, block));
        if (written < 0)
            return total > 0 ? total : written;
        total += written;
        if (written < block)
            break;
    } while (total < len);
    return total;
}

bool RemoteFileEngine::extension(Extension extension, const ExtensionOption *option,
                                 ExtensionReturn *output)
{
    if (connectedToServer())
        return false;
    return m_localEngine.extension(extension, option, output);
}

bool RemoteFileEngine::supportsExtension(Extension extension) const
{
    if (connectedToServer())
        return false;
    return m_localEngine.supportsExtension(extension);
}

bool RemoteFileEngine::atEnd() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineAtEnd, false);
    return m_localEngine.atEnd();
}

QFile::FileError RemoteFileEngine::error() const
{
    if (connectedToServer()) {
        return QFile::FileError(call(Protocol::QAbstractFileEngineError,
                                     qint32(QFile::UnspecifiedError)));
    }
    return m_localEngine.error();
}

QString RemoteFileEngine::errorString() const
{
    if (connectedToServer())
        return call(Protocol::QAbstractFileEngineErrorString, QString());
    return m_localEngine.errorString();
}

} // namespace Tavlo
