#ifndef TAVLO_REMOTECLIENT_H
#define TAVLO_REMOTECLIENT_H

#include "protocol.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Tavlo {

class RemoteClientPrivate;

// The process-wide client of the elevated-rights server: socket path, key,
// mode and whether the server is in use. Remote objects read their
// connection data from here.
class RemoteClient
{
    Q_DISABLE_COPY(RemoteClient)
    Q_DECLARE_PRIVATE(RemoteClient)

public:
    static RemoteClient &instance();
    // Deletes the client (stopping a server it started); the next instance()
    // makes a fresh one.
    static void destroy();

    void init(const QString &socketName, const QString &key, Protocol::Mode mode,
              Protocol::StartAs startAs);

    QString socketName() const;
    QString authorizationKey() const;
    Protocol::Mode mode() const;

    bool isActive() const;
    void setActive(bool active);
    // Counts the changes of the client's state (active, inactive, a new
    // server) over the process's life: a remote object whose connection was
    // made under an earlier count works with a fresh server object.
    static quint64 activation();
    void setAuthorizationFallbackDisabled(bool disabled);
    // Stops the server and returns the client to its initial state.
    void shutdown();

    QString socketPathName(const QString &socketName) const;

    // How a production server is started: this executable with
    // "--start-server" and "PRODUCTION,<socket path>,<key>".
    QString serverCommand() const;
    QStringList serverArguments() const;
    // Test programs start the built installer instead of themselves; init()
    // sets the running executable.
    void setServerCommand(const QString &program);
    // How long a started server has to accept the key; 30 seconds unless a
    // test shortens it.
    void setServerStartTimeout(int ms);
    int serverStartTimeout() const;

    // Whether the peer of a connected socket may be given the key: in
    // production mode only a server of the user it is started as.
    bool isPermittedServer(qintptr socketDescriptor) const;

private:
    RemoteClient();
    ~RemoteClient();

    QScopedPointer<RemoteClientPrivate> d_ptr;
};

} // namespace Tavlo

#endif // TAVLO_REMOTECLIENT_H
