#include "tcpserver.h"

#include "fsocket.h"
#include "fsocketnotifier.h"
#include "iconnectionhandler.h"
#include "loginterface.h"
#include "tcpconnection.h"

#include <memory>

namespace Wexel {

class TCPServerPrivate
{
public:
    std::unique_ptr<FSocket> socket;
    IConnectionHandler *handler = nullptr;
    LogInterface *log = nullptr;
    QSocketNotifier *notifier = nullptr;
    int listenErrorCode = 0;
};

TCPServer::TCPServer(LogInterface *log)
    : d_ptr(new TCPServerPrivate)
{
    d_func()->log = log;
}

TCPServer::~TCPServer()
{
    fDiscardNotifier(d_func()->notifier);
}

void TCPServer::setConnectionHandler(IConnectionHandler *handler)
{
    d_func()->handler = handler;
}

bool TCPServer::listen(const FHostAddress &address, quint16 port)
{
    Q_D(TCPServer);
    fDiscardNotifier(d->notifier);
    d->socket = std::make_unique<FSocket>();
    d->socket->setBlocking(false);
    const char *failure = nullptr;
    if (!d->socket->bind(address, port))
        failure = "Error binding to host/port: %s. %s\n";
    else if (!d->socket->listen(1))
        failure = "Error listening on host/port: %s. %s\n";
    if (failure) {
        d->listenErrorCode = d->socket->errorCode();
        if (d->log) {
            d->log->log(1, failure, address.toStringWithPort(port).toUtf8().constData(),
                        d->socket->errorString().toUtf8().constData());
        }
        d->socket.reset();
        return false;
    }
    d->listenErrorCode = 0;
    d->notifier = new QSocketNotifier(qintptr(d->socket->descriptor()), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this,
            [this](QSocketDescriptor socket) { incomingConnection(int(socket)); });
    d->notifier->setEnabled(true);
    return true;
}

bool TCPServer::isListening() const
{
    Q_D(const TCPServer);
    return d->socket && d->socket->isValid();
}

quint16 TCPServer::port() const
{
    Q_D(const TCPServer);
    return d->socket ? d->socket->localPort() : 0;
}

int TCPServer::listenErrorCode() const
{
    return d_func()->listenErrorCode;
}

// One connection per activation; a backlog drains through repeated ones.
void TCPServer::incomingConnection(int descriptor)
{
    Q_D(TCPServer);
    if (!d->socket || descriptor != d->socket->descriptor())
        return;
    const int accepted = d->socket->accept();
    if (accepted < 0) {
        if (d->log)
            d->log->log(1, "Could not accept incoming connection\n");
        return;
    }
    auto *socket = new FSocket(accepted);
    socket->setBlocking(false);
    socket->setTcpNoDelay(true);
    if (!d->handler) {
        delete socket;
        return;
    }
    d->handler->connectionEstablished(new TCPConnection(socket));
}

} // namespace Wexel
