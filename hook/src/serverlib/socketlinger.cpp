#include "socketlinger.h"

#include "fsocket.h"
#include "fsocketnotifier.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace Wexel {

void SocketLinger::start(FSocket *socket, int timeoutMs, const QByteArray &unwritten)
{
    if (!socket)
        return;
    if (!socket->isValid() || !QAbstractEventDispatcher::instance(QThread::currentThread())) {
        if (socket->isValid() && !unwritten.isEmpty()) {
            socket->writeBlock(unwritten.constData(), unwritten.size());
            socket->shutdown();
        }
        socket->waitForDisconnected(timeoutMs);
        delete socket;
        return;
    }
    new SocketLinger(socket, timeoutMs, unwritten);
}

SocketLinger::SocketLinger(FSocket *socket, int timeoutMs, const QByteArray &unwritten)
    : m_socket(socket), m_unwritten(unwritten)
{
    m_socket->setBlocking(false);
    m_notifier = new QSocketNotifier(qintptr(m_socket->descriptor()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketLinger::drain);
    if (!m_unwritten.isEmpty()) {
        m_writeNotifier = new QSocketNotifier(qintptr(m_socket->descriptor()), QSocketNotifier::Write, this);
        connect(m_writeNotifier, &QSocketNotifier::activated, this, &SocketLinger::write);
    }
    QTimer::singleShot(timeoutMs, this, &SocketLinger::finish);
}

SocketLinger::~SocketLinger()
{
    fDiscardNotifier(m_notifier);
    fDiscardNotifier(m_writeNotifier);
}

void SocketLinger::write()
{
    while (m_written < m_unwritten.size()) {
        const int n = m_socket->writeBlock(m_unwritten.constData() + m_written, m_unwritten.size() - m_written);
        if (n > 0) {
            m_written += n;
            continue;
        }
        if (!m_socket->isValid() || m_socket->error() != FSocket::NoError) {
            finish();
            return;
        }
        return; // would block
    }
    fDiscardNotifier(m_writeNotifier);
    m_unwritten.clear();
    m_socket->shutdown();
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
    fDiscardNotifier(m_writeNotifier);
    m_socket->close();
    deleteLater();
}

} // namespace Wexel
