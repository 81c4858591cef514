#include "fsocketowner.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using Wexel::FunctionCallResult;

namespace {

using OwnerResult = FunctionCallResult<uint>;

// What a source tells: an owner, a socket without one, or nothing (it
// cannot be asked, or knows no such socket).
struct Answer
{
    OwnerResult result;
    bool conclusive = true;
};

Answer inconclusive(const QString &why)
{
    return { OwnerResult::error(why), false };
}

constexpr int ReplyTimeoutMs = 1000;
// The tables' state numbers, as the kernel prints them.
constexpr int ListenState = 0x0A;

// Mapped IPv6 addresses as the IPv4 ones they carry, so both forms compare equal.
FHostAddress plain(const FHostAddress &address)
{
    return address.isMapped() ? address.toMapped() : address;
}

// The 16 bytes inet_diag carries: an IPv4 address in the first four.
void putAddress(const FHostAddress &address, __be32 *words)
{
    std::memset(words, 0, 16);
    if (address.protocol() == FHostAddress::IPv4) {
        words[0] = htonl(address.toIPv4Address());
        return;
    }
    std::memcpy(words, address.toIPv6Address().c, 16);
}

FHostAddress takeAddress(int family, const void *bytes)
{
    const auto *b = static_cast<const quint8 *>(bytes);
    if (family == AF_INET)
        return FHostAddress(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]));
    FIPv6Address ipv6;
    std::memcpy(ipv6.c, b, 16);
    return FHostAddress(ipv6);
}

// The socket asked for: its own end and its other end, IPv4 addresses in
// their plain form.
struct Ends
{
    FHostAddress address;
    quint16 port = 0;
    FHostAddress peerAddress;
    quint16 peerPort = 0;

    bool is(const FHostAddress &own, quint16 ownPort, const FHostAddress &other, quint16 otherPort) const
    {
        return ownPort == port && otherPort == peerPort && plain(own) == address && plain(other) == peerAddress;
    }
    QString text() const
    {
        return address.toStringWithPort(port) + QStringLiteral(" to ") + peerAddress.toStringWithPort(peerPort);
    }
};

OwnerResult ownerless(const Ends &ends)
{
    return OwnerResult::error(QStringLiteral("no process holds the socket %1").arg(ends.text()));
}

QString systemFailure(const char *what, int code)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
}

// A descriptor that closes itself.
struct Descriptor
{
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() { if (fd >= 0) ::close(fd); }
    Q_DISABLE_COPY(Descriptor)
    int fd;
};

// One exact lookup by the four-tuple, not a dump of every socket.
Answer askSocketDiagnostics(const Ends &ends)
{
    const bool ipv4 = ends.address.protocol() == FHostAddress::IPv4;
    if (ipv4 != (ends.peerAddress.protocol() == FHostAddress::IPv4))
        return inconclusive(QStringLiteral("the two ends are of different families"));

    Descriptor diag(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (diag.fd < 0)
        return inconclusive(systemFailure("no socket diagnostics", errno));

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message {};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = ipv4 ? AF_INET : AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(ends.port);
    message.request.id.idiag_dport = htons(ends.peerPort);
    putAddress(ends.address, message.request.id.idiag_src);
    putAddress(ends.peerAddress, message.request.id.idiag_dst);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag.fd, &message, sizeof message, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel)
        != ssize_t(sizeof message)) {
        return inconclusive(systemFailure("socket diagnostics refused the question", errno));
    }
    pollfd entry { diag.fd, POLLIN, 0 };
    alignas(nlmsghdr) char buffer[8192];
    const ssize_t received = ::poll(&entry, 1, ReplyTimeoutMs) > 0
        ? ::recv(diag.fd, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
    if (received <= 0)
        return inconclusive(QStringLiteral("socket diagnostics gave no answer"));

    auto length = unsigned(received);
    for (auto *header = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(header, length);
         header = NLMSG_NEXT(header, length)) {
        if (header->nlmsg_type == NLMSG_ERROR) {
            const auto *failure = static_cast<const nlmsgerr *>(NLMSG_DATA(header));
            const bool whole = header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr));
            return inconclusive(systemFailure("socket diagnostics", whole ? -failure->error : EIO));
        }
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            continue;
        const auto *socket = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
        const int family = socket->idiag_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        // The lookup may also give a listener, or a socket only waiting out
        // its time (uid 0, no inode): neither is the connection asked for.
        if (!ends.is(takeAddress(family, socket->id.idiag_src), ntohs(socket->id.idiag_sport),
                     takeAddress(family, socket->id.idiag_dst), ntohs(socket->id.idiag_dport))
            || socket->idiag_state == TCP_LISTEN) {
            continue;
        }
        if (socket->idiag_inode == 0)
            return { ownerless(ends) };
        return { OwnerResult::success(uint(socket->idiag_uid)) };
    }
    return inconclusive(QStringLiteral("socket diagnostics know no socket %1").arg(ends.text()));
}

// "0100007F:1F90": the address as 32-bit words in host order, the port in hex.
bool readEndpoint(const QByteArray &field, FHostAddress *address, quint16 *port)
{
    const int colon = int(field.indexOf(':'));
    const QByteArray hex = field.left(colon);
    if (colon < 0 || (hex.size() != 8 && hex.size() != 32))
        return false;
    quint8 bytes[16];
    for (int w = 0; w < int(hex.size()) / 8; ++w) {
        bool ok = false;
        const quint32 word = hex.mid(w * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(bytes + 4 * w, &word, 4);
    }
    bool ok = false;
    *port = field.mid(colon + 1).toUShort(&ok, 16);
    *address = takeAddress(hex.size() == 8 ? AF_INET : AF_INET6, bytes);
    return ok;
}

OwnerResult readSocketTables(const Ends &ends)
{
    bool readable = false;
    for (const char *path : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile table(QString::fromLatin1(path));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        readable = true;
        // Whole, so that a socket is not missed between two reads.
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // sl local remote st queues timer retransmits uid timeout inode
            const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
            if (fields.size() < 10)
                continue;
            FHostAddress own, other;
            quint16 ownPort = 0, otherPort = 0;
            if (!readEndpoint(fields.at(1), &own, &ownPort) || !readEndpoint(fields.at(2), &other, &otherPort)
                || !ends.is(own, ownPort, other, otherPort) || fields.at(3).toInt(nullptr, 16) == ListenState) {
                continue;
            }
            bool uidOk = false;
            const uint uid = fields.at(7).toUInt(&uidOk);
            if (!uidOk)
                continue;
            if (fields.at(9).toULongLong() == 0)
                return ownerless(ends);
            return OwnerResult::success(uid);
        }
    }
    if (!readable)
        return OwnerResult::error(QStringLiteral("the socket tables in /proc/net cannot be read"));
    return OwnerResult::error(QStringLiteral("the socket tables hold no socket %1").arg(ends.text()));
}

} // namespace

FunctionCallResult<uint> FSocketOwner::userOf(const FHostAddress &address, quint16 port,
                                              const FHostAddress &peerAddress, quint16 peerPort, Source source)
{
    const Ends ends { plain(address), port, plain(peerAddress), peerPort };
    if (source == SocketTables)
        return readSocketTables(ends);
    const Answer asked = askSocketDiagnostics(ends);
    if (source == SocketDiagnostics || asked.conclusive)
        return asked.result;
    // Without the diagnostics module the kernel answers as for an unknown socket.
    const OwnerResult read = readSocketTables(ends);
    if (read.isError())
        return OwnerResult::error(asked.result.errorMessage() + QStringLiteral("; ") + read.errorMessage());
    return read;
}
