#ifndef WEXEL_IPCMESSAGE_H
#define WEXEL_IPCMESSAGE_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>

class QDataStream;

namespace Wexel {

using ArgumentList = QList<QVariant>;

// The header every runner message starts with: six big-endian 32-bit words
// (length, destination, type, source, call id, flags). Bodies go through
// QDataStream at version 6, the runner's format.
namespace IPCMessage {

enum : int { HeaderSize = 24, ChunkSize = 10240, StreamVersion = 6 };

enum : quint32 {
    InvalidAddress = 0,
    ServerAddress = 1,
    BroadcastAddress = 0xFFFFFFFFu,
};

enum MessageType : quint32 {
    HeaderMessage = 0,
    CallMessage = 1,
    ReplyMessage = 2,
    SendMessage = 3,
    DiscardedMessage = 16,
    PeerGoneMessage = 17,
    HandshakeEndMessage = 32,
};

enum Flag : quint32 {
    ErrorFlag = 1,
    MoreChunksFlag = 2,
    CompressedFlag = 4,
};

struct Header
{
    quint32 destination = 0;
    quint32 type = 0;
    quint32 source = 0;
    qint32 callId = 0;
    quint32 flags = 0;
};

// False for a frame shorter than the header.
bool readHeader(const QByteArray &frame, Header *header);
// Writes the words after the length word; the length word is set to 0.
void writeHeader(char *chunk, const Header &header);
QByteArray createHeader(const Header &header);

// The id after current: 1 first, 0 after 0x7fffffff.
qint32 nextCallId(qint32 current);

// What routing does with a frame received by the peer ownId.
enum Route { TooShort, Misaddressed, Drop, UnexpectedHeader, PeerGone, Reassemble, UnknownType };
Route route(const QByteArray &frame, quint32 ownId, Header *header);
// The report of a refused route, empty for the routes that are silent.
QString routeError(Route route, const Header &header);

// The count, then the values, stopping at the first write that fails; the
// count is left as it is, as the runner does.
void writeArguments(QDataStream &stream, const ArgumentList &arguments);
void writeCall(QDataStream &stream, const QString &function, const ArgumentList &arguments);

} // namespace IPCMessage
} // namespace Wexel

#endif // WEXEL_IPCMESSAGE_H
