#include "remoteobject.h"

#include "globals.h"
#include "remoteclient.h"

#include <QtCore/QEventLoop>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <poll.h>
#include <unistd.h>

namespace Tavlo {

namespace {

// The client's control object needs no orderly goodbye: the server may be
// gone already when it is closed.
const QLatin1String ControlObjectType("RemoteClientPrivate");

Error readError(const QString &command, qint64 received, const QString &reason)
{
    // Nothing tells how long the reply would have been.
    return Error(QCoreApplication::translate("RemoteObject",
        "Cannot read all data after sending command: %1. Bytes expected: %2, "
        "Bytes received: %3. Error: %4")
            .arg(command, QLatin1String("unknown"), QString::number(received), reason));
}

// Authorized connections that objects handed on when they went, kept as
// plain descriptors so that an object on any thread can take one. Each
// belongs to the client state it was authorized in.
class ConnectionPool
{
public:
    static constexpr int Capacity = 16;

    ~ConnectionPool() { drop(); }

    void put(int descriptor, quint64 activation)
    {
        QMutexLocker locker(&m_mutex);
        if (activation != RemoteClient::activation() || m_entries.size() >= Capacity) {
            ::close(descriptor);
            return;
        }
        m_entries.append({ descriptor, activation });
    }

    int take(quint64 activation)
    {
        QMutexLocker locker(&m_mutex);
        while (!m_entries.isEmpty()) {
            const Entry entry = m_entries.takeLast();
            if (entry.activation == activation && isQuiet(entry.descriptor))
                return entry.descriptor;
            ::close(entry.descriptor);
        }
        return -1;
    }

    void drop()
    {
        QMutexLocker locker(&m_mutex);
        for (const Entry &entry : std::as_const(m_entries))
            ::close(entry.descriptor);
        m_entries.clear();
    }

private:
    // Anything to read on an idle connection (bytes or the server's hang-up)
    // means it cannot carry a request and its reply any more.
    static bool isQuiet(int descriptor)
    {
        pollfd probe { descriptor, short(POLLIN | POLLRDHUP), 0 };
        return ::poll(&probe, 1, 0) == 0;
    }

    struct Entry
    {
        int descriptor;
        quint64 activation;
    };
    QMutex m_mutex;
    QList<Entry> m_entries;
};

ConnectionPool &pool()
{
    static ConnectionPool instance;
    return instance;
}

} // namespace

void RemoteObject::dropPooledConnections()
{
    pool().drop();
}

RemoteObject::RemoteObject(const QString &type, QObject *parent)
    : QObject(parent)
    , m_type(type)
{
}

RemoteObject::~RemoteObject()
{
    closeConnection();
}

void RemoteObject::closeConnection()
{
    if (!m_socket)
        return;
    if (QThread::currentThread() == m_socket->thread() && m_type != ControlObjectType
        && m_socket->state() == QLocalSocket::ConnectedState) {
        if (m_reusable && m_activation == RemoteClient::activation()
            && RemoteClient::instance().isActive() && handOnConnection()) {
            return;
        }
        if (m_socket->bytesToWrite() > 0) {
            // Also ends when the connection goes before the bytes are out.
            QEventLoop loop;
            connect(m_socket, &QLocalSocket::bytesWritten, &loop, &QEventLoop::quit);
            connect(m_socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
            connect(m_socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
            while (m_socket->bytesToWrite() > 0 && m_socket->state() == QLocalSocket::ConnectedState)
                loop.exec();
        }
        m_socket->disconnectFromServer();
        if (m_socket->state() != QLocalSocket::UnconnectedState
            && !m_socket->waitForDisconnected(WaitTimeoutMs)) {
            qCWarning(lcServer) << "Error while disconnecting from remote server:"
                                << m_socket->error();
        }
    }
    delete m_socket;
    m_socket = nullptr;
    m_unreadReplies = 0;
}

// Only a connection with nothing in flight either way goes to the pool.
bool RemoteObject::handOnConnection()
{
    try {
        waitForBytesWritten();
        while (m_unreadReplies > 0) {
            readPacketPayload(QLatin1String(Protocol::Reply));
            --m_unreadReplies;
        }
    } catch (const Error &) {
        return false;
    }
    if (m_socket->state() != QLocalSocket::ConnectedState || m_socket->bytesAvailable() > 0
        || m_socket->bytesToWrite() > 0) {
        return false;
    }
    const int descriptor = ::dup(int(m_socket->socketDescriptor()));
    if (descriptor < 0)
        return false;
    // Closes the socket's own descriptor; the server sees no end.
    delete m_socket;
    m_socket = nullptr;
    pool().put(descriptor, m_activation);
    return true;
}

bool RemoteObject::takePooledConnection(quint64 activation)
{
    const int descriptor = pool().take(activation);
    if (descriptor < 0)
        return false;
    auto *socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        delete socket;
        ::close(descriptor);
        return false;
    }
    m_socket = socket;
    m_activation = activation;
    return true;
}

bool RemoteObject::isConnectedToServer() const
{
    return hasConnection() && RemoteClient::instance().isActive()
        && m_activation == RemoteClient::activation();
}

bool RemoteObject::hasConnection() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

bool RemoteObject::authorize()
{
    if (hasConnection())
        return true;
    delete m_socket;
    m_socket = nullptr;
    m_unreadReplies = 0;

    // Read first: a change while connecting makes the connection stale.
    const quint64 activation = RemoteClient::activation();
    if (m_reusable && takePooledConnection(activation))
        return true;

    auto *socket = new QLocalSocket;
    socket->connectToServer(RemoteClient::instance().socketName(), QIODevice::ReadWrite);
    // A socket path that someone else took gets neither the key nor a request.
    if (!socket->waitForConnected(WaitTimeoutMs)
        || !RemoteClient::instance().isPermittedServer(socket->socketDescriptor())) {
        delete socket;
        return false;
    }
    m_socket = socket;
    enlargeSocketBuffers(socket->socketDescriptor());

    bool authorized = false;
    try {
        writeData(QLatin1String(Protocol::Authorize), RemoteClient::instance().authorizationKey());
        waitForBytesWritten();
        authorized = readData<bool>(QLatin1String(Protocol::Authorize));
    } catch (const Error &) {
        // A server that closes the connection instead of answering refused us.
    }
    if (!authorized) {
        delete m_socket;
        m_socket = nullptr;
    }
    m_activation = activation;
    return authorized;
}

bool RemoteObject::connectToServer(const QVariantList &arguments)
{
    if (!RemoteClient::instance().isActive())
        return false;
    if (isConnectedToServer())
        return true;
    // A connection of an earlier client state goes, and its server object
    // with it.
    closeConnection();
    if (!authorize())
        return false;

    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << m_type;
    for (const QVariant &argument : arguments)
        stream << argument;
    sendPacket(m_socket, QByteArray(Protocol::Create), data);
    if (m_reusable) {
        m_socket->flush();
        ++m_unreadReplies;
        return true;
    }
    waitForBytesWritten();
    readData<QString>(QLatin1String(Protocol::Create));
    return true;
}

void RemoteObject::waitForBytesWritten() const
{
    if (!m_socket)
        return;
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(WaitTimeoutMs))
            break;
    }
}

Error RemoteObject::invalidReply(const QString &command, qint64 received)
{
    return Error(QCoreApplication::translate("RemoteObject",
        "Invalid reply after sending command: %1. Bytes received: %2.")
            .arg(command).arg(received));
}

QByteArray RemoteObject::readReply(const QString &command) const
{
    while (m_unreadReplies > 0) {
        readPacketPayload(command);
        --m_unreadReplies;
    }
    return readPacketPayload(command);
}

QByteArray RemoteObject::readPacketPayload(const QString &command) const
{
    if (!m_socket)
        throw readError(command, 0, QLatin1String("not connected"));
    QByteArray name;
    QByteArray payload;
    while (true) {
        switch (readPacket(m_socket, &name, &payload)) {
        case PacketStatus::Complete:
            return payload;
        case PacketStatus::Invalid:
            throw invalidReply(command, m_socket->bytesAvailable());
        case PacketStatus::Incomplete:
            break;
        }
        if (!m_socket->waitForReadyRead(-1)) {
            throw readError(command, m_socket->bytesAvailable(), m_socket->errorString());
        }
    }
}

} // namespace Tavlo
