#include "keepaliveobject.h"

#include "remoteclient.h"
#include "remoteserver.h"

#include <QtCore/QTimer>
#include <QtNetwork/QLocalSocket>

namespace Tavlo {

int KeepAliveObject::interval()
{
    return qMin(IntervalMs, RemoteServer::configuredWatchdogInterval() / 6);
}

void KeepAliveObject::start()
{
    delete m_timer;
    delete m_socket;

    m_timer = new QTimer(this);
    m_socket = new QLocalSocket(this);
    connect(m_timer, &QTimer::timeout, this, [this]() {
        if (m_socket->state() == QLocalSocket::UnconnectedState)
            m_socket->connectToServer(RemoteClient::instance().socketName(), QIODevice::ReadWrite);
    });
    // Only the new connection counts; nothing is ever written.
    connect(m_socket, &QLocalSocket::connected, m_socket, &QLocalSocket::close);
    m_timer->start(interval());
}

} // namespace Tavlo
