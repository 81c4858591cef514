#ifndef TAVLO_REMOTESERVER_H
#define TAVLO_REMOTESERVER_H

#include "protocol.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QString>

namespace Tavlo {

class RemoteServerPrivate;

// The elevated-rights server of the program's server mode. It listens on a
// local socket and serves every connection on a thread of its own; it
// deletes itself after "Shutdown" and, in production mode, when no new
// connection has come for 30 seconds. TAVLO_SERVER_IDLE_MS, when set to
// fewer milliseconds, shortens that time (never lengthens it).
class RemoteServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RemoteServer)
    Q_DECLARE_PRIVATE(RemoteServer)

public:
    static constexpr int WatchdogIntervalMs = 30000;
    static constexpr char IdleTimeVariable[] = "TAVLO_SERVER_IDLE_MS";

    // The idle time a server of this process's environment keeps.
    static int configuredWatchdogInterval();

    explicit RemoteServer(QObject *parent = nullptr);
    ~RemoteServer() override;

    void init(const QString &socketName, const QString &authorizationKey, Protocol::Mode mode);
    // False when the socket cannot be listened on; the server has then
    // logged why and deletes itself, as after "Shutdown".
    bool start();

    QString socketName() const;
    QString authorizationKey() const;
    int watchdogInterval() const;

public Q_SLOTS:
    void restartWatchdog();

private:
    QString socketPathName(const QString &socketName) const;

    QScopedPointer<RemoteServerPrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_REMOTESERVER_H
