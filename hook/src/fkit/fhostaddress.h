#ifndef WEXEL_FHOSTADDRESS_H
#define WEXEL_FHOSTADDRESS_H

#include "functioncallresult.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <vector>

// The 16 bytes of an IPv6 address, in network byte order.
class FIPv6Address
{
public:
    FIPv6Address();
    explicit FIPv6Address(const quint8 (&bytes)[16]);

    bool operator==(const FIPv6Address &other) const;
    bool operator!=(const FIPv6Address &other) const { return !(*this == other); }
    // Whether the first length bytes equal those of other; length 0 always matches.
    bool hasPrefix(const FIPv6Address &other, int length) const;

    static const FIPv6Address &mappedPrefix();
    static const FIPv6Address &anyAddress();
    static const FIPv6Address &loopbackAddress();

    quint8 c[16];
};

// An IPv4 or IPv6 address. Default: IPv4 0.0.0.0.
class FHostAddress
{
public:
    enum Protocol { IPv4 = 0, IPv6 = 1 };

    FHostAddress();
    // A host-order number: the first number of the dotted form is the top byte.
    explicit FHostAddress(quint32 ipv4);
    explicit FHostAddress(const FIPv6Address &ipv6);

    int protocol() const { return m_protocol; }
    quint32 toIPv4Address() const { return m_ipv4; }
    FIPv6Address toIPv6Address() const { return m_ipv6; }

    bool isAny() const;
    bool isLoopback() const;
    bool isMapped() const;
    // The IPv4 address in the last four bytes; the prefix is not checked.
    FHostAddress toMapped() const;

    bool operator==(const FHostAddress &other) const;
    bool operator!=(const FHostAddress &other) const { return !(*this == other); }

    QString toString() const;
    QString toStringWithPort(quint16 port) const;

    // Numeric addresses only; names are never resolved here.
    static Wexel::FunctionCallResult<FHostAddress> fromString(const QString &text);
    // Every usable address of a host name, in the resolver's order.
    static Wexel::FunctionCallResult<std::vector<FHostAddress>> lookupHost(const QString &host);

    static FHostAddress ipv4AnyAddress();
    static FHostAddress ipv6AnyAddress();
    static FHostAddress ipv4LoopbackAddress();
    static FHostAddress ipv6LoopbackAddress();
    // :: when IPv6 is in use, else 0.0.0.0.
    static FHostAddress defaultAnyAddress();

private:
    int m_protocol = IPv4;
    quint32 m_ipv4 = 0;
    FIPv6Address m_ipv6;
};

// Whether the hook uses IPv6: true unless WEXEL_IPV6 is exactly "0". Read on
// first use and fixed for the life of the process.
bool wexelUseIPv6();

#endif // WEXEL_FHOSTADDRESS_H
