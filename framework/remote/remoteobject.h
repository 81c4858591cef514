#ifndef TAVLO_REMOTEOBJECT_H
#define TAVLO_REMOTEOBJECT_H

#include "errors.h"
#include "protocol.h"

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
// sends one command and reads exactly one reply.
class RemoteObject : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteObject)

public:
    static constexpr int WaitTimeoutMs = 30000;

    explicit RemoteObject(const QString &type, QObject *parent = nullptr);
    ~RemoteObject() override;

    bool isConnectedToServer() const;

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

    // Reads the next packet on the connection as the reply and decodes it.
    template<typename T>
    T readData(const QString &command) const
    {
        const QByteArray payload = readReply(command);
        QDataStream stream(payload);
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

    QString m_type;
    QLocalSocket *m_socket = nullptr;
};

} // namespace Tavlo

#endif // TAVLO_REMOTEOBJECT_H
