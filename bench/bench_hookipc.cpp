// The runner protocol against its peers in the same run:
// - a small blocking call to the runner stand-in in a child process against
//   a bare QTcpSocket echo of the same bytes through the same child, both
//   without delay, as medians of alternating round trips;
// - a 10 MiB body through the chunked sender into a discarding channel
//   against compress2 at the default level, and the receiver against
//   uncompress, for text and for random bytes.
// With --serve the program is that child: it prints "ports: <runner> <echo>".

#include "benchutils.h"

#include "chunkedmessagereceiver.h"
#include "chunkedmessagesender.h"
#include "ipc.h"
#include "nullmessagechannel.h"
#include "runnerstandin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <zlib.h>

using namespace Wexel;
using namespace Wexel::IPCMessage;

namespace {

// Keeps or drops the frames it is given.
class SinkChannel : public NullMessageChannel
{
public:
    bool isOpen() const override { return true; }
    // Frames keep the order in which the sender hands them over. The result is true whether or not
    // the frame is kept, so a sender sees no difference between the two modes.
    bool enqueueMessage(QByteArray message) override
    {
        if (keep)
            frames.append(message);
        return true;
    }
    // Set this before the sender writes: frames that arrive while it is off are gone.
    bool keep = false;
    QList<QByteArray> frames;
};

// Prints the ports only once both servers listen, so the parent may connect as soon as it has read
// the line. After that the event loop runs until the parent kills the process.
int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunnerStandIn runner;
    runner.setAnswer(QStringLiteral("echo"), RunnerAnswer{ RunnerAnswer::Echo, {}, {} });
    QTcpServer echo;
    QObject::connect(&echo, &QTcpServer::newConnection, [&echo] {
        while (QTcpSocket *socket = echo.nextPendingConnection()) {
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Echoes whatever has arrived, so one frame may go back in several pieces. With the
            // socket as context object, the connection ends with the socket.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
        }
    });
    const quint16 runnerPort = runner.listen();
    if (runnerPort == 0 || !echo.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::printf("ports: %u %u\n", unsigned(runnerPort), unsigned(echo.serverPort()));
    // Into a pipe stdout is block buffered. Without the flush the line would stay here while the
    // event loop runs, and the parent would give up waiting.
    std::fflush(stdout);
    return app.exec();
}

Header plainHeader()
{
    Header h;
    h.destination = ServerAddress;
    h.type = CallMessage;
    h.source = 2;
    h.callId = 1;
    return h;
}

// The bytes of a call as the endpoint sends it.
QByteArray callFrame(const QString &name, const ArgumentList &arguments)
{
    // Only the first frame is returned, so the call has to be small enough to fit into one. The
    // frame is taken after close(), when the sender has nothing left to hand over.
    SinkChannel channel;
    channel.keep = true;
    ChunkedMessageSender sender(&channel, plainHeader());
    sender.open(QIODevice::WriteOnly);
    QDataStream stream(&sender);
    stream.setVersion(StreamVersion);
    writeCall(stream, name, arguments);
    sender.close();
    return channel.frames.first();
}

// Any failure returns without printing a ratio; the caller goes on with the compression cases
// either way.
void roundTrips(quint16 runnerPort, quint16 echoPort, int rounds)
{
    IPCClientData data;
    data.kind = 4;
    const auto connected = IPC::connectTo(QStringLiteral("127.0.0.1"), runnerPort, data);
    if (connected.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(connected.errorMessage()));
        return;
    }
    std::unique_ptr<IPC> ipc(connected.value());
    QTcpSocket echo;
    echo.connectToHost(QHostAddress::LocalHost, echoPort);
    if (!echo.waitForConnected(5000))
        return;
    echo.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    const ArgumentList arguments{ 42, QStringLiteral("small") };
    const QByteArray bytes = callFrame(QStringLiteral("echo"), arguments);
    QList<double> ours, peer;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        // This time includes packing the arguments and unpacking the answer, while the echo peer
        // sends bytes packed before the loop.
        const QVariant answer = ipc->call(QStringLiteral("echo"), arguments);
        const double callUs = clock.nsecsElapsed() / 1e3;
        if (answer.toInt() != 42)
            return;
        clock.restart();
        echo.write(bytes);
        // Hands the bytes to the system at once instead of leaving them in the socket's buffer
        // until the wait below.
        echo.flush();
        qint64 got = 0;
        // TCP may split the echo: 100 bytes can come as 60 and 40, so the loop adds up the pieces.
        // A wait of 5 s without data ends it with a short count, which gives up the whole
        // measurement below.
        while (got < bytes.size() && echo.waitForReadyRead(5000))
            got += echo.readAll().size();
        const double echoUs = clock.nsecsElapsed() / 1e3;
        if (got != bytes.size())
            return;
        if (i >= 10) { // the first rounds warm up
            ours.append(callUs);
            peer.append(echoUs);
        }
    }
    Bench::Pairs().printRatio(QStringLiteral("hookipc_roundtrip"), QStringLiteral("tcpecho"), ours, peer, "us");
}

// The fixed seed gives the same bytes on every run. Whole 32-bit words are filled, so a size that
// is no multiple of 4 would keep up to three zero bytes at the end.
QByteArray randomContent(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

void compression(const QString &kind, const QByteArray &body, int rounds)
{
    QList<double> sendOurs, sendPeer, receiveOurs, receivePeer;
    for (int i = 0; i < rounds; ++i) {
        const auto send = [&body](SinkChannel *sink) {
            ChunkedMessageSender sender(sink, plainHeader());
            sender.open(QIODevice::WriteOnly);
            sender.write(body);
            sender.close();
        };
        SinkChannel discard;
        QElapsedTimer clock;
        clock.start();
        send(&discard);
        sendOurs.append(clock.nsecsElapsed() / 1e6);
        // The receiver's frames, untimed.
        SinkChannel sink;
        sink.keep = true;
        send(&sink);

        // compressBound is the worst case, so even random bytes, which do not shrink, fit.
        QByteArray packed(int(compressBound(uLong(body.size()))), '\0');
        // Goes into compress2 as the room available and comes out as the packed length, which
        // uncompress needs below.
        uLongf packedSize = uLongf(packed.size());
        clock.restart();
        compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(body.constData()), uLong(body.size()), Z_DEFAULT_COMPRESSION);
        sendPeer.append(clock.nsecsElapsed() / 1e6);

        // Both inflate into a buffer of the body's size.
        QByteArray unpackedOurs(body.size(), '\0');
        clock.restart();
        {
            // Building and destroying the receiver lies inside the timed part, as does handing it
            // every frame before the first read.
            ChunkedMessageReceiver receiver;
            for (const QByteArray &frame : qAsConst(sink.frames))
                receiver.addChunk(frame);
            receiver.open(QIODevice::ReadOnly);
            qint64 used = 0;
            // got starts at 1 only to enter the loop. A read of 0 or -1 ends it, and qMax keeps
            // the -1 from being taken off used.
            for (qint64 got = 1; got > 0 && used < unpackedOurs.size(); used += qMax<qint64>(got, 0))
                got = receiver.read(unpackedOurs.data() + used, unpackedOurs.size() - used);
        }
        receiveOurs.append(clock.nsecsElapsed() / 1e6);

        QByteArray unpacked(body.size(), '\0');
        uLongf unpackedSize = uLongf(unpacked.size());
        clock.restart();
        uncompress(reinterpret_cast<Bytef *>(unpacked.data()), &unpackedSize,
                   reinterpret_cast<const Bytef *>(packed.constData()), packedSize);
        receivePeer.append(clock.nsecsElapsed() / 1e6);
        // One wrong body drops this kind altogether, including the rounds already timed.
        if (unpackedOurs != body || unpacked != body) {
            std::fprintf(stderr, "%s: bodies differ\n", qPrintable(kind));
            return;
        }
    }
    const Bench::Pairs pairs;
    pairs.printRatio(QStringLiteral("hookipc_send_") + kind, QStringLiteral("compress2"), sendOurs, sendPeer, "ms");
    pairs.printRatio(QStringLiteral("hookipc_receive_") + kind, QStringLiteral("uncompress"), receiveOurs,
                     receivePeer, "ms");
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the application object because serve() creates its own, and a process may have
    // only one.
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0)
        return serve(argc, argv);
    QCoreApplication app(argc, argv);
    Bench::unsetProxyVariables();

    QProcess child;
    // The child's errors show up on our stderr, while its stdout stays readable for the ports
    // line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--serve") });
    if (!child.waitForStarted() || !child.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the serving child did not start\n");
        return 1;
    }
    // "ports: 40001 40002" splits into three parts, with the runner's port at index 1 and the
    // echo's at 2.
    const QList<QByteArray> ports = child.readLine().trimmed().split(' ');
    if (ports.size() != 3) {
        std::fprintf(stderr, "the serving child did not listen\n");
        return 1;
    }
    roundTrips(quint16(ports.at(1).toUInt()), quint16(ports.at(2).toUInt()), Bench::runsFromEnvironment(2000));
    // The child never leaves its event loop by itself. Waiting for its end also keeps it from
    // running beside the compression timings.
    child.kill();
    child.waitForFinished();

    const int size = 10 << 20;
    // 2000 round trips give 10 rounds here; 400 would give 2, which is raised to 3.
    const int rounds = qMax(3, Bench::runsFromEnvironment(2000) / 200);
    compression(QStringLiteral("text"), Bench::textContent(size, 1), rounds);
    compression(QStringLiteral("random"), randomContent(size), rounds);
    return 0;
}
