#ifndef WEXEL_ATTACHWATCHERSOCKET_H
#define WEXEL_ATTACHWATCHERSOCKET_H

#include "attachenvironment.h"
#include "iconnectionhandler.h"
#include "tcpconnectionlistener.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Wexel {

class AttachWatcherSocketPrivate;
class TCPConnection;

// Waits for a test runner on the attach port, one at a time: sends the hello,
// takes the runner's environment, answers "ok" and hands the still open
// connection over. Listens on the loopback addresses unless
// WEXEL_ATTACHABLE_ADDRESS names another. On loopback only runners of root,
// of the process's own users and of the user it was elevated for
// (PKEXEC_UID, SUDO_UID) get in; any other is closed at once.
class AttachWatcherSocket : public QObject, public IConnectionHandler, public TCPConnectionListener
{
    Q_OBJECT
    Q_DISABLE_COPY(AttachWatcherSocket)

public:
    // Takes the connection, and its ownership, once "ok" has been written.
    using HandOverFunction = void (*)(TCPConnection *connection);
    using EnvironmentApplier = void (*)(const AttachEnvironment &environment);

    static constexpr int DenyTimeout = 10000;
    static constexpr unsigned long MaxAttachDataSize = 32768;

    // Null when listening failed; message says which happened. The watcher
    // is a child of the application object.
    static AttachWatcherSocket *create(quint16 port, HandOverFunction handOver, QString *message);
    static AttachWatcherSocket *create(quint16 port, HandOverFunction handOver,
                                       EnvironmentApplier applier, QString *message);
    ~AttachWatcherSocket() override;

    // The port listened on, the one the system chose when 0 was asked for.
    quint16 port() const;
    // How long a runner may wait for an earlier hook to go, and how long the
    // dialogue may take from the hello to the written "ok".
    int denyTimeout() const;
    void setDenyTimeout(int msecs);
    // An object that stands for the runner last handed over until its hook
    // exists (its handshake, say): while it lives, or the hook does, a new
    // runner waits as for a hook.
    void setPendingAttach(QObject *pending);

    void connectionEstablished(TCPConnection *connection) override;
    void dataAvailable(const std::vector<char> &data) override;
    void dataWritten() override;
    void connectionClosed() override;

public Q_SLOTS:
    void startAttachDialog();
    void denyClientConnection();

private:
    AttachWatcherSocket();
    // Connects the end of whatever still serves an earlier runner to the
    // dialogue's start; false when nothing does.
    bool waitForEarlierRunner();
    // Whether the socket at the other end belongs to a user who may attach;
    // a refusal is logged with the peer's user id and address.
    bool isPermittedRunner(TCPConnection *connection) const;
    void startDenyTimer();
    void stopDenyTimer();
    void deleteClientConnection();

    QScopedPointer<AttachWatcherSocketPrivate> d_ptr;
    Q_DECLARE_PRIVATE(AttachWatcherSocket)
};

} // namespace Wexel

#endif // WEXEL_ATTACHWATCHERSOCKET_H
