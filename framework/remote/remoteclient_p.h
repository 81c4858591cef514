#ifndef TAVLO_REMOTECLIENT_P_H
#define TAVLO_REMOTECLIENT_P_H

#include "remoteclient.h"
#include "remoteobject.h"

#include <QtCore/QRecursiveMutex>
#include <QtCore/QStringList>
#include <QtCore/QThread>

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
    void maybeStartServer();
    void maybeStopServer();
    void stopKeepAlive();

    RemoteClient *q_ptr;
    QRecursiveMutex m_mutex;
    QString m_socketName;
    Protocol::StartAs m_startAs = Protocol::StartAs::User;
    bool m_serverStarted = false;
    bool m_active = false;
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
