#ifndef TAVLO_TESTS_LOOPBACKPEER_H
#define TAVLO_TESTS_LOOPBACKPEER_H

// Plain POSIX peers on the loopback addresses, for tests of socket code that
// must not test itself with itself.

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace LoopbackPeer {

// A descriptor that closes itself.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept { reset(other.release()); return *this; }
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    int release() { const int fd = m_fd; m_fd = -1; return fd; }
    void reset(int fd = -1) { if (m_fd >= 0) ::close(m_fd); m_fd = fd; }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

inline socklen_t address(int family, quint16 port, sockaddr_storage *storage)
{
    std::memset(storage, 0, sizeof *storage);
    if (family == AF_INET6) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        in6->sin6_addr = in6addr_loopback;
        return sizeof *in6;
    }
    auto *in = reinterpret_cast<sockaddr_in *>(storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sizeof *in;
}

inline quint16 localPort(int fd)
{
    sockaddr_storage storage;
    socklen_t length = sizeof storage;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return 0;
    if (storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&storage)->sin_port);
}

// Bound to the loopback address of the family, on port (0: any), listening
// when asked. *boundPort gets the port.
inline Fd bound(int family, quint16 port, bool listening, quint16 *boundPort = nullptr)
{
    Fd fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_storage storage;
    const socklen_t length = address(family, port, &storage);
    if (::bind(fd.get(), reinterpret_cast<sockaddr *>(&storage), length) != 0
        || (listening && ::listen(fd.get(), 8) != 0))
        return Fd();
    if (boundPort)
        *boundPort = localPort(fd.get());
    return fd;
}

// A socket belongs to the file-system user id of whoever makes it: root
// makes one of another user by taking that id for the one call.
inline Fd ownedSocket(int family, uid_t owner)
{
    const uid_t own = ::geteuid();
    if (owner != own)
        ::setfsuid(owner);
    Fd fd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (owner != own)
        ::setfsuid(own);
    return fd;
}

// A blocking client connected to the loopback address of the family, by
// default with a socket of the caller's own.
inline Fd connected(int family, quint16 port, uid_t owner = ::geteuid())
{
    Fd fd = ownedSocket(family, owner);
    sockaddr_storage storage;
    const socklen_t length = address(family, port, &storage);
    if (::connect(fd.get(), reinterpret_cast<sockaddr *>(&storage), length) != 0)
        return Fd();
    return fd;
}

inline Fd accepted(int listener)
{
    return Fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

inline bool sendAll(int fd, const QByteArray &data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Closes with a reset instead of an orderly end.
inline void reset(Fd &fd)
{
    const linger hard { 1, 0 };
    ::setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    fd.reset();
}

inline void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

inline bool waitReadable(int fd, int msecs)
{
    pollfd entry { fd, POLLIN, 0 };
    return ::poll(&entry, 1, msecs) > 0;
}

// Waits until count bytes are pending on fd.
inline bool waitPending(int fd, int count, int msecs = 5000)
{
    QDeadlineTimer deadline(msecs);
    int pending = 0;
    while (!deadline.hasExpired()) {
        if (::ioctl(fd, FIONREAD, &pending) == 0 && pending >= count)
            return true;
        waitReadable(fd, 5);
    }
    return false;
}

// Reads what a non-blocking descriptor holds; *closed tells whether the peer
// has ended the stream.
inline QByteArray readAvailable(int fd, bool *closed = nullptr)
{
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            data.append(buffer, int(n));
            continue;
        }
        if (closed)
            *closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return data;
    }
}

// The local addresses of the sockets listening on port, as /proc/net shows
// them: "127.0.0.1", "0.0.0.0", "::1", "::".
inline QStringList listeningAddresses(quint16 port)
{
    QStringList found;
    for (const bool six : { false, true }) {
        QFile table(six ? QStringLiteral("/proc/net/tcp6") : QStringLiteral("/proc/net/tcp"));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        table.readLine();
        while (!table.atEnd()) {
            const QList<QByteArray> fields = table.readLine().simplified().split(' ');
            if (fields.size() < 4 || fields.at(3) != "0A")
                continue;
            const QList<QByteArray> local = fields.at(1).split(':');
            if (local.size() != 2 || local.at(1).toUShort(nullptr, 16) != port)
                continue;
            // The kernel prints the address as 32-bit words in host order.
            const QByteArray hex = local.at(0);
            quint8 bytes[16];
            const int words = int(hex.size()) / 8;
            for (int w = 0; w < words; ++w) {
                const quint32 word = hex.mid(w * 8, 8).toUInt(nullptr, 16);
                std::memcpy(bytes + 4 * w, &word, 4);
            }
            char text[INET6_ADDRSTRLEN];
            ::inet_ntop(six ? AF_INET6 : AF_INET, bytes, text, sizeof text);
            found << QString::fromLatin1(text);
        }
    }
    found.sort();
    return found;
}

} // namespace LoopbackPeer

#endif // TAVLO_TESTS_LOOPBACKPEER_H
