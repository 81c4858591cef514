#ifndef WEXEL_FSOCKETOWNER_H
#define WEXEL_FSOCKETOWNER_H

#include "fhostaddress.h"
#include "functioncallresult.h"

#include <QtCore/QtGlobal>

// Which user owns a TCP socket of this host, found by its two ends: the
// kernel's socket diagnostics (NETLINK_SOCK_DIAG) answer for the four-tuple,
// and where they cannot be asked or find nothing, the socket tables
// /proc/net/tcp and /proc/net/tcp6 do. Only a connected socket that a
// process still holds counts: one its owner has closed, or one that waits
// out its time, tells no owner.
class FSocketOwner
{
public:
    enum Source { AnySource, SocketDiagnostics, SocketTables };

    // The user id owning the socket whose own end is address:port and whose
    // other end is peerAddress:peerPort; an error saying why when there is
    // no such socket or it cannot be told. IPv4 addresses and their mapped
    // IPv6 forms are one.
    static Wexel::FunctionCallResult<uint> userOf(const FHostAddress &address, quint16 port,
                                                  const FHostAddress &peerAddress, quint16 peerPort,
                                                  Source source = AnySource);
};

#endif // WEXEL_FSOCKETOWNER_H
