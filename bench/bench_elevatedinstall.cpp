// Removal of many installed files through the elevated-rights server's file
// engine, against the same removal in the process's own rights, alternating;
// medians: file by file, then as an uninstallation's undo removes them. A relay between client and server counts the requests and the
// connections; engines hand their authorized connections on, and wait for
// the reply of the request that gives an answer only.
//
// Then bench_install's corpus installed by user nobody into a folder only
// root may write, through a root server, against the same installation by
// root with no server.
//
//   bench_elevatedinstall [files [MiB [components]]]
//
// The files default to 20000 in folders of 200, the corpus to 2048 MiB over
// 500 components (0 MiB leaves the installation out); BENCH_RUNS sets the
// pairs (default 3). BENCH_NO_RELAY=1 talks to the server directly and
// counts nothing.
#include "benchutils.h"
#include "binarycontent.h"
#include "elevatedbench.h"
#include "extractarchiveoperation.h"
#include "init.h"
#include "installcorpus.h"
#include "installercontent.h"
#include "packagemanagercore.h"
#include "protocol.h"
#include "remoteclient.h"
#include "remotefileenginehandler.h"
#include "settings.h"

#include <QtCore/QAtomicInteger>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Passes every connection on to the server and counts the packets that
// clients send: each is one request with one reply.
class CountingRelay : public QThread
{
public:
    // Blocks the creating thread until run() has passed its listen call, so that a client can be
    // pointed at m_path as soon as the constructor returns.
    CountingRelay(const QString &path, const QString &upstream)
        : m_path(path)
        , m_upstream(upstream)
    {
        start();
        m_ready.acquire();
    }
    // The thread must have ended before the members go, because run() and the handlers it installs
    // use them through this.
    ~CountingRelay() override
    {
        quit();
        wait();
    }
    // Both counters grow on the relay's thread and are read from the thread that measures. A
    // request is counted in the same handler that forwards it, before the relay can pass its reply
    // back, so a client that has its reply finds the request counted.
    int requests() const { return m_requests.loadRelaxed(); }
    int connections() const { return m_connections.loadRelaxed(); }
    // Call this between measurements, while no client is sending; otherwise requests of the
    // earlier step leak into the next count.
    void reset()
    {
        m_requests.storeRelaxed(0);
        m_connections.storeRelaxed(0);
    }

protected:
    // The server object is created here and not in the constructor so that it belongs to this
    // thread, whose event loop then delivers its signals and those of the sockets it hands out.
    void run() override
    {
        QLocalServer server;
        // A socket file left behind under this name would make listen fail, so it is removed
        // first.
        QLocalServer::removeServer(m_path);
        server.listen(m_path);
        // One signal may find several clients waiting, so the loop takes connections until none is
        // pending.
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
        m_connections.fetchAndAddRelaxed(1);
        // The upstream socket is a child of the client socket, so deleting the client at the end
        // of the connection deletes both.
        auto *upstream = new QLocalSocket(client);
        upstream->connectToServer(m_upstream);
        // Blocks the relay's thread for at most 5 s; other connections get nothing forwarded
        // meanwhile.
        upstream->waitForConnected(5000);
        // Bytes of a packet that has not fully arrived stay here between reads. The buffer is on
        // the heap because the handlers that share it outlive this call; the one for the client's
        // disconnection frees it.
        auto *pending = new QByteArray;
        QObject::connect(client, &QLocalSocket::readyRead, client, [this, client, upstream, pending] {
            const QByteArray data = client->readAll();
            // The bytes go on before they are parsed, so counting never holds back a packet that
            // has arrived in part.
            upstream->write(data);
            pending->append(data);
            // Length word (host order), then that many bytes.
            while (pending->size() >= 4) {
                qint32 length = 0;
                std::memcpy(&length, pending->constData(), sizeof length);
                // A read may end inside a packet or hold several. With 20 bytes pending and a
                // first length of 10, 14 bytes are removed and one request is counted; the 6 left
                // stay until the rest of the next packet arrives, unless its length is 2 or less.
                if (pending->size() < 4 + length)
                    break;
                pending->remove(0, 4 + length);
                m_requests.fetchAndAddRelaxed(1);
            }
        });
        // Replies pass through uncounted, as the requests alone give the number of round trips.
        QObject::connect(upstream, &QLocalSocket::readyRead, upstream,
                         [client, upstream] { client->write(upstream->readAll()); });
        QObject::connect(client, &QLocalSocket::disconnected, client, [client, upstream, pending] {
            upstream->disconnectFromServer();
            delete pending;
            // Deletion is deferred because this runs inside a signal of the client itself.
            client->deleteLater();
        });
        // When the server ends a connection, the client has to see it end too, as it would without
        // a relay.
        QObject::connect(upstream, &QLocalSocket::disconnected, client,
                         &QLocalSocket::disconnectFromServer);
    }

    // Both paths are set before the thread starts and not changed afterwards, so the thread reads
    // them without a lock.
    QString m_path;
    QString m_upstream;
    QSemaphore m_ready;
    QAtomicInteger<int> m_requests = 0;
    QAtomicInteger<int> m_connections = 0;
};

// Writes count small files, 200 to a folder: f0 to f199 go into d0, f200 starts d1, and 20000
// files fill d0 to d99. Each folder is made just before its first file. Folders that an earlier
// round left in place are used again.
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

// Returns the milliseconds for removing the files one by one. The active flag of the client
// decides whether the calls go to the server, and it is off again on return, so the next makeFiles
// runs in the process's own rights.
double timedRemoval(const QStringList &files, bool elevated)
{
    Tavlo::RemoteClient::instance().setActive(elevated);
    const double start = Bench::nowMs();
    // Failed removals do not change the returned time; the count makes them show on stderr.
    int removed = 0;
    for (const QString &path : files)
        removed += QFile::remove(path) ? 1 : 0;
    const double elapsed = Bench::nowMs() - start;
    Tavlo::RemoteClient::instance().setActive(false);
    if (removed != files.size())
        std::fprintf(stderr, "removed %d of %lld files\n", removed, qlonglong(files.size()));
    return elapsed;
}

// The same files as an extraction's undo removes them: the files, then
// their folders, as the installation listed them.
double timedUndo(const QString &root, const QStringList &files, bool elevated)
{
    // The folders are read from disk and put behind the files, since a folder can go only once it
    // is empty. With 20000 files the list has 20100 entries.
    QStringList listed = files;
    for (const QString &folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        listed.append(root + QLatin1Char('/') + folder);
    // No extraction ran here and content.7z is not written, so the list that an installation would
    // have recorded is set by hand.
    Tavlo::ExtractArchiveOperation undo(nullptr);
    undo.setArguments({ root + QStringLiteral("/content.7z"), root });
    undo.setValue(QStringLiteral("files"), listed);
    Tavlo::RemoteClient::instance().setActive(elevated);
    const double start = Bench::nowMs();
    undo.undoOperation();
    const double elapsed = Bench::nowMs() - start;
    Tavlo::RemoteClient::instance().setActive(false);
    // Checks the outcome on disk, outside the timed part and with the client inactive again. A
    // root that is gone altogether also gives an empty list.
    const QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (!left.isEmpty())
        std::fprintf(stderr, "the undo left %lld entries\n", qlonglong(left.size()));
    return elapsed;
}

// install() passes this option to the subject, and main() recognizes by it that it runs as the
// subject and not as the benchmark.
const char SubjectOption[] = "--install-subject";

// The installer's core, as the wizard builds it, in a copy of this program
// that carries the corpus installer's content. Arguments: target, cache,
// socket, key, base binary.
int runSubject(const QStringList &a)
{
    Tavlo::init();
    const TestSupport::InstallerContent content = TestSupport::registerInstallerContent(
        QCoreApplication::applicationFilePath(), Tavlo::BinaryContent::BinaryCookie);
    Tavlo::PackageManagerCore core(content.marker, content.operations, QString(), a.at(2), a.at(3),
                                   Tavlo::Protocol::Mode::Debug,
                                   { { QStringLiteral("TargetDir"), a.at(0) } }, false);
    core.setTavloBaseBinary(a.at(4));
    // Nobody is there to answer in this child process, so messages, licenses and the command
    // confirmation are accepted in advance.
    core.autoAcceptMessageBoxes();
    core.setAutoAcceptLicenses();
    core.setAutoConfirmCommand();
    // The cache lies in the folder that install() made for this side, and the path is set before
    // the reset so that the reset applies to it.
    core.settings().setLocalCachePath(a.at(1));
    core.resetLocalCache(true);
    const Tavlo::PackageManagerCore::Status status = core.installDefaultComponentsSilently();
    if (status != Tavlo::PackageManagerCore::Success)
        std::fprintf(stderr, "The installation failed: %s\n", qPrintable(core.error()));
    return status == Tavlo::PackageManagerCore::Success ? 0 : 1;
}

// Needs root for the chown. The mode is set explicitly because the umask limits what mkpath gives.
// Only the last folder of the path gets owner and mode, so callers make the parents first; the
// owner's number serves as the group too.
bool makeFolder(const QString &path, uid_t owner, mode_t mode)
{
    return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), owner, owner) == 0
        && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Has to be the uid of the account that setpriv is given by name, since the folders and the
// server's SUDO_UID use this number.
constexpr uid_t Nobody = 65534;

// One installation into <side>/opt/BenchSDK, opt being root's and 0755, as
// nobody through the server or as root alone.
Bench::Run install(const QString &work, const QString &subject, const QString &socket,
                   const QString &key, bool elevated)
{
    const QString side = work + (elevated ? QStringLiteral("/elevated") : QStringLiteral("/root"));
    // Each run starts from an empty tree, so no run finds files or a cache of the one before, and
    // the copy to base finds no existing file, which QFile::copy would refuse to overwrite.
    QDir(side).removeRecursively();
    const uid_t user = elevated ? Nobody : 0;
    const QString base = side + QStringLiteral("/base");
    // The side folder comes first as the parent of the others. With opt owned by root and 0755,
    // nobody cannot create BenchSDK in it, which is what makes the server necessary; cache, home
    // and tmp belong to the installing user.
    if (!makeFolder(side, 0, 0755) || !makeFolder(side + QStringLiteral("/opt"), 0, 0755)
        || !makeFolder(side + QStringLiteral("/cache"), user, 0755)
        || !makeFolder(side + QStringLiteral("/home"), user, 0755)
        || !makeFolder(side + QStringLiteral("/tmp"), user, 0755)
        || !QFile::copy(Bench::installerExecutable(TAVLO_INSTALLER), base)) {
        return Bench::Run();
    }
    QStringList command;
    if (elevated) {
        // Clearing the groups matters because the process would otherwise keep root's
        // supplementary groups and the access they give.
        command = QStringList { QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                                QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups") };
    }
    // The order is fixed by the readers: main() expects nine arguments with home at argv[7] and
    // tmp at argv[8], and runSubject() gets the list from the target on, with base at index 4.
    // Both sides receive the same socket and key; they differ in the user.
    command << subject << QLatin1String(SubjectOption) << side + QStringLiteral("/opt/BenchSDK")
            << side + QStringLiteral("/cache") << socket << key << base
            << side + QStringLiteral("/home") << side + QStringLiteral("/tmp");
    return Bench::runProcess(command);
}

// The installation half; false when it could not be measured.
bool benchInstall(qint64 totalMiB, int components, int runs)
{
    if (::geteuid() != 0 || !Bench::haveTools({ "setpriv" })) {
        std::fprintf(stderr, "The installation half needs root and setpriv\n");
        return false;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench-elevatedinstall-XXXXXX"));
    // QTemporaryDir makes its folder accessible to the owner alone, so nobody could not reach the
    // subject or the cache without this mode.
    if (!work.isValid() || ::chmod(QFile::encodeName(work.path()).constData(), 0755) != 0)
        return false;
    const QString repository = work.filePath(QStringLiteral("repository"));
    QString error;
    // The size is computed in 64 bits: the default 2048 MiB is 2147483648 bytes, one more than a
    // 32-bit int holds.
    if (!Bench::writeRepository(repository, components, totalMiB * 1024 * 1024,
                                QStringLiteral("content.tar.gz"), &error)) {
        std::fprintf(stderr, "Cannot write the repository: %s\n", qPrintable(error));
        return false;
    }
    QString subject;
    // The subject is built on this very program, so starting it enters main() here. It needs 0755
    // because nobody has to execute it.
    if (!Bench::makeInstaller(work.path(), repository, QCoreApplication::applicationFilePath(),
                              &subject)
        || ::chmod(QFile::encodeName(subject).constData(), 0755) != 0) {
        std::fprintf(stderr, "Cannot write the subject\n");
        return false;
    }

    // A root server that serves nobody, as one that nobody's
    // authorization tool started; it lives through the whole half.
    const QString socket = work.filePath(QStringLiteral("srv"));
    const QString key = QStringLiteral("bench-elevated-install-corpus");
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SUDO_UID"), QString::number(Nobody));
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(TAVLO_INSTALLER),
                 { QStringLiteral("--start-server"), QStringLiteral("DEBUG,%1,%2").arg(socket, key) });
    // Waits for the socket file to appear, 200 times 50 ms or 10 s at most.
    for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i)
        QThread::msleep(50);

    Bench::print(QStringLiteral("install_components"), components, "components");
    Bench::print(QStringLiteral("install_content"), double(totalMiB), "MiB");
    Bench::Pairs pairs;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        const Bench::Run elevated = install(work.path(), subject, socket, key, true);
        const Bench::Run root = install(work.path(), subject, socket, key, false);
        // Both trees must hold the same number of bytes. The test for more than zero keeps two
        // empty trees from passing as equal, and one differing run leaves same false for good.
        const qint64 bytes = Bench::extractedBytes(work.filePath(QStringLiteral("elevated/opt/BenchSDK")));
        same = same && bytes > 0
            && bytes == Bench::extractedBytes(work.filePath(QStringLiteral("root/opt/BenchSDK")));
        pairs.add(elevated, root);
    }
    server.kill();
    server.waitForFinished(10000);
    // Times are printed only if every pair succeeded, so a failed installation cannot show up as a
    // fast one.
    if (!pairs.ok || !same) {
        std::fprintf(stderr, "An installation failed or the two differ\n");
        return false;
    }
    pairs.printTime(QStringLiteral("install_elevated"), QStringLiteral("root"));
    pairs.printCpu(QStringLiteral("install_elevated"), QStringLiteral("root"));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Nobody's own folders come last, set before Qt reads them.
    if (argc == 9 && qstrcmp(argv[1], SubjectOption) == 0) {
        qputenv("HOME", argv[7]);
        qputenv("TMPDIR", argv[8]);
        QCoreApplication app(argc, argv);
        return runSubject(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    // Text that is not a number becomes 0. For the file or component count that ends in the usage
    // message and exit code 2; for the MiB it leaves the installation out.
    const qint64 installMiB = argc > 2 ? QByteArray(argv[2]).toLongLong() : 2048;
    const int components = argc > 3 ? QByteArray(argv[3]).toInt() : 500;
    const int runs = Bench::runsFromEnvironment(3);
    if (count <= 0 || installMiB < 0 || components <= 0) {
        std::fprintf(stderr, "usage: bench_elevatedinstall [files [MiB [components]]]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString key = QStringLiteral("bench-elevated-install");
    if (!Bench::startElevatedServer(dir.path(), key))
        return 1;
    // Declared after dir, so the relay stops before the folder with its socket is removed.
    CountingRelay relay(dir.filePath(QStringLiteral("relay")), dir.filePath(QStringLiteral("srv")));
    // The client talks to the server through the relay from here on.
    Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
    client.setActive(false);
    // Any value counts, even 0, because only the variable's presence is tested. The relay then
    // runs unused.
    const bool relayed = !qEnvironmentVariableIsSet("BENCH_NO_RELAY");
    client.init(dir.filePath(relayed ? QStringLiteral("relay") : QStringLiteral("srv")), key,
                Tavlo::Protocol::Mode::Debug, Tavlo::Protocol::StartAs::User);
    // Qt consults a file engine handler from its construction to its destruction, so this object
    // has to stay in scope for all elevated removals below.
    Tavlo::RemoteFileEngineHandler handler;

    QList<double> plain;
    QList<double> elevated;
    int requests = 0;
    int connections = 0;
    for (int run = 0; run < runs; ++run) {
        plain.append(timedRemoval(makeFiles(dir.filePath(QStringLiteral("plain")), count), false));
        const QStringList files = makeFiles(dir.filePath(QStringLiteral("elevated")), count);
        // Reset after the files are made, so that the counts cover the removal alone.
        relay.reset();
        elevated.append(timedRemoval(files, true));
        // Overwritten in each round: the printed counts are those of the last one, while the times
        // are medians over all.
        requests = relay.requests();
        connections = relay.connections();
    }

    const double plainMs = Bench::median(plain);
    const double elevatedMs = Bench::median(elevated);
    Bench::print(QStringLiteral("remove_files"), count, "files");
    Bench::print(QStringLiteral("remove_plain"), plainMs, "ms");
    Bench::print(QStringLiteral("remove_elevated"), elevatedMs, "ms");
    Bench::print(QStringLiteral("remove_elevated_vs_plain"), elevatedMs / plainMs, "x");
    if (relayed) {
        // With 20000 files, 40000 counted requests print as 2.
        Bench::print(QStringLiteral("remove_requests_per_file"), double(requests) / count,
                     "requests");
        Bench::print(QStringLiteral("remove_connections"), connections, "connections");
    }

    // The removal an uninstallation does: the extraction's undo.
    plain.clear();
    elevated.clear();
    for (int run = 0; run < runs; ++run) {
        const QString plainRoot = dir.filePath(QStringLiteral("plain"));
        // The undo takes the folders away as well, so makeFiles creates them anew for every round.
        plain.append(timedUndo(plainRoot, makeFiles(plainRoot, count), false));
        const QString elevatedRoot = dir.filePath(QStringLiteral("elevated"));
        const QStringList files = makeFiles(elevatedRoot, count);
        relay.reset();
        elevated.append(timedUndo(elevatedRoot, files, true));
        requests = relay.requests();
    }
    const double undoPlainMs = Bench::median(plain);
    const double undoElevatedMs = Bench::median(elevated);
    Bench::print(QStringLiteral("undo_plain"), undoPlainMs, "ms");
    Bench::print(QStringLiteral("undo_elevated"), undoElevatedMs, "ms");
    Bench::print(QStringLiteral("undo_elevated_vs_plain"), undoElevatedMs / undoPlainMs, "x");
    if (relayed)
        Bench::print(QStringLiteral("undo_requests_per_file"), double(requests) / count, "requests");
    // Runs last, so the removal results are already printed if the installation half fails and the
    // exit code becomes 1.
    if (installMiB > 0 && !benchInstall(installMiB, components, runs))
        return 1;
    return 0;
}
