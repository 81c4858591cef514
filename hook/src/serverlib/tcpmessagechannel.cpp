#include "tcpmessagechannel.h"

#include "fsocket.h"
#include "fsocketnotifier.h"
#include "messageframebuffer.h"
#include "socketlinger.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtDebug>

#include <limits>
#include <memory>

namespace Wexel {

namespace {
constexpr int MinimumSocketBuffer = 0xC000;
}

class TCPMessageChannelPrivate
{
public:
    std::string debugName;
    FSocket *socket = nullptr;
    std::unique_ptr<FSocket> ownedSocket;
    MessageFrameBuffer frames;
    FHostAddress peerAddress;
    quint16 peerPort = 0;
    QSocketNotifier *notifier = nullptr;
    bool closing = false;
    int sendStallTimeout = TCPMessageChannel::DefaultSendStallTimeout;
    int closeTimeout = TCPMessageChannel::DefaultCloseTimeout;
    bool queuedWrites = false;
    // What the socket has not taken yet, from outgoingSent on.
    QByteArray outgoing;
    int outgoingSent = 0;
    QSocketNotifier *writeNotifier = nullptr;
    QTimer *stallTimer = nullptr;

    bool hasOutgoing() const { return outgoingSent < outgoing.size(); }
    void dropOutgoing()
    {
        outgoing.clear();
        outgoingSent = 0;
        fDiscardNotifier(writeNotifier);
        if (stallTimer)
            stallTimer->stop();
    }
};

TCPMessageChannel::TCPMessageChannel(FSocket *socket, QObject *parent)
    : MessageChannel(parent), d_ptr(new TCPMessageChannelPrivate)
{
    Q_D(TCPMessageChannel);
    d->socket = socket;
    d->ownedSocket.reset(socket);
    if (!socket) {
        qDebug("TCPIPC:setSocket: Unconnected socket for IPC");
        d->debugName = "TCP(fd=-1)";
        return;
    }
    d->peerAddress = socket->peerAddress();
    d->peerPort = socket->peerPort();
    socket->setSendBufferSize(qMax(socket->sendBufferSize(), MinimumSocketBuffer));
    socket->setReceiveBufferSize(qMax(socket->receiveBufferSize(), MinimumSocketBuffer));
    socket->setTcpNoDelay(true);
    if (!socket->isValid()) {
        qDebug("TCPIPC:setSocket: Unconnected socket for IPC");
    } else {
        d->notifier = new QSocketNotifier(qintptr(socket->descriptor()), QSocketNotifier::Read, this);
        connect(d->notifier, &QSocketNotifier::activated, this, &TCPMessageChannel::readIncomingData);
    }
    d->debugName = "TCP(fd=" + std::to_string(socket->descriptor())
        + ",addr=" + socket->localAddress().toString().toStdString() + ":" + std::to_string(socket->localPort())
        + ",peer=" + d->peerAddress.toString().toStdString() + ":" + std::to_string(d->peerPort) + ")";
}

// A handler may delete the channel inside the notifier's activation.
TCPMessageChannel::~TCPMessageChannel()
{
    fDiscardNotifier(d_func()->notifier);
    fDiscardNotifier(d_func()->writeNotifier);
}

FunctionCallResult<TCPMessageChannel *> TCPMessageChannel::connectTo(const QString &host, quint16 port)
{
    auto socket = std::make_unique<FSocket>();
    if (!socket->connectToHost(host, port)) {
        QString reason;
        switch (socket->error()) {
        case FSocket::HostNotFoundError:
            reason = QStringLiteral("Host name not found");
            break;
        case FSocket::ConnectionRefusedError:
            reason = QStringLiteral("Connection refused");
            break;
        default:
            reason = socket->errorString();
        }
        return FunctionCallResult<TCPMessageChannel *>::error(
            QStringLiteral("Could not connect to Wexel server at host %1, port %2: %3").arg(host).arg(port).arg(reason));
    }
    return FunctionCallResult<TCPMessageChannel *>::success(new TCPMessageChannel(socket.release()));
}

FunctionCallResult<TCPMessageChannel *> TCPMessageChannel::connectTo(const SocketAddress &address)
{
    return connectTo(address.host, address.port);
}

std::string TCPMessageChannel::debugName() const
{
    return d_func()->debugName;
}

FHostAddress TCPMessageChannel::peerAddress() const
{
    return d_func()->peerAddress;
}

quint16 TCPMessageChannel::peerPort() const
{
    return d_func()->peerPort;
}

bool TCPMessageChannel::isOpen() const
{
    Q_D(const TCPMessageChannel);
    return d->socket && d->socket->isValid();
}

bool TCPMessageChannel::enqueueMessage(QByteArray message)
{
    Q_D(TCPMessageChannel);
    // The length word holds the size; the writes take an int.
    if (message.size() < MessagePrefixLength || message.size() > std::numeric_limits<int>::max())
        return false;
    const quint32 length = quint32(message.size());
    char *data = message.data();
    data[0] = char(length >> 24);
    data[1] = char(length >> 16);
    data[2] = char(length >> 8);
    data[3] = char(length);

    if (d->queuedWrites && d->socket && !d->socket->isBlocking()
        && QAbstractEventDispatcher::instance(QThread::currentThread()))
        return enqueueQueued(message);
    return writeBlocking(data, int(length));
}

// The stall is counted from the last progress: a large message to a slow
// but live peer goes through.
bool TCPMessageChannel::writeBlocking(const char *data, int length)
{
    Q_D(TCPMessageChannel);
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    int sent = 0;
    for (;;) {
        if (!d->socket || !d->socket->isValid())
            return false;
        const int n = d->socket->writeBlock(data + sent, length - sent);
        const int error = d->socket->error();
        if (n > 0) {
            sent += n;
            if (sent == length)
                return true;
            sinceProgress.restart();
            continue;
        }
        if (!d->socket->isValid()) {
            // The peer has gone and the socket closed itself: the channel
            // ends, after the sender has returned.
            closeOnEnd(true);
            return false;
        }
        if (n == 0)
            continue;
        if (error != FSocket::NoError) {
            qWarning("IPC::sendData: write to socket %d failed with error %d", d->socket->descriptor(), error);
            return false;
        }
        const qint64 remaining = d->sendStallTimeout - sinceProgress.elapsed();
        if (remaining <= 0) {
            stalled();
            return false;
        }
        d->socket->waitForWritable(int(remaining));
    }
}

// Behind what waits already, or what the socket does not take at once:
// written as the peer reads, from the event loop.
bool TCPMessageChannel::enqueueQueued(const QByteArray &message)
{
    Q_D(TCPMessageChannel);
    if (!d->socket->isValid())
        return false;
    if (d->outgoing.isEmpty()) {
        d->outgoing = message;
        d->outgoingSent = 0;
    } else {
        d->outgoing.remove(0, d->outgoingSent);
        d->outgoingSent = 0;
        d->outgoing.append(message);
    }
    if (!d->stallTimer) {
        d->stallTimer = new QTimer(this);
        d->stallTimer->setSingleShot(true);
        connect(d->stallTimer, &QTimer::timeout, this, [this] { stalled(true); });
    }
    if (!d->stallTimer->isActive())
        d->stallTimer->start(d->sendStallTimeout);
    writeOutgoing();
    return isOpen();
}

void TCPMessageChannel::writeOutgoing()
{
    Q_D(TCPMessageChannel);
    while (d->hasOutgoing()) {
        if (!d->socket || !d->socket->isValid()) {
            d->dropOutgoing();
            closeOnEnd(true);
            return;
        }
        const int n = d->socket->writeBlock(d->outgoing.constData() + d->outgoingSent,
                                            d->outgoing.size() - d->outgoingSent);
        const int error = d->socket->error();
        if (n > 0) {
            d->outgoingSent += n;
            d->stallTimer->start(d->sendStallTimeout);
            continue;
        }
        if (!d->socket->isValid() || (n < 0 && error != FSocket::NoError)) {
            // Part of a message went out: what follows could not be read.
            if (d->socket->isValid())
                qWarning("IPC::sendData: write to socket %d failed with error %d", d->socket->descriptor(), error);
            d->dropOutgoing();
            closeOnEnd(true);
            return;
        }
        break; // would block
    }
    if (!d->hasOutgoing()) {
        d->dropOutgoing();
        return;
    }
    if (!d->writeNotifier) {
        d->writeNotifier = new QSocketNotifier(qintptr(d->socket->descriptor()), QSocketNotifier::Write, this);
        connect(d->writeNotifier, &QSocketNotifier::activated, this, &TCPMessageChannel::writeOutgoing);
    }
    d->writeNotifier->setEnabled(true);
}

// Queued, the notice waits for the event loop.
void TCPMessageChannel::stalled(bool queued)
{
    Q_D(TCPMessageChannel);
    qWarning("IPC::sendData: couldn't write to socket for 10s, assume that the peer closed the connection");
    d->dropOutgoing();
    closeOnEnd(queued);
}

// A wait blocks anyway; what it waits for may answer what is still queued.
bool TCPMessageChannel::flushOutgoing()
{
    Q_D(TCPMessageChannel);
    if (!d->hasOutgoing())
        return true;
    const QByteArray rest = d->outgoing.mid(d->outgoingSent);
    d->dropOutgoing();
    return writeBlocking(rest.constData(), rest.size());
}

void TCPMessageChannel::close()
{
    Q_D(TCPMessageChannel);
    d->closing = true;
    if (d->notifier)
        d->notifier->setEnabled(false);
    if (d->socket) {
        // The peer reads what was sent, the queued rest included, before it
        // sees the end; nobody waits for it meanwhile.
        const QByteArray rest = d->outgoing.mid(d->outgoingSent);
        d->dropOutgoing();
        if (rest.isEmpty())
            d->socket->shutdown();
        SocketLinger::start(d->ownedSocket.release(), d->closeTimeout, rest);
        d->socket = nullptr;
    }
}

quint16 TCPMessageChannel::localPort() const
{
    Q_D(const TCPMessageChannel);
    return d->socket ? d->socket->localPort() : 0;
}

FHostAddress TCPMessageChannel::localAddress() const
{
    Q_D(const TCPMessageChannel);
    return d->socket ? d->socket->localAddress() : FHostAddress();
}

FunctionCallResult<QByteArray> TCPMessageChannel::waitForSingleMessage(int timeoutMs)
{
    using Result = FunctionCallResult<QByteArray>;
    Q_D(TCPMessageChannel);
    const QPointer<TCPMessageChannel> self(this);
    QByteArray message;
    if (processSingleMessage(&message))
        return Result::success(message);
    if (!flushOutgoing() && self && !isOpen())
        return Result::error(QStringLiteral("Connection is closed"));
    for (;;) {
        if (!self || !isOpen())
            return Result::error(QStringLiteral("Connection is closed"));
        bool timedOut = false;
        const int n = d->socket->waitForMore(timeoutMs, &timedOut);
        if (timedOut)
            return Result::error(QStringLiteral("Timeout expired"));
        if (n == 0) {
            closeOnEnd();
            return Result::error(QStringLiteral("Peer closed the connection"));
        }
        if (n < 0) {
            closeOnEnd();
            return Result::error(QStringLiteral("I/O error"));
        }
        if (!fillReadBuffer(n))
            return Result::error(QStringLiteral("Read error"));
        if (processSingleMessage(&message))
            return Result::success(message);
    }
}

bool TCPMessageChannel::dispatchMessages()
{
    return dispatch(false);
}

int TCPMessageChannel::closeTimeout() const
{
    return d_func()->closeTimeout;
}

void TCPMessageChannel::setCloseTimeout(int msecs)
{
    d_func()->closeTimeout = msecs;
}

int TCPMessageChannel::sendStallTimeout() const
{
    return d_func()->sendStallTimeout;
}

void TCPMessageChannel::setSendStallTimeout(int msecs)
{
    d_func()->sendStallTimeout = msecs;
}

bool TCPMessageChannel::queuedWrites() const
{
    return d_func()->queuedWrites;
}

void TCPMessageChannel::setQueuedWrites(bool queued)
{
    d_func()->queuedWrites = queued;
}

qint64 TCPMessageChannel::bytesToWrite() const
{
    Q_D(const TCPMessageChannel);
    return d->outgoing.size() - d->outgoingSent;
}

void TCPMessageChannel::readIncomingData()
{
    dispatch(true);
}

// Handlers of messageArrived() and channelClosed() may destroy the channel:
// after each delivery the guard is asked before anything is touched.
bool TCPMessageChannel::dispatch(bool fromNotifier)
{
    Q_D(TCPMessageChannel);
    const QPointer<TCPMessageChannel> self(this);
    QByteArray message;
    while (processSingleMessage(&message)) {
        if (!self)
            return false;
    }
    if (!self || !isOpen())
        return false;
    const int pending = d->socket->bytesAvailable();
    if (pending < 0) {
        closeOnEnd();
        return false;
    }
    if (pending == 0) {
        if (!fromNotifier)
            return true;
        // Readable with nothing pending: the peer has closed, or the wake-up
        // was spurious. One byte's read tells which, so that a closed peer
        // does not keep the notifier firing.
        if (!fillReadBuffer(1)) {
            if (!self || !isOpen())
                return false;
            if (d->socket->error() != FSocket::NoError) {
                closeOnEnd();
                return false;
            }
            return true; // spurious
        }
    } else if (!fillReadBuffer(pending)) {
        return false;
    }
    while (processSingleMessage(&message)) {
        if (!self)
            return false;
    }
    return self && isOpen();
}

bool TCPMessageChannel::processSingleMessage(QByteArray *message)
{
    switch (d_func()->frames.cut(message)) {
    case MessageFrameBuffer::Incomplete:
        return false;
    case MessageFrameBuffer::Invalid:
        qWarning("Invalid message size prefix");
        closeOnEnd();
        return false;
    case MessageFrameBuffer::Complete:
        break;
    }
    Q_EMIT messageArrived(*message);
    return true;
}

bool TCPMessageChannel::fillReadBuffer(int count)
{
    Q_D(TCPMessageChannel);
    const int n = d->socket->readBlock(d->frames.reserve(count), count);
    d->frames.commit(n);
    if (n < 0)
        return false;
    if (n == 0) {
        closeOnEnd();
        return false;
    }
    return true;
}

// Queued, the notice waits for the event loop: a send's receivers may
// delete what sent.
void TCPMessageChannel::closeOnEnd(bool queued)
{
    Q_D(TCPMessageChannel);
    fDiscardNotifier(d->notifier);
    d->dropOutgoing();
    if (d->socket)
        d->socket->close();
    if (d->closing)
        return;
    if (queued)
        QMetaObject::invokeMethod(this, &TCPMessageChannel::channelClosed, Qt::QueuedConnection);
    else
        Q_EMIT channelClosed();
}

} // namespace Wexel
