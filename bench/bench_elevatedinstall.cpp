// Removal of many installed files through the elevated-rights server's file
// engine, against the same removal in the process's own rights, alternating;
// medians. A relay between client and server counts the requests.
//
//   bench_elevatedinstall [files]
//
// The files default to 20000 in folders of 200; BENCH_RUNS sets the pairs
// (default 3). BENCH_NO_RELAY=1 talks to the server directly and counts
// nothing.
#include "benchutils.h"
#include "elevatedbench.h"
#include "protocol.h"
#include "remoteclient.h"
#include "remotefileenginehandler.h"

#include <QtCore/QAtomicInteger>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cstring>

namespace {

// Passes every connection on to the server and counts the packets that
// clients send: each is one request with one reply.
class CountingRelay : public QThread
{
public:
    CountingRelay(const QString &path, const QString &upstream)
        : m_path(path)
        , m_upstream(upstream)
    {
        start();
        m_ready.acquire();
    }
    ~CountingRelay() override
    {
        quit();
        wait();
    }
    int requests() const { return m_requests.loadRelaxed(); }
    void reset() { m_requests.storeRelaxed(0); }

protected:
    void run() override
    {
        QLocalServer server;
        QLocalServer::removeServer(m_path);
        server.listen(m_path);
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this, &server] {
            while (QLocalSocket *client = server.nextPendingConnection())
                relay(client);
        });
        m_ready.release();
        exec();
    }

private:
    void relay(QLocalSocket *client)
    {
        auto *upstream = new QLocalSocket(client);
        upstream->connectToServer(m_upstream);
        upstream->waitForConnected(5000);
        auto *pending = new QByteArray;
        QObject::connect(client, &QLocalSocket::readyRead, client, [this, client, upstream, pending] {
            const QByteArray data = client->readAll();
            upstream->write(data);
            pending->append(data);
            // Length word (host order), then that many bytes.
            while (pending->size() >= 4) {
                qint32 length = 0;
                std::memcpy(&length, pending->constData(), sizeof length);
                if (pending->size() < 4 + length)
                    break;
                pending->remove(0, 4 + length);
                m_requests.fetchAndAddRelaxed(1);
            }
        });
        QObject::connect(upstream, &QLocalSocket::readyRead, upstream,
                         [client, upstream] { client->write(upstream->readAll()); });
        QObject::connect(client, &QLocalSocket::disconnected, client, [client, upstream, pending] {
            upstream->disconnectFromServer();
            delete pending;
            client->deleteLater();
        });
        QObject::connect(upstream, &QLocalSocket::disconnected, client,
                         &QLocalSocket::disconnectFromServer);
    }

    QString m_path;
    QString m_upstream;
    QSemaphore m_ready;
    QAtomicInteger<int> m_requests = 0;
};

QStringList makeFiles(const QString &root, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("%1/d%2").arg(root).arg(i / 200);
        if (i % 200 == 0)
            QDir().mkpath(folder);
        const QString path = QStringLiteral("%1/f%2").arg(folder).arg(i);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("installed");
        files.append(path);
    }
    return files;
}

double timedRemoval(const QStringList &files, bool elevated)
{
    Tavlo::RemoteClient::instance().setActive(elevated);
    const double start = Bench::nowMs();
    int removed = 0;
    for (const QString &path : files)
        removed += QFile::remove(path) ? 1 : 0;
    const double elapsed = Bench::nowMs() - start;
    Tavlo::RemoteClient::instance().setActive(false);
    if (removed != files.size())
        std::fprintf(stderr, "removed %d of %lld files\n", removed, qlonglong(files.size()));
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const int runs = Bench::runsFromEnvironment(3);
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_elevatedinstall [files]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString key = QStringLiteral("bench-elevated-install");
    if (!Bench::startElevatedServer(dir.path(), key))
        return 1;
    CountingRelay relay(dir.filePath(QStringLiteral("relay")), dir.filePath(QStringLiteral("srv")));
    // The client talks to the server through the relay from here on.
    Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
    client.setActive(false);
    const bool relayed = !qEnvironmentVariableIsSet("BENCH_NO_RELAY");
    client.init(dir.filePath(relayed ? QStringLiteral("relay") : QStringLiteral("srv")), key,
                Tavlo::Protocol::Mode::Debug, Tavlo::Protocol::StartAs::User);
    Tavlo::RemoteFileEngineHandler handler;

    QList<double> plain;
    QList<double> elevated;
    int requests = 0;
    for (int run = 0; run < runs; ++run) {
        plain.append(timedRemoval(makeFiles(dir.filePath(QStringLiteral("plain")), count), false));
        const QStringList files = makeFiles(dir.filePath(QStringLiteral("elevated")), count);
        relay.reset();
        elevated.append(timedRemoval(files, true));
        requests = relay.requests();
    }

    const double plainMs = Bench::median(plain);
    const double elevatedMs = Bench::median(elevated);
    Bench::print(QStringLiteral("remove_files"), count, "files");
    Bench::print(QStringLiteral("remove_plain"), plainMs, "ms");
    Bench::print(QStringLiteral("remove_elevated"), elevatedMs, "ms");
    Bench::print(QStringLiteral("remove_elevated_vs_plain"), elevatedMs / plainMs, "x");
    if (relayed) {
        Bench::print(QStringLiteral("remove_round_trips_per_file"), double(requests) / count,
                     "requests");
    }
    return 0;
}
