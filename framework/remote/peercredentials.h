#ifndef TAVLO_PEERCREDENTIALS_H
#define TAVLO_PEERCREDENTIALS_H

#include <QtCore/QList>
#include <QtCore/QtGlobal>

namespace Tavlo {

// Who is at the other end of a local socket. The socket path is open to
// every user and the key travels on command lines, so both ends check the
// peer's user id as well.
namespace PeerCredentials {

// The user id of the process at the other end; false when it cannot be told.
bool peerUserId(qintptr descriptor, uint *uid);

// Whom the server serves: root, its own user, and the user who had it
// started through pkexec or sudo.
QList<uint> permittedClients();

} // namespace PeerCredentials

} // namespace Tavlo

#endif // TAVLO_PEERCREDENTIALS_H
