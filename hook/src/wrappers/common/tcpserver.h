#ifndef WEXEL_TCPSERVER_H
#define WEXEL_TCPSERVER_H

#include "fhostaddress.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>

namespace Wexel {

class IConnectionHandler;
class LogInterface;
class TCPServerPrivate;

// Listens on one address and port without blocking and hands every accepted
// connection to its handler.
class TCPServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TCPServer)

public:
    // The log is not owned.
    explicit TCPServer(LogInterface *log);
    ~TCPServer() override;

    // Not owned; null closes every new connection at once.
    void setConnectionHandler(IConnectionHandler *handler);
    // A second listen replaces the earlier socket.
    bool listen(const FHostAddress &address, quint16 port);
    bool isListening() const;
    // The port actually bound, also when 0 was asked for; 0 without socket.
    quint16 port() const;
    // The system's error number behind the last failed listen, 0 after success.
    int listenErrorCode() const;

private Q_SLOTS:
    void incomingConnection(int descriptor);

private:
    QScopedPointer<TCPServerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(TCPServer)
};

} // namespace Wexel

#endif // WEXEL_TCPSERVER_H
