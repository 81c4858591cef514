#ifndef TAVLO_REMOTEOBJECT_H
#define TAVLO_REMOTEOBJECT_H

#include "errors.h"
#include "protocol.h"
#include "replypayload.h"

#include <QtCore/QAnyStringView>
#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtNetwork/QLocalSocket>

namespace Tavlo {

// The client-side base of every object that can run inside the
// elevated-rights server. Each object owns a connection of its own; a call
// sends one command and reads exactly one reply. A connection made before
// the client's last change of state is not used again: the next call makes a
// fresh one, with a fresh server object.
class RemoteObject : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteObject)

public:
    static constexpr int WaitTimeoutMs = 30000;

    explicit RemoteObject(const QString &type, QObject *parent = nullptr);
    ~RemoteObject() override;

    bool isConnectedToServer() const;

    // Closes the authorized connections kept for reuse.
    static void dropPooledConnections();

    // Sends the command and its arguments; waits for nothing.
    template<typename... Args>
    void writeData(const QString &command, const Args &...args) const
    {
        if (!m_socket)
            return; // the reply read that follows reports it
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        (writeArgument(stream, args), ...);
        sendPacket(m_socket, command.toLatin1(), data);
        m_socket->flush();
    }

    // Sends a command whose reply only says that it was served: the reply
    // is read, and dropped, before the next one.
    template<typename... Args>
    void writeUnanswered(const QString &command, const Args &...args) const
    {
        if (!m_socket)
            return;
        writeData(command, args...);
        ++m_unreadReplies;
    }

    // Reads the next packet on the connection as the reply and decodes it.
    template<typename T>
    T readData(const QString &command) const
    {
        const QByteArray payload = readReply(command);
        QDataStream stream(payload);
        if (!ReplyPayload::fitsAll<T>(stream))
            throw invalidReply(command, payload.size());
        T result {};
        stream >> result;
        return result;
    }

    template<typename T, typename... Args>
    T sendReceivePacket(const QString &command, const Args &...args) const
    {
        writeData(command, args...);
        waitForBytesWritten();
        return readData<T>(command);
    }

protected:
    bool authorize();
    bool connectToServer(const QVariantList &arguments = QVariantList());
    QLocalSocket *socket() const { return m_socket; }
    // The connection is up, whatever the client's state.
    bool hasConnection() const;
    // The client's count when the connection was made.
    quint64 connectionActivation() const { return m_activation; }
    // An object whose server side is wholly replaced by its "Create" may
    // hand its authorized connection on when it goes, instead of closing
    // it; its "Create" is then not waited for.
    void setConnectionReusable(bool reusable) { m_reusable = reusable; }
    // Flushes and waits while bytes remain to be written.
    void waitForBytesWritten() const;

private:
    template<typename T>
    static void writeArgument(QDataStream &stream, const T &value) { stream << value; }
    static void writeArgument(QDataStream &stream, QAnyStringView value)
    {
        stream << value.toString();
    }
    QByteArray readReply(const QString &command) const;
    QByteArray readPacketPayload(const QString &command) const;
    static Error invalidReply(const QString &command, qint64 received);
    bool takePooledConnection(quint64 activation);
    bool handOnConnection();
    void closeConnection();

    QString m_type;
    QLocalSocket *m_socket = nullptr;
    quint64 m_activation = 0;
    mutable int m_unreadReplies = 0;
    bool m_reusable = false;
};

} // namespace Tavlo

#endif // TAVLO_REMOTEOBJECT_H
