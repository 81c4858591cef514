#include "socketlinger.h"

#include "fsocket.h"
#include "fsocketnotifier.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace Wexel {

void SocketLinger::start(FSocket *socket, int timeoutMs)
{
    if (!socket)
        return;
    if (!socket->isValid() || !QAbstractEventDispatcher::instance(QThread::currentThread())) {
        socket->waitForDisconnected(timeoutMs);
        delete socket;
        return;
    }
    new SocketLinger(socket, timeoutMs);
}

SocketLinger::SocketLinger(FSocket *socket, int timeoutMs)
    : m_socket(socket)
{
    m_socket->setBlocking(false);
    m_notifier = new QSocketNotifier(qintptr(m_socket->descriptor()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketLinger::drain);
    QTimer::singleShot(timeoutMs, this, &SocketLinger::finish);
}

SocketLinger::~SocketLinger()
{
    fDiscardNotifier(m_notifier);
}

void SocketLinger::drain()
{
    char scratch[4096];
    const int n = m_socket->readBlock(scratch, sizeof scratch);
    // Would block: a spurious wake-up.
    if (n < 0 && m_socket->isValid() && m_socket->error() == FSocket::NoError)
        return;
    if (n <= 0 || !m_socket->isValid())
        finish();
}

void SocketLinger::finish()
{
    fDiscardNotifier(m_notifier);
    m_socket->close();
    deleteLater();
}

} // namespace Wexel
