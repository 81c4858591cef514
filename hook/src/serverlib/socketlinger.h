#ifndef WEXEL_SOCKETLINGER_H
#define WEXEL_SOCKETLINGER_H

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <memory>

class FSocket;
class QSocketNotifier;

namespace Wexel {

// Ends a socket: what is still to be written goes out as the peer reads,
// then the sending side shuts down (the caller's part when nothing is left
// to write); what the peer still sends
// is read and dropped until it closes too, or until the time is up, then
// the socket closes and the object deletes itself. Nothing waits meanwhile,
// so a peer that keeps its end open holds no thread. Without an event loop
// on the calling thread it waits in place instead.
class SocketLinger : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(SocketLinger)

public:
    // Takes the socket over.
    static void start(FSocket *socket, int timeoutMs, const QByteArray &unwritten = QByteArray());
    ~SocketLinger() override;

private:
    SocketLinger(FSocket *socket, int timeoutMs, const QByteArray &unwritten);
    void drain();
    void write();
    void finish();

    std::unique_ptr<FSocket> m_socket;
    QSocketNotifier *m_notifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_unwritten;
    int m_written = 0;
};

} // namespace Wexel

#endif // WEXEL_SOCKETLINGER_H
