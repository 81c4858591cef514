#include "fsocket.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QtDebug>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

class SystemSocketCreator : public FSocketCreator
{
public:
    int createSocket(int family, int type, int protocol) override
    {
        return ::socket(family, type, protocol);
    }
};

SystemSocketCreator s_systemCreator;
FSocketCreator *s_creator = nullptr;

constexpr int MaxWriteChunk = 2 * 1024 * 1024;
constexpr int MinWriteChunk = 4096;

socklen_t initSockAddr(const FHostAddress &address, quint16 port, sockaddr_storage *storage)
{
    std::memset(storage, 0, sizeof *storage);
    if (address.protocol() == FHostAddress::IPv6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        std::memcpy(&in6->sin6_addr, address.toIPv6Address().c, 16);
        return sizeof(sockaddr_in6);
    }
    auto *in = reinterpret_cast<sockaddr_in *>(storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(address.toIPv4Address());
    return sizeof(sockaddr_in);
}

// Leaves port and address alone for a family other than IPv4 and IPv6.
void getportaddr(const sockaddr_storage &storage, quint16 *port, FHostAddress *address)
{
    if (storage.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&storage);
        *port = ntohs(in->sin_port);
        *address = FHostAddress(quint32(ntohl(in->sin_addr.s_addr)));
    } else if (storage.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&storage);
        FIPv6Address bytes;
        std::memcpy(bytes.c, &in6->sin6_addr, 16);
        *port = ntohs(in6->sin6_port);
        *address = FHostAddress(bytes);
    }
}

} // namespace

FSocketCreator::~FSocketCreator() = default;

void FSocketCreator::setCurrent(FSocketCreator *creator)
{
    s_creator = creator;
}

FSocketCreator *FSocketCreator::current()
{
    return s_creator ? s_creator : &s_systemCreator;
}

class FSocketPrivate
{
public:
    // The first error wins; close() clears it.
    void record(int kind, int code)
    {
        if (error == FSocket::NoError) {
            error = kind;
            errorCode = code;
        }
    }

    bool createSocketDescriptor(int family);
    void applySocketOptions();
    void applyBlocking();
    void getConnectionParameters();

    int descriptor = -1;
    int error = FSocket::NoError;
    int errorCode = 0;
    quint16 localPort = 0;
    FHostAddress localAddress;
    quint16 peerPort = 0;
    FHostAddress peerAddress;
    bool blocking = true;
    int sendBufferSize = -1;
    int receiveBufferSize = -1;
    bool tcpNoDelay = false;
};

bool FSocketPrivate::createSocketDescriptor(int family)
{
    if (descriptor != -1)
        return false;
    const int fd = FSocketCreator::current()->createSocket(family, SOCK_STREAM, 0);
    if (fd < 0) {
        record(FSocket::SystemError, errno);
        return false;
    }
    descriptor = fd;
    applySocketOptions();
    if (family == AF_INET6) {
        // One IPv6 socket also serves IPv4 peers, seen as mapped addresses.
        const int off = 0;
        if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == -1)
            record(FSocket::SystemError, errno);
    }
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) == -1) {
        record(FSocket::SystemError, errno);
        return false;
    }
    return true;
}

// Every option is tried; failures are only recorded.
void FSocketPrivate::applySocketOptions()
{
    if (sendBufferSize >= 0
        && ::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &sendBufferSize, sizeof sendBufferSize) == -1)
        record(FSocket::SystemError, errno);
    if (receiveBufferSize >= 0
        && ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize, sizeof receiveBufferSize) == -1)
        record(FSocket::SystemError, errno);
    applyBlocking();
    const int noDelay = tcpNoDelay ? 1 : 0;
    if (::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) == -1)
        record(FSocket::SystemError, errno);
}

void FSocketPrivate::applyBlocking()
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags == -1) {
        record(FSocket::SystemError, errno);
        return;
    }
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (::fcntl(descriptor, F_SETFL, wanted) == -1)
        record(FSocket::SystemError, errno);
}

void FSocketPrivate::getConnectionParameters()
{
    if (descriptor == -1) {
        localPort = peerPort = 0;
        localAddress = peerAddress = FHostAddress();
        return;
    }
    sockaddr_storage storage;
    socklen_t length = sizeof storage;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
        getportaddr(storage, &localPort, &localAddress);
    length = sizeof storage;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
        getportaddr(storage, &peerPort, &peerAddress);
}

FSocket::FSocket()
    : d_ptr(new FSocketPrivate)
{
}

FSocket::FSocket(int descriptor)
    : d_ptr(new FSocketPrivate)
{
    Q_D(FSocket);
    d->descriptor = descriptor;
    d->getConnectionParameters();
}

FSocket::~FSocket()
{
    close();
}

bool FSocket::bind(const FHostAddress &address, quint16 port)
{
    Q_D(FSocket);
    sockaddr_storage storage;
    socklen_t length = initSockAddr(address, port, &storage);
    if (d->descriptor == -1) {
        const int family = address.protocol() == FHostAddress::IPv6 ? AF_INET6 : AF_INET;
        if (!d->createSocketDescriptor(family)) {
            const bool noIPv6 = d->errorCode == EAFNOSUPPORT && d->descriptor == -1
                && address == FHostAddress::ipv6AnyAddress();
            if (!noIPv6)
                return false;
            // A kernel without IPv6: listen on every IPv4 address instead.
            d->error = NoError;
            d->errorCode = 0;
            length = initSockAddr(FHostAddress::ipv4AnyAddress(), port, &storage);
            if (!d->createSocketDescriptor(AF_INET))
                return false;
        }
    }
    const int on = 1;
    if (::setsockopt(d->descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == -1)
        d->record(SystemError, errno);
    if (::bind(d->descriptor, reinterpret_cast<sockaddr *>(&storage), length) == -1) {
        d->record(errno == EINVAL || errno == EADDRINUSE ? AddressInUseError : SystemError, errno);
        return false;
    }
    d->getConnectionParameters();
    return true;
}

bool FSocket::listen(int backlog)
{
    Q_D(FSocket);
    if (d->descriptor == -1)
        return false;
    if (::listen(d->descriptor, backlog) == -1) {
        d->record(SystemError, errno);
        return false;
    }
    return true;
}

int FSocket::accept()
{
    Q_D(FSocket);
    if (d->descriptor == -1) {
        d->error = SystemError;
        return -1;
    }
    for (;;) {
        sockaddr_storage storage;
        socklen_t length = sizeof storage;
        const int fd = ::accept(d->descriptor, reinterpret_cast<sockaddr *>(&storage), &length);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            return fd;
        }
        switch (errno) {
        case EINTR:
            continue;
        // Nothing pending, or a connection that went away on its own.
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EPERM:
        case ENONET:
        case EPROTO:
        case ENOPROTOOPT:
        case EOPNOTSUPP:
        case ENETDOWN:
        case ENETUNREACH:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case EHOSTUNREACH:
            return -1;
        default:
            d->record(SystemError, errno);
            return -1;
        }
    }
}

bool FSocket::connectToHost(const FHostAddress &address, quint16 port, bool blocking)
{
    Q_D(FSocket);
    sockaddr_storage storage;
    const socklen_t length = initSockAddr(address, port, &storage);
    if (d->descriptor == -1
        && !d->createSocketDescriptor(address.protocol() == FHostAddress::IPv6 ? AF_INET6 : AF_INET))
        return false;
    const bool wasBlocking = isBlocking();
    if (blocking)
        setBlocking(true);
    if (d->error != NoError)
        return false;
    int rc;
    do {
        rc = ::connect(d->descriptor, reinterpret_cast<sockaddr *>(&storage), length);
    } while (rc == -1 && errno == EINTR);
    if (rc == -1 && errno != EISCONN && errno != EALREADY) {
        if (errno == EINPROGRESS) {
            if (!wasBlocking && !blocking)
                return true; // finishNonBlockingConnect() once writable
            d->record(SystemError, EINPROGRESS);
        } else if (errno == ECONNREFUSED) {
            d->record(ConnectionRefusedError, ECONNREFUSED);
        } else {
            d->record(SystemError, errno);
        }
        return false;
    }
    d->getConnectionParameters();
    if (!wasBlocking)
        setBlocking(false);
    return true;
}

bool FSocket::connectToHost(const QString &host, quint16 port)
{
    Q_D(FSocket);
    const auto addresses = FHostAddress::lookupHost(host);
    if (addresses.isError()) {
        d->error = HostNotFoundError;
        return false;
    }
    int lastError = NoError;
    int lastCode = 0;
    for (const FHostAddress &address : addresses.value()) {
        if (connectToHost(address, port, true))
            return true;
        lastError = d->error;
        lastCode = d->errorCode;
        close();
    }
    // The closes above cleared it; the caller wants to know why the last failed.
    d->error = lastError;
    d->errorCode = lastCode;
    return false;
}

void FSocket::finishNonBlockingConnect()
{
    Q_D(FSocket);
    if (d->descriptor == -1)
        return;
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(d->descriptor, SOL_SOCKET, SO_ERROR, &value, &length) == -1)
        d->record(SystemError, errno);
    else if (value == ECONNREFUSED)
        d->record(ConnectionRefusedError, ECONNREFUSED);
    else if (value != 0)
        d->record(SystemError, value);
    d->getConnectionParameters();
}

int FSocket::readBlock(char *buffer, int size)
{
    Q_D(FSocket);
    if ((!buffer && size != 0) || size < 0)
        return -1;
    if (d->descriptor == -1) {
        d->error = SystemError;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::recv(d->descriptor, buffer, size_t(size), 0);
        if (n > 0)
            return int(n);
        if (n == 0) {
            if (size > 0)
                close(); // the peer has closed
            return 0;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        if (errno == EPIPE || errno == ECONNRESET) {
            close();
            return 0;
        }
        d->record(SystemError, errno);
        return -1;
    }
}

int FSocket::writeBlock(const char *buffer, int size)
{
    Q_D(FSocket);
    if ((!buffer && size != 0) || size < 0)
        return -1;
    if (d->descriptor == -1) {
        d->error = SystemError;
        return -1;
    }
    int limit = MinWriteChunk;
    int sendBuffer = 0;
    socklen_t length = sizeof sendBuffer;
    if (::getsockopt(d->descriptor, SOL_SOCKET, SO_SNDBUF, &sendBuffer, &length) == -1)
        d->record(SystemError, errno);
    else
        limit = int(qBound(qint64(MinWriteChunk), 2 * qint64(sendBuffer), qint64(MaxWriteChunk)));
    for (;;) {
        const ssize_t n = ::send(d->descriptor, buffer, size_t(qMin(size, limit)), MSG_NOSIGNAL);
        if (n >= 0)
            return int(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        if (errno == EPIPE || errno == ECONNRESET) {
            close();
            return 0;
        }
        d->record(SystemError, errno);
        return -1;
    }
}

int FSocket::bytesAvailable() const
{
    Q_D(const FSocket);
    if (d->descriptor == -1)
        return -1;
    int count = 0;
    int rc;
    do {
        rc = ::ioctl(d->descriptor, FIONREAD, &count);
    } while (rc == -1 && errno == EINTR);
    return rc == -1 ? -1 : count;
}

int FSocket::waitForMore(int msecs, bool *timedOut)
{
    Q_D(FSocket);
    if (d->descriptor == -1)
        return -1;
    if (timedOut)
        *timedOut = false;
    pollfd entry { d->descriptor, POLLIN, 0 };
    int rc;
    do {
        rc = ::poll(&entry, 1, msecs < 0 ? -1 : msecs);
    } while (rc == -1 && errno == EINTR);
    if (rc == -1)
        return -1;
    if (rc == 0 && timedOut)
        *timedOut = true;
    return bytesAvailable();
}

bool FSocket::waitForWritable(int msecs)
{
    Q_D(FSocket);
    if (d->descriptor == -1)
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int remaining = msecs < 0 ? -1 : int(qMax<qint64>(0, msecs - timer.elapsed()));
        pollfd entry { d->descriptor, POLLOUT, 0 };
        const int rc = ::poll(&entry, 1, remaining);
        if (rc == -1 && errno == EINTR)
            continue;
        return rc > 0;
    }
}

bool FSocket::waitForDisconnected(int msecs)
{
    Q_D(FSocket);
    QElapsedTimer timer;
    timer.start();
    while (d->descriptor != -1) {
        const qint64 remaining = msecs - timer.elapsed();
        if (remaining <= 0)
            break;
        bool timedOut = false;
        if (waitForMore(int(remaining), &timedOut) < 0 || timedOut)
            break;
        // Readable with nothing pending is the end of the stream: the read says so.
        char scratch[512];
        const int n = readBlock(scratch, sizeof scratch);
        if (n == 0)
            return true;
        if (n < 0)
            break;
    }
    return false;
}

int FSocket::shutdown()
{
    Q_D(FSocket);
    if (d->descriptor == -1)
        return -1;
    return ::shutdown(d->descriptor, SHUT_WR);
}

void FSocket::close()
{
    Q_D(FSocket);
    if (d->descriptor == -1)
        return;
    // No retry on EINTR: Linux has released the descriptor already, and a
    // second close could hit one that another thread has just opened.
    ::close(d->descriptor);
    d->descriptor = -1;
    d->error = NoError;
    d->errorCode = 0;
    d->getConnectionParameters();
}

bool FSocket::isValid() const
{
    return d_func()->descriptor != -1;
}

int FSocket::descriptor() const
{
    return d_func()->descriptor;
}

void FSocket::setBlocking(bool blocking)
{
    Q_D(FSocket);
    d->blocking = blocking;
    if (d->descriptor != -1)
        d->applyBlocking();
}

bool FSocket::isBlocking()
{
    Q_D(FSocket);
    if (d->descriptor == -1)
        return true;
    const int flags = ::fcntl(d->descriptor, F_GETFL);
    if (flags == -1) {
        const int code = errno;
        d->record(SystemError, code);
        qWarning("FSocket::isBlocking: fcntl returned error %d: %s", code, std::strerror(code));
        return false;
    }
    return !(flags & O_NONBLOCK);
}

void FSocket::setTcpNoDelay(bool on)
{
    Q_D(FSocket);
    d->tcpNoDelay = on;
    const int value = on ? 1 : 0;
    if (d->descriptor != -1
        && ::setsockopt(d->descriptor, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == -1)
        d->record(SystemError, errno);
}

void FSocket::setSendBufferSize(int size)
{
    Q_D(FSocket);
    d->sendBufferSize = size;
    if (d->descriptor != -1 && ::setsockopt(d->descriptor, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == -1)
        d->record(SystemError, errno);
}

void FSocket::setReceiveBufferSize(int size)
{
    Q_D(FSocket);
    d->receiveBufferSize = size;
    if (d->descriptor != -1 && ::setsockopt(d->descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == -1)
        d->record(SystemError, errno);
}

namespace {

int bufferSize(FSocketPrivate *d, int option)
{
    if (d->descriptor == -1)
        return -1;
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(d->descriptor, SOL_SOCKET, option, &value, &length) == -1) {
        d->record(FSocket::SystemError, errno);
        return -1;
    }
    return value;
}

} // namespace

int FSocket::sendBufferSize()
{
    return bufferSize(d_func(), SO_SNDBUF);
}

int FSocket::receiveBufferSize()
{
    return bufferSize(d_func(), SO_RCVBUF);
}

quint16 FSocket::localPort() const
{
    return d_func()->localPort;
}

FHostAddress FSocket::localAddress() const
{
    return d_func()->localAddress;
}

quint16 FSocket::peerPort() const
{
    return d_func()->peerPort;
}

FHostAddress FSocket::peerAddress() const
{
    return d_func()->peerAddress;
}

int FSocket::error() const
{
    return d_func()->error;
}

int FSocket::errorCode() const
{
    return d_func()->errorCode;
}

QString FSocket::errorString() const
{
    Q_D(const FSocket);
    if (d->errorCode == 0)
        return QStringLiteral("Unknown Error");
    const char *text = std::strerror(d->errorCode);
    if (!text || !*text)
        return QStringLiteral("Error Code %1").arg(d->errorCode);
    return QString::fromLocal8Bit(text);
}
