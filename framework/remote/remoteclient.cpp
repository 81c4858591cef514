#include "remoteclient.h"
#include "remoteclient_p.h"

#include "adminauthorization.h"
#include "globals.h"
#include "keepaliveobject.h"
#include "messageboxhandler.h"
#include "peercredentials.h"
#include "runmark.h"
#include "utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QTimer>

#include <unistd.h>

namespace Tavlo {

namespace {

RemoteClient *s_instance = nullptr;
// Process-wide, so that a client made anew never repeats a count.
std::atomic<quint64> s_activation { 1 };

void nextActivation()
{
    ++s_activation;
    // Connections kept for reuse were authorized for the earlier state.
    RemoteObject::dropPooledConnections();
}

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
    releaseSocketFolder();
}

void RemoteClientPrivate::releaseSocketFolder()
{
    if (!m_socketFolder)
        return;
    // The stopped server removes its socket meanwhile; a removal that lost
    // that race leaves the folder empty.
    if (!m_socketFolder->remove())
        QDir().rmdir(m_socketFolder->path());
    m_socketFolder.reset();
}

void RemoteClientPrivate::init(const QString &socketName, const QString &key,
                               Protocol::Mode mode, Protocol::StartAs startAs)
{
    m_socketName = socketName;
    m_key = key;
    m_mode = mode;
    if (mode != Protocol::Mode::Production)
        return;
    // The server listens where this client tells it; a server started by
    // hand has to be given a path that fits.
    m_socketName = fittingSocketPath(socketName);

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

QString RemoteClientPrivate::fittingSocketPath(const QString &socketPath)
{
    releaseSocketFolder();
    if (socketPathFits(socketPath))
        return socketPath;
    // Made by mkdtemp: only this user (and the elevated server) can enter it.
    m_socketFolder.reset(new QTemporaryDir(QLatin1String(Protocol::SocketFolderParent) + QLatin1Char('/')
        + QLatin1String(Protocol::SocketFolderPrefix) + RunMark::current() + QLatin1String("-XXXXXX")));
    // The folder is the socket's own: a short name leaves room for the mark.
    const QString path = m_socketFolder->isValid() ? m_socketFolder->filePath(QStringLiteral("socket")) : QString();
    if (path.isEmpty() || !socketPathFits(path)) {
        qCWarning(lcServer).noquote() << "No socket path that fits for" << socketPath;
        m_socketFolder.reset();
        return socketPath;
    }
    return path;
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
    if (m_serverStarted || m_starting)
        return; // started meanwhile, or asked again from this start's own event loops
    m_starting = true;
    if (startProcess())
        waitForServer();
    m_starting = false;
}

bool RemoteClientPrivate::startProcess()
{
    if (m_startAs == Protocol::StartAs::SuperUser)
        return startAsSuperUser();
    return Tavlo::startDetached(m_serverCommand, m_serverArguments,
                                QCoreApplication::applicationDirPath(), nullptr);
}

bool RemoteClientPrivate::startAsSuperUser()
{
    const QString title = QCoreApplication::translate("RemoteClient", "Cannot get authorization.");
    while (!AdminAuthorization::execute(nullptr, m_serverCommand, m_serverArguments)) {
        if (m_authorizationFallbackDisabled) {
            const QString text = QCoreApplication::translate("RemoteClient",
                "Cannot get authorization that is needed for continuing the installation.\n\n"
                "Please start the setup program as a user with the appropriate rights,\n"
                "or accept the elevation of access rights if being asked.");
            if (MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                    QLatin1String("AuthorizationError"), title, text,
                    QMessageBox::Retry | QMessageBox::Abort, QMessageBox::Abort)
                != QMessageBox::Retry) {
                return false;
            }
            continue;
        }
        const QString text = QCoreApplication::translate("RemoteClient",
            "Cannot get authorization that is needed for continuing the installation.\n "
            "Either abort the installation or use the fallback solution by running\n\n%1\n\n"
            "as a user with the appropriate rights and then clicking OK.");
        const QString commandLine = m_serverCommand + QLatin1Char(' ')
            + m_serverArguments.join(QLatin1Char(' '));
        // The user needs the key to start the server by hand; the log does not.
        QString loggedCommandLine = commandLine;
        if (!m_key.isEmpty())
            loggedCommandLine.replace(m_key, QLatin1String("<key>"));
        return MessageBoxHandler::critical(MessageBoxHandler::currentBestSuitParent(),
                   QLatin1String("AuthorizationError"), title, text.arg(commandLine),
                   text.arg(loggedCommandLine), QMessageBox::Ok | QMessageBox::Abort,
                   QMessageBox::Ok)
            == QMessageBox::Ok;
    }
    return true;
}

void RemoteClientPrivate::waitForServer()
{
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
    nextActivation();
    delete s_instance;
    s_instance = nullptr;
}

void RemoteClient::init(const QString &socketName, const QString &key, Protocol::Mode mode,
                        Protocol::StartAs startAs)
{
    Q_D(RemoteClient);
    nextActivation();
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
    // Active only once the server runs: a proxy call made while it starts
    // acts locally instead of trying a socket that is not there yet.
    if (active)
        d->maybeStartServer();
    const bool nowActive = active && d->m_serverStarted;
    if (nowActive != d->m_active)
        nextActivation();
    d->m_active = nowActive;
}

quint64 RemoteClient::activation()
{
    return s_activation.load();
}

void RemoteClient::setAuthorizationFallbackDisabled(bool disabled)
{
    Q_D(RemoteClient);
    d->m_authorizationFallbackDisabled = disabled;
}

void RemoteClient::shutdown()
{
    Q_D(RemoteClient);
    nextActivation();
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

int RemoteClient::serverStartTimeout() const
{
    Q_D(const RemoteClient);
    return d->m_serverStartTimeoutMs;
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
