#ifndef TAVLO_REMOTECLIENT_P_H
#define TAVLO_REMOTECLIENT_P_H

#include "remoteclient.h"
#include "remoteobject.h"

#include <QtCore/QRecursiveMutex>
#include <QtCore/QScopedPointer>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <atomic>

namespace Tavlo {

// The client's state and its control connection, which proves that the
// server is up and carries "Shutdown".
class RemoteClientPrivate : public RemoteObject
{
    Q_DISABLE_COPY(RemoteClientPrivate)
    Q_DECLARE_PUBLIC(RemoteClient)

public:
    static constexpr int ServerStartPollMs = 100;
    static constexpr int ServerStartTimeoutMs = 30000;

    explicit RemoteClientPrivate(RemoteClient *client);
    ~RemoteClientPrivate() override;

    void init(const QString &socketName, const QString &key, Protocol::Mode mode,
              Protocol::StartAs startAs);
    QString fittingSocketPath(const QString &socketPath);
    void releaseSocketFolder();
    void maybeStartServer();
    void maybeStopServer();
    void stopKeepAlive();
    bool startProcess();
    bool startAsSuperUser();
    void waitForServer();

    RemoteClient *q_ptr;
    QRecursiveMutex m_mutex;
    QString m_socketName;
    // Holds the socket when the temporary directory's path is too long for
    // one; removed with the client.
    QScopedPointer<QTemporaryDir> m_socketFolder;
    Protocol::StartAs m_startAs = Protocol::StartAs::User;
    // Read by threads that use remote objects, without the lock.
    std::atomic<bool> m_serverStarted { false };
    std::atomic<bool> m_active { false };
    // A start is running on the lock's thread (its boxes and its wait run
    // nested event loops, from which a second start could be asked for).
    bool m_starting = false;
    QString m_serverCommand;
    QStringList m_serverArguments;
    QString m_key = QLatin1String(Protocol::BuiltinAuthorizationKey);
    QThread m_thread;
    Protocol::Mode m_mode = Protocol::Mode::Debug;
    bool m_authorizationFallbackDisabled = false;
    int m_serverStartTimeoutMs = ServerStartTimeoutMs;
};

} // namespace Tavlo

#endif // TAVLO_REMOTECLIENT_P_H
