#include "peercredentials.h"

#include <QtCore/QByteArray>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace Tavlo {

namespace PeerCredentials {

bool peerUserId(qintptr descriptor, uint *uid)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || size != sizeof credentials) {
        return false;
    }
    *uid = uint(credentials.uid);
    return true;
}

QList<uint> permittedClients()
{
    QList<uint> users { 0u, uint(::getuid()), uint(::geteuid()) };
    for (const char *name : { "PKEXEC_UID", "SUDO_UID" }) {
        bool ok = false;
        const uint user = qEnvironmentVariable(name).toUInt(&ok);
        if (ok)
            users.append(user);
    }
    return users;
}

} // namespace PeerCredentials

} // namespace Tavlo
