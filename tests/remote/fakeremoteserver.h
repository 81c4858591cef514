/*
 * Runs a local-socket server inside the test process, so that a test can see what the client sends
 * and choose what it gets back. The constructor starts the thread and returns once listening has
 * been tried; from then on connections are counted, packets recorded and replies picked on that
 * thread. The test's thread reads the records and sets scripts under the same mutex.
 * FakeServerClient puts a server and the process-wide client on one socket path and key; its
 * start() must succeed before the client is used.
 */
#ifndef TAVLO_TESTS_FAKEREMOTESERVER_H
#define TAVLO_TESTS_FAKEREMOTESERVER_H

// A small stand-in for the elevated-rights server on a thread of its own,
// so that blocking client calls can be answered. It records every packet
// and answers:
//   "Authorize"        true when the key matches (false closes the connection)
//   "Create", "Test::void"   "DefaultReply"
//   "Test::echo"       the payload unchanged
//   "Test::close"      closes the connection without a reply
//   "Test::badLength"  a length word of 0
//   "Test::hugeList"   a string list that claims a billion entries
//   "Shutdown"         true
//   a scripted command the next of its scripted payloads (the last repeats)

#include "protocol.h"
#include "remoteclient.h"

#include <QtCore/QDataStream>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <memory>
#include <utility>

class FakeRemoteServer : public QThread
{
public:
    using Packet = std::pair<QByteArray, QByteArray>;

    FakeRemoteServer(const QString &path, const QString &key)
        : m_path(path)
        , m_key(key)
    {
        // The semaphore holds the caller here until run() has called listen(), so isListening()
        // has its final value as soon as the object exists and a client cannot connect too early.
        start();
        m_ready.acquire();
    }
    ~FakeRemoteServer() override
    {
        quit();
        wait();
    }

    bool isListening() const { return m_listening; }
    QList<Packet> packets() const
    {
        QMutexLocker locker(&m_mutex);
        return m_packets;
    }
    int connections() const
    {
        QMutexLocker locker(&m_mutex);
        return m_connections;
    }
    // Answers the command with these payloads in turn, the last one again
    // and again.
    void script(const QByteArray &command, const QList<QByteArray> &payloads)
    {
        QMutexLocker locker(&m_mutex);
        m_scripts.insert(command, payloads);
    }
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_packets.clear();
        m_connections = 0;
    }

    static QByteArray encode(const QString &value)
    {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream << value;
        return data;
    }

protected:
    void run() override
    {
        QLocalServer server;
        // A socket file left on this path by an earlier run would make listen() fail.
        QLocalServer::removeServer(m_path);
        m_listening = server.listen(m_path);
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server]() {
            while (QLocalSocket *socket = server.nextPendingConnection()) {
                {
                    QMutexLocker locker(&m_mutex);
                    ++m_connections;
                }
                QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                 [this, socket]() { serve(socket); });
                QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                 &QObject::deleteLater);
            }
        });
        m_ready.release();
        exec();
    }

private:
    void serve(QLocalSocket *socket)
    {
        QByteArray command;
        QByteArray data;
        // One readyRead can stand for several packets, so complete ones are taken until none is
        // left. The state check ends the loop once a branch below has closed the connection.
        while (socket->state() == QLocalSocket::ConnectedState
               && Tavlo::receivePacket(socket, &command, &data)) {
            {
                QMutexLocker locker(&m_mutex);
                m_packets.append({ command, data });
            }
            // A script outranks the built-in answers, even for Authorize. The test is for null,
            // not empty: a scripted empty but non-null payload is sent, while a null one counts as
            // no script.
            if (const QByteArray scripted = nextScripted(command); !scripted.isNull()) {
                Tavlo::sendPacket(socket, Tavlo::Protocol::Reply, scripted);
            } else if (command == Tavlo::Protocol::Authorize) {
                QString key;
                QDataStream stream(data);
                stream >> key;
                reply(socket, key == m_key);
                if (key != m_key)
                    socket->disconnectFromServer();
            } else if (command == Tavlo::Protocol::Create || command == "Test::void") {
                Tavlo::sendPacket(socket, Tavlo::Protocol::Reply,
                                  encode(QLatin1String(Tavlo::Protocol::DefaultReply)));
            } else if (command == "Test::echo") {
                Tavlo::sendPacket(socket, Tavlo::Protocol::Reply, data);
            } else if (command == "Test::close") {
                socket->disconnectFromServer();
            } else if (command == "Test::badLength") {
                socket->write(QByteArray(4, '\0'));
            } else if (command == "Test::hugeList") {
                // The first word is 0x40000000, read big-endian as 1073741824 entries, with four
                // bytes behind it. The explicit size 8 keeps the zero bytes, at which a plain C
                // string would end.
                Tavlo::sendPacket(socket, Tavlo::Protocol::Reply, QByteArray("\x40\0\0\0abcd", 8));
            } else if (command == Tavlo::Protocol::Shutdown) {
                reply(socket, true);
            }
            socket->flush();
        }
    }
    QByteArray nextScripted(const QByteArray &command)
    {
        QMutexLocker locker(&m_mutex);
        auto found = m_scripts.find(command);
        if (found == m_scripts.end() || found->isEmpty())
            return QByteArray();
        // With payloads A and B, the first call removes and returns A, and later calls return B,
        // which stays in the list.
        return found->size() > 1 ? found->takeFirst() : found->first();
    }
    static void reply(QLocalSocket *socket, bool value)
    {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream << value;
        Tavlo::sendPacket(socket, Tavlo::Protocol::Reply, data);
    }

    const QString m_path;
    const QString m_key;
    QSemaphore m_ready;
    // Written on the server thread before m_ready is released and read after the constructor has
    // acquired it, so it needs no mutex.
    bool m_listening = false;
    mutable QMutex m_mutex;
    QList<Packet> m_packets;
    QHash<QByteArray, QList<QByteArray>> m_scripts;
    int m_connections = 0;
};

// The fake server with the process-wide client pointed at it and active.
struct FakeServerClient
{
    FakeServerClient()
        : socket(dir.filePath(QStringLiteral("fake")))
    {
    }
    ~FakeServerClient()
    {
        // The client goes first, while the server thread can still answer what it sends on its way
        // out.
        Tavlo::RemoteClient::destroy();
        server.reset();
    }
    bool start()
    {
        server = std::make_unique<FakeRemoteServer>(socket, QStringLiteral("fake-key"));
        if (!server->isListening())
            return false;
        Tavlo::RemoteClient::destroy();
        Tavlo::RemoteClient::instance().init(socket, QStringLiteral("fake-key"),
            Tavlo::Protocol::Mode::Debug, Tavlo::Protocol::StartAs::SuperUser);
        Tavlo::RemoteClient::instance().setActive(true);
        return Tavlo::RemoteClient::instance().isActive();
    }
    // The order matters: socket is built from dir, and on destruction the server goes before the
    // folder that holds its socket.
    QTemporaryDir dir;
    QString socket;
    std::unique_ptr<FakeRemoteServer> server;
};

#endif // TAVLO_TESTS_FAKEREMOTESERVER_H
