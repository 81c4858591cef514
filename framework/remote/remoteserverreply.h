#ifndef TAVLO_REMOTESERVERREPLY_H
#define TAVLO_REMOTESERVERREPLY_H

#include "protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtNetwork/QLocalSocket>

namespace Tavlo {

// The one reply of one request. A handler that sends nothing is answered
// with "DefaultReply" when the reply goes away; a second send does nothing.
class RemoteServerReply
{
    Q_DISABLE_COPY(RemoteServerReply)

public:
    explicit RemoteServerReply(QIODevice *socket)
        : m_socket(socket)
    {}
    ~RemoteServerReply()
    {
        if (!m_sent)
            send(QString::fromLatin1(Protocol::DefaultReply));
    }

    template<typename T>
    void send(const T &value)
    {
        if (m_sent || !isConnected())
            return;
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream << value;
        sendPacket(m_socket, QByteArray(Protocol::Reply), data);
        if (auto *socket = qobject_cast<QLocalSocket *>(m_socket))
            socket->flush();
        m_sent = true;
    }

    // The request is answered by closing the connection: nothing is sent.
    void withhold() { m_sent = true; }

private:
    bool isConnected() const
    {
        if (!m_socket || !m_socket->isWritable())
            return false;
        auto *socket = qobject_cast<QLocalSocket *>(m_socket);
        return !socket || socket->state() == QLocalSocket::ConnectedState;
    }

    QIODevice *m_socket;
    bool m_sent = false;
};

} // namespace Tavlo

#endif // TAVLO_REMOTESERVERREPLY_H
