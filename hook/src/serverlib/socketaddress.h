#ifndef WEXEL_SOCKETADDRESS_H
#define WEXEL_SOCKETADDRESS_H

#include <QtCore/QString>

namespace Wexel {

// Where a runner listens: a host name or numeric address, and a port.
struct SocketAddress
{
    QString host;
    quint16 port = 0;
};

} // namespace Wexel

#endif // WEXEL_SOCKETADDRESS_H
