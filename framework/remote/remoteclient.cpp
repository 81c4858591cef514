#include "remoteclient.h"
#include "remoteclient_p.h"

#include "globals.h"
#include "keepaliveobject.h"
#include "peercredentials.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>

#include <unistd.h>

namespace Tavlo {

namespace {

RemoteClient *s_instance = nullptr;

} // namespace

RemoteClientPrivate::RemoteClientPrivate(RemoteClient *client)
    : RemoteObject(QLatin1String("RemoteClientPrivate"))
    , q_ptr(client)
{
    m_thread.setObjectName(QLatin1String("KeepAlive"));
}

RemoteClientPrivate::~RemoteClientPrivate()
{
    stopKeepAlive();
    maybeStopServer();
}

void RemoteClientPrivate::init(const QString &socketName, const QString &key,
                               Protocol::Mode mode, Protocol::StartAs startAs)
{
    m_socketName = socketName;
    m_key = key;
    m_mode = mode;
    if (mode != Protocol::Mode::Production)
        return;

    m_startAs = startAs;
    m_serverCommand = QCoreApplication::applicationFilePath();
    m_serverArguments = QStringList {
        QLatin1String("--start-server"),
        QString::fromLatin1("%1,%2,%3")
            .arg(QLatin1String(Protocol::ModeProduction), m_socketName, m_key)
    };

    if (m_thread.isRunning())
        return;
    auto *keepAlive = new KeepAliveObject;
    keepAlive->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::started, keepAlive, &KeepAliveObject::start);
    QObject::connect(&m_thread, &QThread::finished, keepAlive, &QObject::deleteLater);
    m_thread.start();
}

void RemoteClientPrivate::maybeStartServer()
{
    if (m_mode == Protocol::Mode::Debug) {
        m_serverStarted = true; // started by hand
        return;
    }
    if (m_serverStarted)
        return;

    QMutexLocker locker(&m_mutex);
    if (m_serverStarted)
        return;
    if (m_startAs == Protocol::StartAs::SuperUser) {
        // Starting through the authorization tool is still to come.
        qCDebug(lcServer) << "The elevated-rights server cannot be started by this build.";
        return;
    }
    if (!Tavlo::startDetached(m_serverCommand, m_serverArguments,
                              QCoreApplication::applicationDirPath(), nullptr)) {
        return;
    }

    // The caller's thread keeps handling its events while the server comes up.
    QEventLoop loop;
    QTimer timer;
    const QDeadlineTimer deadline(m_serverStartTimeoutMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [this, &loop, &deadline]() {
        m_serverStarted = authorize();
        if (m_serverStarted || deadline.hasExpired())
            loop.quit();
    });
    timer.start(ServerStartPollMs);
    loop.exec();
}

void RemoteClientPrivate::maybeStopServer()
{
    if (m_mode == Protocol::Mode::Debug) {
        m_serverStarted = false;
        return;
    }
    if (!m_serverStarted)
        return;

    QMutexLocker locker(&m_mutex);
    if (m_serverStarted && authorize()) {
        try {
            m_serverStarted = !sendReceivePacket<bool>(QLatin1String(Protocol::Shutdown));
        } catch (const Error &error) {
            qCWarning(lcServer) << "Error while shutting down the remote server:"
                                << error.message();
        }
    }
}

void RemoteClientPrivate::stopKeepAlive()
{
    if (!m_thread.isRunning())
        return;
    m_thread.quit();
    m_thread.wait();
}

RemoteClient::RemoteClient()
    : d_ptr(new RemoteClientPrivate(this))
{
}

RemoteClient::~RemoteClient() = default;

RemoteClient &RemoteClient::instance()
{
    if (!s_instance)
        s_instance = new RemoteClient;
    return *s_instance;
}

void RemoteClient::destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

void RemoteClient::init(const QString &socketName, const QString &key, Protocol::Mode mode,
                        Protocol::StartAs startAs)
{
    Q_D(RemoteClient);
    d->init(socketPathName(socketName), key, mode, startAs);
}

QString RemoteClient::socketName() const
{
    Q_D(const RemoteClient);
    return d->m_socketName;
}

QString RemoteClient::authorizationKey() const
{
    Q_D(const RemoteClient);
    return d->m_key;
}

Protocol::Mode RemoteClient::mode() const
{
    Q_D(const RemoteClient);
    return d->m_mode;
}

bool RemoteClient::isActive() const
{
    Q_D(const RemoteClient);
    return d->m_active;
}

void RemoteClient::setActive(bool active)
{
    Q_D(RemoteClient);
    d->m_active = active;
    if (active) {
        d->maybeStartServer();
        d->m_active = d->m_serverStarted;
    }
}

void RemoteClient::setAuthorizationFallbackDisabled(bool disabled)
{
    Q_D(RemoteClient);
    d->m_authorizationFallbackDisabled = disabled;
}

void RemoteClient::shutdown()
{
    Q_D(RemoteClient);
    d->stopKeepAlive();
    d->maybeStopServer();
    // reset() puts the replacement in place before the old part goes, so
    // that remote objects never see a client without state.
    d_ptr.reset(new RemoteClientPrivate(this));
}

void RemoteClient::setServerCommand(const QString &program)
{
    Q_D(RemoteClient);
    d->m_serverCommand = program;
}

void RemoteClient::setServerStartTimeout(int ms)
{
    Q_D(RemoteClient);
    d->m_serverStartTimeoutMs = ms;
}

bool RemoteClient::isPermittedServer(qintptr socketDescriptor) const
{
    Q_D(const RemoteClient);
    if (d->m_mode != Protocol::Mode::Production)
        return true; // started by hand, by whoever holds the key
    uint peer = 0;
    if (!PeerCredentials::peerUserId(socketDescriptor, &peer))
        return false;
    const uint expected = d->m_startAs == Protocol::StartAs::SuperUser ? 0u : uint(::geteuid());
    return peer == expected;
}

QString RemoteClient::serverCommand() const
{
    Q_D(const RemoteClient);
    return d->m_serverCommand;
}

QStringList RemoteClient::serverArguments() const
{
    Q_D(const RemoteClient);
    return d->m_serverArguments;
}

QString RemoteClient::socketPathName(const QString &socketName) const
{
    return Tavlo::socketPathName(socketName);
}

} // namespace Tavlo
