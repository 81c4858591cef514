#ifndef TAVLO_LOCALSERVER_H
#define TAVLO_LOCALSERVER_H

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QLocalServer>

namespace Tavlo {

// The server's listening socket, living in the server thread: every
// accepted socket of a permitted user becomes a connection thread.
class LocalServer : public QLocalServer
{
    Q_OBJECT
    Q_DISABLE_COPY(LocalServer)

public:
    explicit LocalServer(const QString &authorizationKey);
    ~LocalServer() override;

public Q_SLOTS:
    // Serves no new connection and waits for the open ones to end.
    void shutdown();

Q_SIGNALS:
    void shutdownRequested();
    void newIncomingConnection();

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    const QString m_authorizationKey;
    const QList<uint> m_permittedClients;
    bool m_shutdown = false;
};

} // namespace Tavlo

#endif // TAVLO_LOCALSERVER_H
