#include "remoteserver.h"

#include "globals.h"
#include "localserver.h"
#include "repository.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>

namespace Tavlo {

class RemoteServerPrivate
{
public:
    explicit RemoteServerPrivate(RemoteServer *server)
        : q_ptr(server)
    {
        m_thread.setObjectName(QLatin1String("RemoteServer"));
        m_watchdog.setInterval(RemoteServer::configuredWatchdogInterval());
        m_watchdog.setSingleShot(true);
    }

    RemoteServer *q_ptr;
    LocalServer *m_localServer = nullptr;
    QString m_key = QLatin1String(Protocol::BuiltinAuthorizationKey);
    QString m_socketName;
    QThread m_thread;
    Protocol::Mode m_mode = Protocol::Mode::Debug;
    QTimer m_watchdog;
};

RemoteServer::RemoteServer(QObject *parent)
    : QObject(parent)
    , d_ptr(new RemoteServerPrivate(this))
{
    // Settings values may hold repositories (the maintenance tool's
    // defaults): a type the server does not know makes the value unreadable.
    Repository::registerMetaType();
}

RemoteServer::~RemoteServer()
{
    Q_D(RemoteServer);
    // The local server goes with its thread, after the open connections.
    d->m_thread.quit();
    d->m_thread.wait();
}

void RemoteServer::init(const QString &socketName, const QString &authorizationKey,
                        Protocol::Mode mode)
{
    Q_D(RemoteServer);
    d->m_socketName = socketPathName(socketName);
    d->m_key = authorizationKey;
    d->m_mode = mode;
}

bool RemoteServer::start()
{
    Q_D(RemoteServer);
    if (d->m_localServer)
        return true;

    // The unprivileged client must reach a server of another user; the key
    // and the peer check guard it.
    d->m_localServer = new LocalServer(d->m_key);
    d->m_localServer->setSocketOptions(QLocalServer::WorldAccessOption);
    if (!d->m_localServer->listen(d->m_socketName)) {
        // Serving nothing for the watchdog's time would only keep the
        // client waiting for a socket that never comes.
        qCCritical(lcServer).noquote() << "Cannot listen on" << d->m_socketName << ":"
                                       << d->m_localServer->errorString();
        delete d->m_localServer;
        d->m_localServer = nullptr;
        deleteLater();
        return false;
    }
    d->m_localServer->moveToThread(&d->m_thread);

    connect(&d->m_thread, &QThread::finished, d->m_localServer, &QObject::deleteLater);
    connect(d->m_localServer, &LocalServer::newIncomingConnection, this,
            &RemoteServer::restartWatchdog);
    connect(d->m_localServer, &LocalServer::shutdownRequested, this, &QObject::deleteLater);
    d->m_thread.start();

    if (d->m_mode == Protocol::Mode::Production) {
        connect(&d->m_watchdog, &QTimer::timeout, this, &QObject::deleteLater);
        d->m_watchdog.start();
    }
    return true;
}

QString RemoteServer::socketName() const
{
    Q_D(const RemoteServer);
    return d->m_socketName;
}

QString RemoteServer::authorizationKey() const
{
    Q_D(const RemoteServer);
    return d->m_key;
}

int RemoteServer::configuredWatchdogInterval()
{
    bool ok = false;
    const int interval = qEnvironmentVariableIntValue(IdleTimeVariable, &ok);
    // Only shorter: whoever sets the environment of an elevated server must
    // not keep it running longer than it would on its own.
    return ok && interval > 0 && interval < WatchdogIntervalMs ? interval : WatchdogIntervalMs;
}

int RemoteServer::watchdogInterval() const
{
    Q_D(const RemoteServer);
    return d->m_watchdog.interval();
}

void RemoteServer::restartWatchdog()
{
    Q_D(RemoteServer);
    if (d->m_watchdog.isActive())
        d->m_watchdog.start();
}

QString RemoteServer::socketPathName(const QString &socketName) const
{
    return Tavlo::socketPathName(socketName);
}

} // namespace Tavlo
