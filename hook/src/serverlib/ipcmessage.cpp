#include "ipcmessage.h"

#include <QtCore/QDataStream>
#include <QtCore/QtEndian>

namespace Wexel {
namespace IPCMessage {

namespace {
quint32 word(const QByteArray &frame, int offset)
{
    return qFromBigEndian<quint32>(frame.constData() + offset);
}
} // namespace

bool readHeader(const QByteArray &frame, Header *header)
{
    if (frame.size() < HeaderSize)
        return false;
    header->destination = word(frame, 4);
    header->type = word(frame, 8);
    header->source = word(frame, 12);
    header->callId = qint32(word(frame, 16));
    header->flags = word(frame, 20);
    return true;
}

void writeHeader(char *chunk, const Header &header)
{
    qToBigEndian<quint32>(0, chunk);
    qToBigEndian<quint32>(header.destination, chunk + 4);
    qToBigEndian<quint32>(header.type, chunk + 8);
    qToBigEndian<quint32>(header.source, chunk + 12);
    qToBigEndian<quint32>(quint32(header.callId), chunk + 16);
    qToBigEndian<quint32>(header.flags, chunk + 20);
}

QByteArray createHeader(const Header &header)
{
    QByteArray bytes(HeaderSize, '\0');
    writeHeader(bytes.data(), header);
    return bytes;
}

qint32 nextCallId(qint32 current)
{
    return current == 0x7fffffff ? 0 : current + 1;
}

Route route(const QByteArray &frame, quint32 ownId, Header *header)
{
    if (!readHeader(frame, header))
        return TooShort;
    if (header->destination != ownId && header->destination != BroadcastAddress)
        return Misaddressed;
    switch (header->type) {
    case DiscardedMessage:
    case HandshakeEndMessage:
        return Drop;
    case HeaderMessage:
        return UnexpectedHeader;
    case PeerGoneMessage:
        return PeerGone;
    case CallMessage:
    case ReplyMessage:
    case SendMessage:
        return Reassemble;
    default:
        return UnknownType;
    }
}

QString routeError(Route route, const Header &header)
{
    switch (route) {
    case TooShort:
        return QStringLiteral("Received a message smaller than the header");
    case Misaddressed:
        return QStringLiteral("Received a misaddressed message");
    case UnexpectedHeader:
        return QStringLiteral("Unexpected header message");
    case UnknownType:
        return QStringLiteral("Unknown message type: %1").arg(header.type);
    case Drop:
    case PeerGone:
    case Reassemble:
        break;
    }
    return QString();
}

void writeArguments(QDataStream &stream, const ArgumentList &arguments)
{
    stream << qint32(arguments.size());
    for (const QVariant &value : arguments) {
        stream << value;
        if (stream.status() != QDataStream::Ok)
            break;
    }
}

void writeCall(QDataStream &stream, const QString &function, const ArgumentList &arguments)
{
    stream << function;
    writeArguments(stream, arguments);
}

} // namespace IPCMessage
} // namespace Wexel
