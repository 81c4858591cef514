// Settings calls through the elevated-rights server against the floor of the
// same bytes over a raw local socket, answered by an echo thread; and the
// cost of one new remote object (connect, key, Create).
#include "protocol.h"
#include "qsettingswrapper.h"
#include "remoteclient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cstdio>

namespace {

constexpr int Calls = 10000;
constexpr int NewObjects = 200;
const QString Key = QStringLiteral("bench-remote-key");

template<typename... T>
QByteArray encode(const T &...values)
{
    return Tavlo::encodePayload(values...);
}

// Answers every whole packet with the given reply bytes, as fast as a
// thread can.
class EchoThread : public QThread
{
public:
    EchoThread(const QString &path, const QByteArray &reply)
        : m_path(path)
        , m_reply(reply)
    {
        start();
        m_ready.acquire();
    }
    ~EchoThread() override { wait(); }

protected:
    void run() override
    {
        QLocalServer server;
        server.listen(m_path);
        m_ready.release();
        if (!server.waitForNewConnection(30000))
            return;
        QLocalSocket *socket = server.nextPendingConnection();
        QByteArray command;
        QByteArray payload;
        while (socket->state() == QLocalSocket::ConnectedState) {
            while (Tavlo::receivePacket(socket, &command, &payload))
                Tavlo::sendPacket(socket, QByteArray(Tavlo::Protocol::Reply), m_reply);
            socket->flush();
            if (!socket->waitForReadyRead(1000) && socket->state() != QLocalSocket::ConnectedState)
                break;
        }
    }

private:
    QString m_path;
    QByteArray m_reply;
    QSemaphore m_ready;
};

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.ini"));
    const QString key = QStringLiteral("Variables/TargetDir");
    const QVariant stored(QStringLiteral("/opt/sdk/with/a/path/of/ordinary/length"));

    Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
    client.init(dir.filePath(QStringLiteral("srv")), Key, Tavlo::Protocol::Mode::Production,
                Tavlo::Protocol::StartAs::User);
    client.setServerCommand(QStringLiteral(TAVLO_INSTALLER));
    client.setActive(true);
    if (!client.isActive()) {
        std::fprintf(stderr, "bench_remotecall: the server did not start\n");
        return 1;
    }

    double remoteMs = 0;
    {
        Tavlo::QSettingsWrapper settings(file, QSettings::IniFormat);
        settings.setValue(key, stored);
        if (settings.value(key) != stored) {
            std::fprintf(stderr, "bench_remotecall: the server answered a wrong value\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Calls; ++i)
            settings.value(key);
        remoteMs = timer.nsecsElapsed() / 1e6;
    }

    // The floor: the same request and reply bytes, nothing done between.
    double floorMs = 0;
    {
        const QString path = dir.filePath(QStringLiteral("echo"));
        EchoThread echo(path, encode(stored));
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(10000))
            return 1;
        const QByteArray request = encode(key);
        QByteArray command;
        QByteArray payload;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Calls; ++i) {
            Tavlo::sendPacket(&socket, QByteArray("QSettings::value"), request);
            socket.flush();
            while (!Tavlo::receivePacket(&socket, &command, &payload))
                socket.waitForReadyRead(-1);
        }
        floorMs = timer.nsecsElapsed() / 1e6;
        socket.disconnectFromServer();
    }

    // A new object pays a connection, the key and its Create before its
    // first call; the call's own share is taken off.
    double newObjectMs = 0;
    {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < NewObjects; ++i) {
            Tavlo::QSettingsWrapper settings(file, QSettings::IniFormat);
            settings.value(key);
        }
        newObjectMs = timer.nsecsElapsed() / 1e6 / NewObjects - remoteMs / Calls;
    }

    print("remote_value_calls", Calls, "calls");
    print("remote_value_per_call", remoteMs * 1000 / Calls, "us");
    print("raw_echo_per_call", floorMs * 1000 / Calls, "us");
    print("remote_vs_raw_echo", remoteMs / floorMs, "ratio");
    print("remote_object_new", newObjectMs * 1000, "us");

    // The server takes its socket away as it ends; the folder goes after.
    const QString socket = client.socketName();
    Tavlo::RemoteClient::destroy();
    const QDeadlineTimer deadline(5000);
    while (QFile::exists(socket) && !deadline.hasExpired())
        QThread::msleep(20);
    return 0;
}
