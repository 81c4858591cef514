#ifndef TAVLO_PROTOCOL_H
#define TAVLO_PROTOCOL_H

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Tavlo {

// The vocabulary of the elevated-rights channel, shared by client and server.
namespace Protocol {

enum class Mode {
    Debug = 0,
    Production = 1
};

enum class StartAs {
    User = 0,
    SuperUser = 1
};

// A packet's length word counts the bytes after it; anything outside this
// range is refused before a byte of it is buffered.
constexpr qint32 MinPacketLength = 1;
constexpr qint32 MaxPacketLength = 64 * 1024 * 1024;
// Until a connection has shown the key, nothing longer than this is read:
// an "Authorize" packet is a few dozen bytes.
constexpr qint32 MaxUnauthorizedPacketLength = 4 * 1024;

constexpr char DefaultSocket[] = "tavlo_srv";
// Where a socket goes whose path in the temporary folder would be too long:
// a folder named with the prefix and the run's mark (RunMark), so that a
// later run removes it when this one is killed.
constexpr char SocketFolderParent[] = "/tmp";
constexpr char SocketFolderPrefix[] = "tavlo-";
// Chosen when the program is built (TAVLO_AUTHORIZATION_KEY); never logged.
extern const char BuiltinAuthorizationKey[];

constexpr char ModeDebug[] = "DEBUG";
constexpr char ModeProduction[] = "PRODUCTION";

constexpr char Authorize[] = "Authorize";
constexpr char Create[] = "Create";
constexpr char Shutdown[] = "Shutdown";
constexpr char Reply[] = "Reply";
constexpr char DefaultReply[] = "DefaultReply";

constexpr char GetQProcessSignals[] = "GetQProcessSignals";
constexpr char GetAbstractArchiveSignals[] = "GetAbstractArchiveSignals";

constexpr char QSettings[] = "QSettings";
constexpr char QProcess[] = "QProcess";
constexpr char QAbstractFileEngine[] = "QAbstractFileEngine";
constexpr char AbstractArchive[] = "AbstractArchive";

// The archive's commands and the signals its poll reports.
constexpr char AbstractArchiveOpen[] = "AbstractArchive::open";
constexpr char AbstractArchiveClose[] = "AbstractArchive::close";
constexpr char AbstractArchiveSetFilename[] = "AbstractArchive::setFilename";
constexpr char AbstractArchiveExtract[] = "AbstractArchive::extract";
constexpr char AbstractArchiveErrorString[] = "AbstractArchive::errorString";
constexpr char AbstractArchiveCreate[] = "AbstractArchive::create";
constexpr char AbstractArchiveList[] = "AbstractArchive::list";
constexpr char AbstractArchiveIsSupported[] = "AbstractArchive::isSupported";
constexpr char AbstractArchiveSetCompressionLevel[] = "AbstractArchive::setCompressionLevel";
constexpr char AbstractArchiveAddDataBlock[] = "AbstractArchive::addDataBlock";
constexpr char AbstractArchiveSetClientDataAtEnd[] = "AbstractArchive::setClientDataAtEnd";
constexpr char AbstractArchiveSetFilePosition[] = "AbstractArchive::setFilePosition";
constexpr char AbstractArchiveCancel[] = "AbstractArchive::cancel";
constexpr char AbstractArchiveWorkerStatus[] = "AbstractArchive::workerStatus";
// An extraction whose archive the server reads from a file the client opened
// and hands over: "true" when the server waits for the descriptor, which
// then follows beside the packets; a second reply says whether it was taken
// and the extraction started.
constexpr char AbstractArchiveExtractFromDescriptor[] = "AbstractArchive::extractFromDescriptor";
// The extraction's safety settings, sent before every extraction: the paths
// it may not write and the most data it may write (0 for no bound). Each is
// answered "true" once the server's archive holds it; "false" leaves the
// archive's settings as they were.
constexpr char AbstractArchiveSetProtectedPaths[] = "AbstractArchive::setProtectedPaths";
constexpr char AbstractArchiveSetMaximumExtractedSize[] = "AbstractArchive::setMaximumExtractedSize";
// What the server takes as protected paths.
constexpr int MaxProtectedPaths = 1024;
constexpr int MaxProtectedPathLength = 4096;

constexpr char AbstractArchiveSignalCurrentEntryChanged[] = "AbstractArchive::currentEntryChanged";
constexpr char AbstractArchiveSignalCompletedChanged[] = "AbstractArchive::completedChanged";
constexpr char AbstractArchiveSignalDataBlockRequested[] = "AbstractArchive::dataBlockRequested";
constexpr char AbstractArchiveSignalSeekRequested[] = "AbstractArchive::seekRequested";
constexpr char AbstractArchiveSignalWorkerFinished[] = "AbstractArchive::workerFinished";

// The file engine's commands.
constexpr char QAbstractFileEngineOpen[] = "QAbstractFileEngine::open";
constexpr char QAbstractFileEngineClose[] = "QAbstractFileEngine::close";
constexpr char QAbstractFileEngineFlush[] = "QAbstractFileEngine::flush";
constexpr char QAbstractFileEngineSyncToDisk[] = "QAbstractFileEngine::syncToDisk";
constexpr char QAbstractFileEngineSize[] = "QAbstractFileEngine::size";
constexpr char QAbstractFileEnginePos[] = "QAbstractFileEngine::pos";
constexpr char QAbstractFileEngineSeek[] = "QAbstractFileEngine::seek";
constexpr char QAbstractFileEngineIsSequential[] = "QAbstractFileEngine::isSequential";
constexpr char QAbstractFileEngineRemove[] = "QAbstractFileEngine::remove";
constexpr char QAbstractFileEngineCopy[] = "QAbstractFileEngine::copy";
constexpr char QAbstractFileEngineRename[] = "QAbstractFileEngine::rename";
constexpr char QAbstractFileEngineRenameOverwrite[] = "QAbstractFileEngine::renameOverwrite";
constexpr char QAbstractFileEngineLink[] = "QAbstractFileEngine::link";
constexpr char QAbstractFileEngineMkdir[] = "QAbstractFileEngine::mkdir";
constexpr char QAbstractFileEngineRmdir[] = "QAbstractFileEngine::rmdir";
constexpr char QAbstractFileEngineSetSize[] = "QAbstractFileEngine::setSize";
constexpr char QAbstractFileEngineCaseSensitive[] = "QAbstractFileEngine::caseSensitive";
constexpr char QAbstractFileEngineIsRelativePath[] = "QAbstractFileEngine::isRelativePath";
constexpr char QAbstractFileEngineEntryList[] = "QAbstractFileEngine::entryList";
constexpr char QAbstractFileEngineFileFlags[] = "QAbstractFileEngine::fileFlags";
constexpr char QAbstractFileEngineSetPermissions[] = "QAbstractFileEngine::setPermissions";
constexpr char QAbstractFileEngineFileName[] = "QAbstractFileEngine::fileName";
constexpr char QAbstractFileEngineOwnerId[] = "QAbstractFileEngine::ownerId";
constexpr char QAbstractFileEngineOwner[] = "QAbstractFileEngine::owner";
constexpr char QAbstractFileEngineFileTime[] = "QAbstractFileEngine::fileTime";
constexpr char QAbstractFileEngineSetFileName[] = "QAbstractFileEngine::setFileName";
constexpr char QAbstractFileEngineHandle[] = "QAbstractFileEngine::handle";
constexpr char QAbstractFileEngineRead[] = "QAbstractFileEngine::read";
constexpr char QAbstractFileEngineReadLine[] = "QAbstractFileEngine::readLine";
constexpr char QAbstractFileEngineWrite[] = "QAbstractFileEngine::write";
constexpr char QAbstractFileEngineExtension[] = "QAbstractFileEngine::extension";
constexpr char QAbstractFileEngineSupportsExtension[] = "QAbstractFileEngine::supportsExtension";
constexpr char QAbstractFileEngineAtEnd[] = "QAbstractFileEngine::atEnd";
constexpr char QAbstractFileEngineError[] = "QAbstractFileEngine::error";
constexpr char QAbstractFileEngineErrorString[] = "QAbstractFileEngine::errorString";
// Many files removed with one request, one answer code per path.
constexpr char QAbstractFileEngineRemoveFiles[] = "QAbstractFileEngine::removeFiles";

// The most bytes one file-engine read or write carries; longer ones are
// split into several requests.
constexpr qint64 FileEngineMaxBlock = 1024 * 1024;

// What "QAbstractFileEngine::removeFiles" says of each path it was given;
// a client sends at most FileEngineMaxRemovals paths in one request.
enum class Removal : char {
    Removed = 'r',   // a file or link, removed
    Directory = 'd', // left for the caller to remove when empty
    Absent = 'a',    // nothing there, or nothing a file removal takes
    Failed = 'f'     // there and not removed
};
constexpr int FileEngineMaxRemovals = 2048;

} // namespace Protocol

enum class PacketStatus {
    Complete,   // one packet was taken off the device
    Incomplete, // not all of it has arrived; nothing was consumed
    Invalid     // the length word is out of range; nothing was consumed
};

// Writes one packet: the length (raw host-order int32), the command, a zero
// byte and the data. False when the device refused a write or the packet is
// too long; the write stops there.
bool sendPacket(QIODevice *device, const QByteArray &command, const QByteArray &data);

// Takes one whole packet off the device when it has fully arrived.
PacketStatus readPacket(QIODevice *device, QByteArray *command, QByteArray *data,
                        qint32 maxLength = Protocol::MaxPacketLength);
bool receivePacket(QIODevice *device, QByteArray *command, QByteArray *data);

// A payload: the values one after another in the data stream's form.
template<typename... T>
QByteArray encodePayload(const T &...values)
{
    QByteArray data;
    QDataStream stream(&data, QIODeviceBase::WriteOnly);
    (stream << ... << values);
    return data;
}

// Lets one end of a connection queue a whole block and its packet at once:
// with the default buffer a block crosses in several pieces, each waiting
// for the other end to wake up and read.
void enlargeSocketBuffers(qintptr descriptor);

// A socket name without a leading slash lies in the temporary directory.
QString socketPathName(const QString &socketName);
// Whether a world-accessible local server can listen on the path: the
// address field of a local socket holds a little over a hundred bytes, and
// the socket is first made under a longer temporary name in its folder.
bool socketPathFits(const QString &socketPath);

} // namespace Tavlo

#endif // TAVLO_PROTOCOL_H
