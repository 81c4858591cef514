#ifndef WEXEL_TCPCONNECTION_H
#define WEXEL_TCPCONNECTION_H

#include "fhostaddress.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>

#include <string>

class FSocket;

namespace Wexel {

class TCPConnectionListener;
class TCPConnectionPrivate;

// One accepted connection, driven by socket notifiers: reads what arrives in
// pieces of at most 4096 bytes for its listener and writes queued bytes as
// the socket takes them. It can give its socket away.
class TCPConnection : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TCPConnection)

public:
    static constexpr size_t ReadChunkSize = 4096;

    // Takes the socket over.
    explicit TCPConnection(FSocket *socket, QObject *parent = nullptr);
    ~TCPConnection() override;

    // Bytes that came while there was no listener go to the new one at once, in one piece.
    void setListener(TCPConnectionListener *listener);
    // 0: no cap below the chunk size.
    void setMaximumReadSize(size_t size);

    // False when the peer turned out to be gone.
    bool queue(const char *data, size_t count);
    bool queue(const std::string &text);
    size_t queueSize() const;

    void shutdown();
    void close();
    // The caller owns the socket, open and unchanged; queued and unread bytes stay behind.
    FSocket *detachSocket();

    bool isOpen() const;
    FHostAddress localHost() const;
    quint16 localPort() const;
    FHostAddress peerHost() const;
    quint16 peerPort() const;

private Q_SLOTS:
    void readDeviceData();
    void writeDeviceData();

private:
    bool handleSocketCloseDuringWrite(int written);

    QScopedPointer<TCPConnectionPrivate> d_ptr;
    Q_DECLARE_PRIVATE(TCPConnection)
};

} // namespace Wexel

#endif // WEXEL_TCPCONNECTION_H
