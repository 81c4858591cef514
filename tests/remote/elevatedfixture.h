#ifndef TAVLO_TESTS_ELEVATEDFIXTURE_H
#define TAVLO_TESTS_ELEVATEDFIXTURE_H

// A root debug server in a child process that also serves user nobody, the
// process-wide client pointed at it, and a way to run this test program as
// nobody against the same server.

#include "remoteclient.h"
#include "serverprocess.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace ElevatedFixture {

constexpr char Key[] = "elevated-test-key";
// The test program runs as nobody with this option first: socket, key, then
// what the case asks of it.
constexpr char NobodyClientOption[] = "--nobody-client";

class Server
{
public:
    bool start()
    {
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tavlo-elevated-XXXXXX"));
        if (!m_dir->isValid())
            return false;
        // Nobody reaches the socket and reads the archives below this folder.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                              | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::ExeOther);
        m_socket = m_dir->filePath(QStringLiteral("srv"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The server serves nobody too, as a server that nobody's pkexec started.
        environment.insert(QStringLiteral("SUDO_UID"), QStringLiteral("65534"));
        m_server = std::make_unique<ServerTest::DebugServer>(m_socket,
            ServerTest::DebugServer::option(m_socket, QLatin1String(Key)), environment);
        return m_server->waitForListening();
    }
    // Points the process-wide client at the server and makes it active.
    void activate()
    {
        Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
        client.init(m_socket, QLatin1String(Key), Tavlo::Protocol::Mode::Debug,
                    Tavlo::Protocol::StartAs::SuperUser);
        client.setActive(true);
    }
    void kill()
    {
        m_server->process().kill();
        m_server->process().waitForFinished(10000);
    }

    QString socket() const { return m_socket; }
    QString folder() const { return m_dir->path(); }
    QString messages() { return m_server->messages(); }
    qint64 pid() { return m_server->process().processId(); }

private:
    // Not below TMPDIR: a test that moves it deep would push the socket's
    // path past what a local socket's name holds. Made on start, so that a
    // copy of the test program that never starts one leaves nothing behind.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
    std::unique_ptr<ServerTest::DebugServer> m_server;
};

// Runs this program as nobody with the client option; returns its standard
// output, or an empty array when it failed.
inline QByteArray runAsNobody(const QString &socket, const QStringList &request)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("setpriv"),
                QStringList { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"),
                              QCoreApplication::applicationFilePath(),
                              QLatin1String(NobodyClientOption), socket, QLatin1String(Key) }
                    + request);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        return QByteArray();
    }
    return child.readAllStandardOutput();
}

// In the child: the client active against the socket with the key.
inline void activateClient(const QStringList &arguments)
{
    Tavlo::RemoteClient::instance().init(arguments.at(2), arguments.at(3),
                                         Tavlo::Protocol::Mode::Debug,
                                         Tavlo::Protocol::StartAs::SuperUser);
    Tavlo::RemoteClient::instance().setActive(true);
}

} // namespace ElevatedFixture

#endif // TAVLO_TESTS_ELEVATEDFIXTURE_H
