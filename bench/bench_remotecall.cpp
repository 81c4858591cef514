// Settings calls through the elevated-rights server against the floor of the
// same bytes over a raw local socket, answered by an echo thread, in
// alternating rounds of BENCH_CALLS calls (10000), BENCH_RUNS pairs (5),
// medians; and the cost of one new remote object (connect, key, Create).
#include "protocol.h"
#include "qsettingswrapper.h"
#include "remoteclient.h"

#include "benchutils.h"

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

constexpr int DefaultCalls = 10000;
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

// One round of remote value calls on a connected settings object; in ms.
double remoteRound(Tavlo::QSettingsWrapper &settings, const QString &key, int calls)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        settings.value(key);
    return timer.nsecsElapsed() / 1e6;
}

// The same request and reply bytes on the raw socket, nothing done between.
double echoRound(QLocalSocket &socket, const QByteArray &request, int calls)
{
    QByteArray command;
    QByteArray payload;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        Tavlo::sendPacket(&socket, QByteArray("QSettings::value"), request);
        socket.flush();
        while (!Tavlo::receivePacket(&socket, &command, &payload))
            socket.waitForReadyRead(-1);
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int calls = qEnvironmentVariableIntValue("BENCH_CALLS") > 0
        ? qEnvironmentVariableIntValue("BENCH_CALLS") : DefaultCalls;
    const int runs = Bench::runsFromEnvironment(5);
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

    const QString path = dir.filePath(QStringLiteral("echo"));
    EchoThread echo(path, encode(stored));
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(10000))
        return 1;
    const QByteArray request = encode(key);

    // Rounds alternate, each side first in every other one.
    QList<double> remote;
    QList<double> floor;
    {
        Tavlo::QSettingsWrapper settings(file, QSettings::IniFormat);
        settings.setValue(key, stored);
        if (settings.value(key) != stored) {
            std::fprintf(stderr, "bench_remotecall: the server answered a wrong value\n");
            return 1;
        }
        for (int run = 0; run < runs; ++run) {
            for (int pass = 0; pass < 2; ++pass) {
                if ((pass == 0) == (run % 2 == 0))
                    remote.append(remoteRound(settings, key, calls));
                else
                    floor.append(echoRound(socket, request, calls));
            }
        }
    }
    socket.disconnectFromServer();
    const double remoteMs = Bench::median(remote);
    const double floorMs = Bench::median(floor);

    // A new object pays a connection, the key and its Create before its
    // first call; the call's own share is taken off.
    QList<double> newObject;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < NewObjects; ++i) {
            Tavlo::QSettingsWrapper settings(file, QSettings::IniFormat);
            settings.value(key);
        }
        newObject.append(timer.nsecsElapsed() / 1e6 / NewObjects - remoteMs / calls);
    }

    Bench::print(QStringLiteral("remote_value_calls"), calls, "calls");
    Bench::print(QStringLiteral("remote_value_per_call"), remoteMs * 1000 / calls, "us");
    Bench::print(QStringLiteral("raw_echo_per_call"), floorMs * 1000 / calls, "us");
    Bench::print(QStringLiteral("remote_vs_raw_echo"), remoteMs / floorMs, "ratio");
    Bench::print(QStringLiteral("remote_object_new"), Bench::median(newObject) * 1000, "us");
    Bench::print(QStringLiteral("remote_runs"), runs, "pairs");

    // The server takes its socket away as it ends; the folder goes after.
    const QString serverSocket = client.socketName();
    Tavlo::RemoteClient::destroy();
    const QDeadlineTimer deadline(5000);
    while (QFile::exists(serverSocket) && !deadline.hasExpired())
        QThread::msleep(20);
    return 0;
}
