#include "remoteobject.h"

#include "globals.h"
#include "remoteclient.h"

#include <QtCore/QEventLoop>
#include <QtCore/QThread>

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

} // namespace

RemoteObject::RemoteObject(const QString &type, QObject *parent)
    : QObject(parent)
    , m_type(type)
{
}

RemoteObject::~RemoteObject()
{
    if (!m_socket)
        return;
    if (QThread::currentThread() == m_socket->thread() && m_type != ControlObjectType
        && m_socket->state() == QLocalSocket::ConnectedState) {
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
}

bool RemoteObject::isConnectedToServer() const
{
    return m_socket && RemoteClient::instance().isActive()
        && m_socket->state() == QLocalSocket::ConnectedState;
}

bool RemoteObject::authorize()
{
    if (m_socket && m_socket->state() == QLocalSocket::ConnectedState)
        return true;
    delete m_socket;
    m_socket = nullptr;

    auto *socket = new QLocalSocket;
    socket->connectToServer(RemoteClient::instance().socketName(), QIODevice::ReadWrite);
    // A socket path that someone else took gets neither the key nor a request.
    if (!socket->waitForConnected(WaitTimeoutMs)
        || !RemoteClient::instance().isPermittedServer(socket->socketDescriptor())) {
        delete socket;
        return false;
    }
    m_socket = socket;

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
    return authorized;
}

bool RemoteObject::connectToServer(const QVariantList &arguments)
{
    if (!RemoteClient::instance().isActive())
        return false;
    if (m_socket && m_socket->state() == QLocalSocket::ConnectedState)
        return true;
    if (!authorize())
        return false;

    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << m_type;
    for (const QVariant &argument : arguments)
        stream << argument;
    sendPacket(m_socket, QByteArray(Protocol::Create), data);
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
