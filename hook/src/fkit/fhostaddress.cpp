#include "fhostaddress.h"

#include "fhostresolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

FIPv6Address::FIPv6Address()
{
    std::memset(c, 0, sizeof c);
}

FIPv6Address::FIPv6Address(const quint8 (&bytes)[16])
{
    std::memcpy(c, bytes, sizeof c);
}

bool FIPv6Address::operator==(const FIPv6Address &other) const
{
    return std::memcmp(c, other.c, sizeof c) == 0;
}

bool FIPv6Address::hasPrefix(const FIPv6Address &other, int length) const
{
    if (length <= 0)
        return true;
    return std::memcmp(c, other.c, size_t(qMin(length, 16))) == 0;
}

const FIPv6Address &FIPv6Address::mappedPrefix()
{
    static const FIPv6Address prefix({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0 });
    return prefix;
}

const FIPv6Address &FIPv6Address::anyAddress()
{
    static const FIPv6Address any;
    return any;
}

const FIPv6Address &FIPv6Address::loopbackAddress()
{
    static const FIPv6Address loopback({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 });
    return loopback;
}

FHostAddress::FHostAddress() = default;

FHostAddress::FHostAddress(quint32 ipv4)
    : m_protocol(IPv4), m_ipv4(ipv4)
{
}

FHostAddress::FHostAddress(const FIPv6Address &ipv6)
    : m_protocol(IPv6), m_ipv6(ipv6)
{
}

bool FHostAddress::isAny() const
{
    return m_protocol == IPv4 ? m_ipv4 == 0 : m_ipv6 == FIPv6Address::anyAddress();
}

bool FHostAddress::isLoopback() const
{
    if (m_protocol == IPv4)
        return (m_ipv4 >> 24) == 127;
    if (isMapped())
        return toMapped().isLoopback();
    return m_ipv6 == FIPv6Address::loopbackAddress();
}

bool FHostAddress::isMapped() const
{
    return m_protocol == IPv6 && m_ipv6.hasPrefix(FIPv6Address::mappedPrefix(), 12);
}

FHostAddress FHostAddress::toMapped() const
{
    const quint8 *b = m_ipv6.c + 12;
    return FHostAddress(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]));
}

bool FHostAddress::operator==(const FHostAddress &other) const
{
    if (m_protocol != other.m_protocol)
        return false;
    return m_protocol == IPv4 ? m_ipv4 == other.m_ipv4 : m_ipv6 == other.m_ipv6;
}

QString FHostAddress::toString() const
{
    if (m_protocol == IPv4) {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(m_ipv4 >> 24).arg((m_ipv4 >> 16) & 0xff).arg((m_ipv4 >> 8) & 0xff).arg(m_ipv4 & 0xff);
    }
    char text[46];
    if (!::inet_ntop(AF_INET6, m_ipv6.c, text, sizeof text))
        return QString();
    return QString::fromLatin1(text);
}

QString FHostAddress::toStringWithPort(quint16 port) const
{
    if (m_protocol == IPv6)
        return QStringLiteral("[%1]:%2").arg(toString()).arg(port);
    return QStringLiteral("%1:%2").arg(toString()).arg(port);
}

Wexel::FunctionCallResult<FHostAddress> FHostAddress::fromString(const QString &text)
{
    using Result = Wexel::FunctionCallResult<FHostAddress>;
    const QByteArray utf8 = text.toUtf8();
    if (text.contains(QLatin1Char(':'))) {
        FIPv6Address ipv6;
        if (::inet_pton(AF_INET6, utf8.constData(), ipv6.c) == 1)
            return Result::success(FHostAddress(ipv6));
    } else if (text.contains(QLatin1Char('.'))) {
        in_addr ipv4;
        if (::inet_pton(AF_INET, utf8.constData(), &ipv4) == 1)
            return Result::success(FHostAddress(quint32(ntohl(ipv4.s_addr))));
    }
    return Result::error(QStringLiteral("Could not parse host address"));
}

Wexel::FunctionCallResult<std::vector<FHostAddress>> FHostAddress::lookupHost(const QString &host)
{
    using Result = Wexel::FunctionCallResult<std::vector<FHostAddress>>;
    const bool ipv6 = wexelUseIPv6();
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = ipv6 ? AF_UNSPEC : AF_INET;
    hints.ai_socktype = SOCK_STREAM;

    FHostResolver *resolver = FHostResolver::current();
    addrinfo *list = nullptr;
    const int rc = resolver->getAddressInfo(host.toLocal8Bit().constData(), &hints, &list);
    if (rc != 0) {
        return Result::error(QStringLiteral("Could not resolve \"%1\": %2")
                                 .arg(host, QString::fromLocal8Bit(::gai_strerror(rc))));
    }
    std::vector<FHostAddress> addresses;
    for (const addrinfo *entry = list; entry; entry = entry->ai_next) {
        if (!entry->ai_addr)
            continue;
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(entry->ai_addr);
            addresses.push_back(FHostAddress(quint32(ntohl(in->sin_addr.s_addr))));
        } else if (ipv6 && entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6)) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(entry->ai_addr);
            FIPv6Address bytes;
            std::memcpy(bytes.c, &in6->sin6_addr, 16);
            addresses.push_back(FHostAddress(bytes));
        }
    }
    if (list)
        resolver->freeAddressInfo(list);
    if (addresses.empty())
        return Result::error(QStringLiteral("Could not resolve \"%1\": No address found").arg(host));
    return Result::success(std::move(addresses));
}

FHostAddress FHostAddress::ipv4AnyAddress()
{
    return FHostAddress(quint32(0));
}

FHostAddress FHostAddress::ipv6AnyAddress()
{
    return FHostAddress(FIPv6Address::anyAddress());
}

FHostAddress FHostAddress::ipv4LoopbackAddress()
{
    return FHostAddress(quint32(0x7f000001));
}

FHostAddress FHostAddress::ipv6LoopbackAddress()
{
    return FHostAddress(FIPv6Address::loopbackAddress());
}

FHostAddress FHostAddress::defaultAnyAddress()
{
    return wexelUseIPv6() ? ipv6AnyAddress() : ipv4AnyAddress();
}

bool wexelUseIPv6()
{
    static const bool use = [] {
        const char *value = std::getenv("WEXEL_IPV6");
        return !(value && std::strcmp(value, "0") == 0);
    }();
    return use;
}
