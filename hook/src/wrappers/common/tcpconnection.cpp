#include "tcpconnection.h"

#include "fsocket.h"
#include "fsocketnotifier.h"
#include "tcpconnectionlistener.h"

#include <climits>
#include <memory>
#include <vector>

namespace Wexel {

class TCPConnectionPrivate
{
public:
    std::unique_ptr<FSocket> socket;
    std::vector<char> writeQueue;
    std::vector<char> unread;
    TCPConnectionListener *listener = nullptr;
    size_t maximumReadSize = 0;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
};

TCPConnection::TCPConnection(FSocket *socket, QObject *parent)
    : QObject(parent), d_ptr(new TCPConnectionPrivate)
{
    Q_D(TCPConnection);
    d->socket.reset(socket);
    if (!socket || !socket->isValid())
        return;
    const auto descriptor = qintptr(socket->descriptor());
    d->readNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(d->readNotifier, &QSocketNotifier::activated, this, &TCPConnection::readDeviceData);
    d->writeNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    d->writeNotifier->setEnabled(false);
    connect(d->writeNotifier, &QSocketNotifier::activated, this, &TCPConnection::writeDeviceData);
}

// Listeners delete connections from inside the notifiers' activations.
TCPConnection::~TCPConnection()
{
    Q_D(TCPConnection);
    fDiscardNotifier(d->readNotifier);
    fDiscardNotifier(d->writeNotifier);
}

void TCPConnection::setListener(TCPConnectionListener *listener)
{
    Q_D(TCPConnection);
    d->listener = listener;
    if (listener && !d->unread.empty()) {
        const std::vector<char> data = std::move(d->unread);
        d->unread.clear();
        listener->dataAvailable(data);
    }
}

void TCPConnection::setMaximumReadSize(size_t size)
{
    d_func()->maximumReadSize = size;
}

bool TCPConnection::queue(const char *data, size_t count)
{
    Q_D(TCPConnection);
    if (!d->socket)
        return false;
    size_t written = 0;
    if (d->writeQueue.empty()) {
        const int n = d->socket->writeBlock(data, int(qMin<size_t>(count, INT_MAX)));
        if (handleSocketCloseDuringWrite(n))
            return false;
        written = n > 0 ? size_t(n) : 0;
    }
    if (written < count) {
        d->writeQueue.insert(d->writeQueue.end(), data + written, data + count);
        if (d->writeNotifier)
            d->writeNotifier->setEnabled(true);
    } else if (d->listener) {
        d->listener->dataWritten();
    }
    return true;
}

bool TCPConnection::queue(const std::string &text)
{
    return queue(text.data(), text.size());
}

size_t TCPConnection::queueSize() const
{
    return d_func()->writeQueue.size();
}

void TCPConnection::shutdown()
{
    Q_D(TCPConnection);
    if (d->readNotifier)
        d->readNotifier->setEnabled(false);
    if (d->socket && d->socket->isValid())
        d->socket->shutdown();
}

void TCPConnection::close()
{
    Q_D(TCPConnection);
    if (d->readNotifier)
        d->readNotifier->setEnabled(false);
    if (d->writeNotifier)
        d->writeNotifier->setEnabled(false);
    if (d->socket && d->socket->isValid()) {
        d->socket->close();
        if (d->listener)
            d->listener->connectionClosed();
    }
}

FSocket *TCPConnection::detachSocket()
{
    Q_D(TCPConnection);
    fDiscardNotifier(d->readNotifier);
    fDiscardNotifier(d->writeNotifier);
    return d->socket.release();
}

bool TCPConnection::isOpen() const
{
    Q_D(const TCPConnection);
    return d->socket && d->socket->isValid();
}

FHostAddress TCPConnection::localHost() const
{
    Q_D(const TCPConnection);
    return d->socket ? d->socket->localAddress() : FHostAddress();
}

quint16 TCPConnection::localPort() const
{
    Q_D(const TCPConnection);
    return d->socket ? d->socket->localPort() : 0;
}

FHostAddress TCPConnection::peerHost() const
{
    Q_D(const TCPConnection);
    return d->socket ? d->socket->peerAddress() : FHostAddress();
}

quint16 TCPConnection::peerPort() const
{
    Q_D(const TCPConnection);
    return d->socket ? d->socket->peerPort() : 0;
}

void TCPConnection::readDeviceData()
{
    Q_D(TCPConnection);
    if (!d->socket || !d->readNotifier)
        return;
    std::vector<char> buffer(ReadChunkSize);
    d->readNotifier->setEnabled(false);
    const size_t size = d->maximumReadSize != 0 && d->maximumReadSize < ReadChunkSize
        ? d->maximumReadSize : ReadChunkSize;
    const int n = d->socket->readBlock(buffer.data(), int(size));
    if (n < 0 && d->socket->isValid() && d->socket->error() == FSocket::NoError) {
        // Would block: a spurious wake-up, not the end of the connection.
        d->readNotifier->setEnabled(true);
        return;
    }
    if (n > 0) {
        buffer.resize(size_t(n));
        d->readNotifier->setEnabled(true);
        if (d->listener)
            d->listener->dataAvailable(buffer);
        else
            d->unread.insert(d->unread.end(), buffer.begin(), buffer.end());
        return;
    }
    if (d->writeNotifier)
        d->writeNotifier->setEnabled(false);
    if (d->listener)
        d->listener->connectionClosed();
}

void TCPConnection::writeDeviceData()
{
    Q_D(TCPConnection);
    if (!d->socket || !d->writeNotifier)
        return;
    d->writeNotifier->setEnabled(false);
    const int n = d->socket->writeBlock(d->writeQueue.data(), int(qMin<size_t>(d->writeQueue.size(), INT_MAX)));
    if (n == 0 && !d->socket->isValid()) {
        d->writeQueue.clear();
        handleSocketCloseDuringWrite(n);
        return;
    }
    if (n > 0)
        d->writeQueue.erase(d->writeQueue.begin(), d->writeQueue.begin() + n);
    if (!d->writeQueue.empty())
        d->writeNotifier->setEnabled(true);
    else if (d->listener)
        d->listener->dataWritten();
}

// Only for a write that gave 0 on a socket the peer has closed; the listener
// hears it as the last step.
bool TCPConnection::handleSocketCloseDuringWrite(int written)
{
    Q_D(TCPConnection);
    if (written != 0 || !d->socket || d->socket->isValid())
        return false;
    if (d->readNotifier)
        d->readNotifier->setEnabled(false);
    if (d->listener)
        d->listener->connectionClosed();
    return true;
}

} // namespace Wexel
