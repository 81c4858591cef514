#include "protocol.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QIODevice>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>

#ifndef TAVLO_AUTHORIZATION_KEY
#error "TAVLO_AUTHORIZATION_KEY is set by framework/remote/CMakeLists.txt"
#endif

namespace Tavlo {

namespace Protocol {
const char BuiltinAuthorizationKey[] = TAVLO_AUTHORIZATION_KEY;
} // namespace Protocol

bool sendPacket(QIODevice *device, const QByteArray &command, const QByteArray &data)
{
    const qint64 length = qint64(command.size()) + qint64(data.size()) + 1;
    if (!device || length > Protocol::MaxPacketLength)
        return false;
    const qint32 length32 = qint32(length);

    QByteArray packet;
    packet.reserve(length32 + qsizetype(sizeof length32));
    packet.append(reinterpret_cast<const char *>(&length32), sizeof length32);
    packet.append(command);
    packet.append('\0');
    packet.append(data);

    const char *begin = packet.constData();
    qint64 remaining = packet.size();
    while (remaining > 0) {
        // A refused write or one without progress would repeat forever.
        const qint64 written = device->write(begin, remaining);
        if (written <= 0)
            return false;
        begin += written;
        remaining -= written;
    }
    return true;
}

PacketStatus readPacket(QIODevice *device, QByteArray *command, QByteArray *data,
                        qint32 maxLength)
{
    qint32 length = 0;
    if (!device || device->bytesAvailable() < qint64(sizeof length))
        return PacketStatus::Incomplete;
    // Peeking leaves the device as it was when the packet is not all there.
    if (device->peek(reinterpret_cast<char *>(&length), sizeof length) != qint64(sizeof length))
        return PacketStatus::Incomplete;
    if (length < Protocol::MinPacketLength || length > qMin(maxLength, Protocol::MaxPacketLength))
        return PacketStatus::Invalid;
    if (qint64(length) > device->bytesAvailable() - qint64(sizeof length))
        return PacketStatus::Incomplete;

    device->skip(sizeof length);
    *data = device->read(length);
    const qsizetype separator = data->indexOf('\0');
    if (separator < 0) {
        *command = QByteArray();
    } else {
        // The payload stays where it was read; only the name is copied.
        *command = data->left(separator);
        data->remove(0, separator + 1);
    }
    return PacketStatus::Complete;
}

bool receivePacket(QIODevice *device, QByteArray *command, QByteArray *data)
{
    return readPacket(device, command, data) == PacketStatus::Complete;
}

void enlargeSocketBuffers(qintptr descriptor)
{
    // The system may hold it to less; that only costs the pieces again.
    const int size = int(2 * Protocol::FileEngineMaxBlock);
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

QString socketPathName(const QString &socketName)
{
    if (socketName.startsWith(QLatin1Char('/')))
        return socketName;
    return QDir::tempPath() + QLatin1Char('/') + socketName;
}

bool socketPathFits(const QString &socketPath)
{
    // The socket is bound under "/.XXXXXX/s" in the socket's folder, then
    // renamed; the bound name needs its terminating zero, and the final name
    // is held to one byte less.
    constexpr qsizetype bound = qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
    constexpr qsizetype detour = 10;
    const QString folder = QFileInfo(socketPath).absolutePath();
    return QFile::encodeName(socketPath).size() < bound
        && QFile::encodeName(folder).size() + detour <= bound;
}

} // namespace Tavlo
