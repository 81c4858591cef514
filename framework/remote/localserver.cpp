#include "localserver.h"

#include "globals.h"
#include "peercredentials.h"
#include "remoteserverconnection.h"

#include <unistd.h>

namespace Tavlo {

LocalServer::LocalServer(const QString &authorizationKey)
    : m_authorizationKey(authorizationKey)
    , m_permittedClients(PeerCredentials::permittedClients())
{
}

LocalServer::~LocalServer()
{
    // The server object is going away already; nobody is to be told.
    blockSignals(true);
    shutdown();
}

void LocalServer::incomingConnection(quintptr socketDescriptor)
{
    const int descriptor = int(socketDescriptor);
    if (m_shutdown) {
        ::close(descriptor);
        return;
    }
    // The key alone would let any user who read it from a command line in
    // /proc in; a peer of another user is closed before a byte is read.
    uint peer = 0;
    if (!PeerCredentials::peerUserId(descriptor, &peer) || !m_permittedClients.contains(peer)) {
        qCDebug(lcServer) << "Connection refused for user id" << peer;
        ::close(descriptor);
        return;
    }

    auto *connection = new RemoteServerConnection(qintptr(socketDescriptor), m_authorizationKey,
                                                  this);
    connect(connection, &QThread::finished, connection, &QObject::deleteLater);
    connect(connection, &RemoteServerConnection::shutdownRequested, this, &LocalServer::shutdown);
    connection->startServing();
    emit newIncomingConnection();
}

void LocalServer::shutdown()
{
    m_shutdown = true;
    const QList<QThread *> threads = findChildren<QThread *>();
    for (QThread *thread : threads) {
        thread->quit();
        thread->wait();
    }
    emit shutdownRequested();
}

} // namespace Tavlo
