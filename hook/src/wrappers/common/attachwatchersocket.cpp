#include "attachwatchersocket.h"

#include "activateapplication.h"
#include "fhostaddress.h"
#include "fsocketowner.h"
#include "hook.h"
#include "nulllog.h"
#include "tcpconnection.h"
#include "tcpserver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QtDebug>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace Wexel {

namespace {

const char Hello[] = "wexelattachwatcher";
const char Terminator[] = "\n\n";

// Where the watcher listens: 127.0.0.1 and, with IPv6, ::1, unless
// WEXEL_ATTACHABLE_ADDRESS names the one numeric address to use instead.
// Read on first use and fixed for the life of the process.
const FunctionCallResult<std::vector<FHostAddress>> &attachableAddresses()
{
    static const FunctionCallResult<std::vector<FHostAddress>> addresses = [] {
        using Result = FunctionCallResult<std::vector<FHostAddress>>;
        const char *setting = std::getenv("WEXEL_ATTACHABLE_ADDRESS");
        if (setting && *setting) {
            const auto address = FHostAddress::fromString(QString::fromLocal8Bit(setting));
            if (address.isError())
                return Result::error(address.errorMessage());
            return Result::success({ address.value() });
        }
        std::vector<FHostAddress> loopback { FHostAddress::ipv4LoopbackAddress() };
        if (wexelUseIPv6())
            loopback.push_back(FHostAddress::ipv6LoopbackAddress());
        return Result::success(std::move(loopback));
    }();
    return addresses;
}

// Who may attach: root, the process's real and effective users, and the
// user it was started for through pkexec or sudo, as the elevated server
// serves them.
std::vector<uint> permittedRunnerUsers()
{
    std::vector<uint> users { 0u, uint(::getuid()), uint(::geteuid()) };
    for (const char *name : { "PKEXEC_UID", "SUDO_UID" }) {
        bool ok = false;
        const uint user = qEnvironmentVariable(name).toUInt(&ok);
        if (ok)
            users.push_back(user);
    }
    return users;
}

// Said on standard error, whatever the application does with its log: the
// port is open to the network.
void warnOfOpenAddress(const FHostAddress &address)
{
    std::fprintf(stderr,
                 "%s: WEXEL_ATTACHABLE_ADDRESS is %s, no loopback address: any host that reaches it can "
                 "attach and run code in this process as its user (user id %u). Use it on test machines "
                 "only.\n",
                 LogPrefix, qPrintable(address.toString()), uint(::geteuid()));
    std::fflush(stderr);
}

bool endsWithTerminator(const std::string &text)
{
    return text.size() >= 2 && text.compare(text.size() - 2, 2, Terminator) == 0;
}

} // namespace

class AttachWatcherSocketPrivate
{
public:
    AttachWatcherSocket::HandOverFunction handOver = nullptr;
    AttachWatcherSocket::EnvironmentApplier applier = nullptr;
    std::vector<std::unique_ptr<TCPServer>> servers;
    TCPConnection *client = nullptr;
    bool inDialogue = false; // the hello has gone out to the client
    bool replyQueued = false;
    QTimer *denyTimer = nullptr;
    int denyTimeout = AttachWatcherSocket::DenyTimeout;
    QPointer<QObject> pendingAttach;
    std::string received;
    // On loopback every peer is a local socket whose owner the kernel knows.
    bool checkPeers = true;
    std::vector<uint> permittedUsers;
};

AttachWatcherSocket::AttachWatcherSocket()
    : QObject(QCoreApplication::instance()), d_ptr(new AttachWatcherSocketPrivate)
{
}

AttachWatcherSocket *AttachWatcherSocket::create(quint16 port, HandOverFunction handOver, QString *message)
{
    return create(port, handOver, &applyAttachEnvironment, message);
}

AttachWatcherSocket *AttachWatcherSocket::create(quint16 port, HandOverFunction handOver,
                                                 EnvironmentApplier applier, QString *message)
{
    std::unique_ptr<AttachWatcherSocket> watcher(new AttachWatcherSocket);
    AttachWatcherSocketPrivate *d = watcher->d_func();
    d->handOver = handOver;
    d->applier = applier;
    d->permittedUsers = permittedRunnerUsers();

    const auto &addresses = attachableAddresses();
    bool listening = !addresses.isError();
    if (!listening) {
        qWarning("%s: WEXEL_ATTACHABLE_ADDRESS is no numeric address (%s)", LogPrefix,
                 qPrintable(addresses.errorMessage()));
    } else {
        d->checkPeers = std::all_of(addresses.value().begin(), addresses.value().end(),
                                    [](const FHostAddress &address) { return address.isLoopback(); });
    }
    quint16 actualPort = port;
    for (size_t i = 0; listening && i < addresses.value().size(); ++i) {
        const FHostAddress &address = addresses.value()[i];
        auto server = std::make_unique<TCPServer>(NullLog::self());
        server->setConnectionHandler(watcher.get());
        // One client slot, one port: the second address takes the first one's port.
        if (!server->listen(address, actualPort)) {
            const int code = server->listenErrorCode();
            const bool noIPv6 = i > 0 && address == FHostAddress::ipv6LoopbackAddress()
                && (code == EAFNOSUPPORT || code == EADDRNOTAVAIL);
            if (noIPv6) {
                qWarning("%s: No IPv6 loopback here, listening on 127.0.0.1 only", LogPrefix);
                continue;
            }
            listening = false;
            break;
        }
        actualPort = server->port();
        d->servers.push_back(std::move(server));
    }
    if (!listening) {
        if (message) {
            *message = QStringLiteral("Could not listen on port %1 for incoming connections, "
                                      "attaching to this process will not work.").arg(port);
        }
        return nullptr;
    }
    static bool warned = false;
    if (!d->checkPeers && !std::exchange(warned, true))
        warnOfOpenAddress(addresses.value().front());
    if (message)
        *message = QStringLiteral("Listening on port %1 for incoming connections").arg(actualPort);
    return watcher.release();
}

AttachWatcherSocket::~AttachWatcherSocket()
{
    Q_D(AttachWatcherSocket);
    d->servers.clear();
    stopDenyTimer();
    delete d->client;
}

quint16 AttachWatcherSocket::port() const
{
    Q_D(const AttachWatcherSocket);
    return d->servers.empty() ? 0 : d->servers.front()->port();
}

int AttachWatcherSocket::denyTimeout() const
{
    return d_func()->denyTimeout;
}

void AttachWatcherSocket::setDenyTimeout(int msecs)
{
    d_func()->denyTimeout = msecs;
}

void AttachWatcherSocket::setPendingAttach(QObject *pending)
{
    d_func()->pendingAttach = pending;
}

bool AttachWatcherSocket::waitForEarlierRunner()
{
    Q_D(AttachWatcherSocket);
    QObject *earlier = Hook::instance();
    if (!earlier)
        earlier = d->pendingAttach.data();
    if (!earlier)
        return false;
    // Wholly gone: the next hook may come into being inside the dialogue.
    connect(earlier, &QObject::destroyed, this, &AttachWatcherSocket::startAttachDialog,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    return true;
}

bool AttachWatcherSocket::isPermittedRunner(TCPConnection *connection) const
{
    Q_D(const AttachWatcherSocket);
    if (!d->checkPeers)
        return true;
    const QString peer = connection->peerHost().toStringWithPort(connection->peerPort());
    // The runner's own socket: its end is the peer's, its other end ours.
    const auto owner = FSocketOwner::userOf(connection->peerHost(), connection->peerPort(),
                                            connection->localHost(), connection->localPort());
    if (owner.isError()) {
        qWarning("%s: Refused a runner from %s whose user id cannot be told: %s", LogPrefix, qPrintable(peer),
                 qPrintable(owner.errorMessage()));
        return false;
    }
    const auto &users = d->permittedUsers;
    if (std::find(users.begin(), users.end(), owner.value()) == users.end()) {
        qWarning("%s: Refused a runner of user id %u from %s: only this process's own user, root and "
                 "the user it was elevated for may attach", LogPrefix, owner.value(), qPrintable(peer));
        return false;
    }
    return true;
}

void AttachWatcherSocket::connectionEstablished(TCPConnection *connection)
{
    Q_D(AttachWatcherSocket);
    // Before a byte goes either way: closed as a denied attach is.
    if (!isPermittedRunner(connection)) {
        delete connection;
        return;
    }
    if (d->client) {
        delete connection; // one runner at a time
        return;
    }
    d->client = connection;
    d->replyQueued = false;
    d->inDialogue = false;
    // The hello waits until the earlier runner's hook has gone.
    if (waitForEarlierRunner()) {
        startDenyTimer();
        return;
    }
    startAttachDialog();
}

void AttachWatcherSocket::startAttachDialog()
{
    Q_D(AttachWatcherSocket);
    if (!d->client || d->inDialogue)
        return;
    // A handshake that ended has made way for its hook: on to that; the wait's
    // time goes on.
    if (waitForEarlierRunner())
        return;
    stopDenyTimer();
    d->inDialogue = true;
    TCPConnection *client = d->client;
    // The hello goes first, so that it precedes any reply to bytes the runner
    // sent early; those reach the watcher when it becomes the listener.
    if (!client->queue(Hello, sizeof Hello - 1)) {
        qWarning("%s: Could not send initial hello, aborting attach attempt", LogPrefix);
        deleteClientConnection();
        return;
    }
    startDenyTimer();
    client->setListener(this);
}

void AttachWatcherSocket::denyClientConnection()
{
    Q_D(AttachWatcherSocket);
    if (d->client && d->inDialogue)
        qWarning("%s: Attach dialogue timed out, aborting attach attempt", LogPrefix);
    deleteClientConnection();
}

void AttachWatcherSocket::dataAvailable(const std::vector<char> &data)
{
    Q_D(AttachWatcherSocket);
    if (!d->client)
        return;
    if (d->replyQueued) {
        qWarning("%s: Unexpectedly received data after final ACK, aborting attach attempt", LogPrefix);
        deleteClientConnection();
        return;
    }
    if (d->received.size() + data.size() > MaxAttachDataSize) {
        qWarning("%s: Maximum attach payload size of %lu bytes exceeded, aborting attach attempt", LogPrefix,
                 MaxAttachDataSize);
        deleteClientConnection();
        return;
    }
    d->received.append(data.begin(), data.end());
    if (!endsWithTerminator(d->received))
        return;
    d->received.resize(d->received.size() - 2);
    const AttachEnvironment environment = parseAttachEnvironment(d->received);
    if (!verifyAttachEnvironment(environment)) {
        qWarning("%s: Incomplete or empty environment received, aborting attach attempt", LogPrefix);
        deleteClientConnection();
        return;
    }
    // In place before the hook starts.
    if (d->applier)
        d->applier(environment);
    d->received.clear();
    d->replyQueued = true;
    if (!d->client->queue("ok", 2)) {
        qWarning("%s: Could not send final ACK, aborting attach attempt", LogPrefix);
        deleteClientConnection();
    }
}

void AttachWatcherSocket::dataWritten()
{
    Q_D(AttachWatcherSocket);
    if (!d->replyQueued || !d->client || d->client->queueSize() != 0)
        return;
    stopDenyTimer();
    TCPConnection *client = d->client;
    d->client = nullptr;
    d->replyQueued = false;
    d->inDialogue = false;
    client->setListener(nullptr);
    if (d->handOver)
        d->handOver(client);
    else
        delete client;
    // Raising the windows processes events; after the hand-over, so that
    // whatever the runner sends next is read by its new owner.
    activateApplication(-1);
}

void AttachWatcherSocket::connectionClosed()
{
    deleteClientConnection();
}

void AttachWatcherSocket::startDenyTimer()
{
    Q_D(AttachWatcherSocket);
    stopDenyTimer();
    d->denyTimer = new QTimer(this);
    d->denyTimer->setSingleShot(true);
    connect(d->denyTimer, &QTimer::timeout, this, &AttachWatcherSocket::denyClientConnection);
    d->denyTimer->start(d->denyTimeout);
}

void AttachWatcherSocket::stopDenyTimer()
{
    Q_D(AttachWatcherSocket);
    if (!d->denyTimer)
        return;
    d->denyTimer->stop();
    d->denyTimer->deleteLater(); // possibly from its own timeout
    d->denyTimer = nullptr;
}

// Also from inside the client's own callbacks; the connection allows it.
void AttachWatcherSocket::deleteClientConnection()
{
    Q_D(AttachWatcherSocket);
    stopDenyTimer();
    TCPConnection *client = d->client;
    d->client = nullptr;
    d->replyQueued = false;
    d->inDialogue = false;
    d->received.clear();
    delete client;
}

} // namespace Wexel
