#include "fsocket.h"
#include "iconnectionhandler.h"
#include "loginterface.h"
#include "loopbackpeer.h"
#include "tcpconnection.h"
#include "tcpconnectionlistener.h"
#include "tcpserver.h"

#include <QtTest/QtTest>

#include <cstring>
#include <memory>
#include <vector>

using namespace LoopbackPeer;
using namespace Wexel;

namespace {

class RecordingLog : public LogInterface
{
public:
    void vlog(int level, const char *format, va_list args) override
    {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        lines << QStringLiteral("%1 %2").arg(level).arg(QString::fromUtf8(text));
    }
    QStringList lines;
};

class Handler : public IConnectionHandler
{
public:
    ~Handler() override { qDeleteAll(connections); }
    void connectionEstablished(TCPConnection *connection) override { connections << connection; }
    QList<TCPConnection *> connections;
};

// Records what it hears; deletes the connection from inside the callback named
// by deleteOn, as the attach watcher does.
class Listener : public TCPConnectionListener
{
public:
    enum Event { None, Data, Written, Closed };

    void dataAvailable(const std::vector<char> &data) override
    {
        pieces << QByteArray(data.data(), int(data.size()));
        react(Data);
    }
    void dataWritten() override
    {
        ++written;
        react(Written);
    }
    void connectionClosed() override
    {
        ++closed;
        react(Closed);
    }

    QByteArray all() const { return pieces.join(); }

    QList<QByteArray> pieces;
    int written = 0;
    int closed = 0;
    Event deleteOn = None;
    TCPConnection *connection = nullptr;

private:
    void react(Event event)
    {
        if (event == deleteOn && connection) {
            delete connection;
            connection = nullptr;
        }
    }
};

// A server on 127.0.0.1 and one accepted connection with its runner end.
struct Accepted
{
    Accepted()
    {
        server.setConnectionHandler(&handler);
        if (!server.listen(FHostAddress::ipv4LoopbackAddress(), 0))
            return;
        peer = connected(AF_INET, server.port());
        QTRY_COMPARE_WITH_TIMEOUT(handler.connections.size(), 1, 5000);
        connection = handler.connections.takeFirst();
    }
    ~Accepted() { delete connection; }

    RecordingLog log;
    Handler handler;
    TCPServer server { &log };
    Fd peer;
    TCPConnection *connection = nullptr;
};

} // namespace

class tst_TCPServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    }

    void portZero()
    {
        RecordingLog log;
        TCPServer server(&log);
        QCOMPARE(server.port(), quint16(0));
        QVERIFY(!server.isListening());
        QVERIFY(server.listen(FHostAddress::ipv4LoopbackAddress(), 0));
        QVERIFY(server.isListening());
        QVERIFY(server.port() != 0);
        QCOMPARE(listeningAddresses(server.port()), QStringList { "127.0.0.1" });
        QVERIFY(log.lines.isEmpty());
    }

    void bindFails_data()
    {
        QTest::addColumn<int>("holderFamily");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("IPv4") << AF_INET << "127.0.0.1" << "127.0.0.1:%1";
        QTest::newRow("IPv6 any over a dual-stack holder") << AF_INET6 << "::" << "[::]:%1";
    }

    void bindFails()
    {
        QFETCH(int, holderFamily);
        QFETCH(QString, address);
        QFETCH(QString, shown);
        quint16 port = 0;
        Fd holder = bound(holderFamily, 0, true, &port);
        QVERIFY(holder.isValid());
        RecordingLog log;
        TCPServer server(&log);
        QVERIFY(!server.listen(FHostAddress::fromString(address).value(), port));
        QVERIFY(!server.isListening());
        QCOMPARE(server.port(), quint16(0));
        QCOMPARE(server.listenErrorCode(), EADDRINUSE);
        QCOMPARE(log.lines, QStringList { QStringLiteral("1 Error binding to host/port: %1. %2\n")
                                              .arg(shown.arg(port), QString::fromLocal8Bit(std::strerror(EADDRINUSE))) });
    }

    void secondListenReplaces()
    {
        RecordingLog log;
        Handler handler;
        TCPServer server(&log);
        server.setConnectionHandler(&handler);
        QVERIFY(server.listen(FHostAddress::ipv4LoopbackAddress(), 0));
        const quint16 first = server.port();
        QVERIFY(server.listen(FHostAddress::ipv4LoopbackAddress(), 0));
        QVERIFY(server.port() != first);
        QVERIFY(!connected(AF_INET, first).isValid());
        Fd client = connected(AF_INET, server.port());
        QTRY_COMPARE(handler.connections.size(), 1);
    }

    void noHandlerClosesAtOnce()
    {
        RecordingLog log;
        TCPServer server(&log);
        QVERIFY(server.listen(FHostAddress::ipv4LoopbackAddress(), 0));
        Fd client = connected(AF_INET, server.port());
        setNonBlocking(client.get());
        bool closed = false;
        QTRY_VERIFY((readAvailable(client.get(), &closed), closed));
    }

    // A wake-up with nothing pending, and one for another descriptor.
    void spuriousAccept()
    {
        RecordingLog log;
        TCPServer server(&log);
        QVERIFY(server.listen(FHostAddress::ipv4LoopbackAddress(), 0));
        int own = -1;
        for (int fd = 0; fd < 1024 && own < 0; ++fd) {
            int listening = 0;
            socklen_t length = sizeof listening;
            if (localPort(fd) == server.port()
                && ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening)
                own = fd;
        }
        QVERIFY(own >= 0);
        QVERIFY(QMetaObject::invokeMethod(&server, "incomingConnection", Q_ARG(int, own + 100)));
        QVERIFY(log.lines.isEmpty());
        QVERIFY(QMetaObject::invokeMethod(&server, "incomingConnection", Q_ARG(int, own)));
        QCOMPARE(log.lines, QStringList { "1 Could not accept incoming connection\n" });
        QVERIFY(server.isListening());
    }

    void earlyDataWaitsForListener()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        QByteArray sent;
        for (char c : { 'a', 'b', 'c' }) {
            const QByteArray piece(1500, c);
            QVERIFY(sendAll(accepted.peer.get(), piece));
            sent += piece;
            QTest::qWait(30); // read now, while nobody listens
        }
        Listener listener;
        accepted.connection->setListener(&listener);
        QCOMPARE(listener.pieces, QList<QByteArray> { sent });
        accepted.connection->setListener(nullptr);
        accepted.connection->setListener(&listener);
        QCOMPARE(listener.pieces.size(), 1); // handed over once, not kept
    }

    void readPieces_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("largest");
        QTest::newRow("no cap") << 0 << 4096;
        QTest::newRow("cap below the chunk") << 1000 << 1000;
        QTest::newRow("cap above the chunk") << 5000 << 4096;
    }

    void readPieces()
    {
        QFETCH(int, cap);
        QFETCH(int, largest);
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        accepted.connection->setListener(&listener);
        accepted.connection->setMaximumReadSize(size_t(cap));
        QByteArray sent;
        for (int i = 0; i < 10000; ++i)
            sent += char('a' + i % 26);
        QVERIFY(sendAll(accepted.peer.get(), sent));
        QTRY_COMPARE(listener.all(), sent);
        int biggest = 0;
        for (const QByteArray &piece : qAsConst(listener.pieces))
            biggest = qMax(biggest, int(piece.size()));
        QVERIFY2(biggest <= largest, qPrintable(QString::number(biggest)));
        QVERIFY(listener.pieces.size() >= (10000 + largest - 1) / largest);
    }

    // A wake-up with nothing to read keeps the connection.
    void wouldBlockReadKeepsConnection()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        accepted.connection->setListener(&listener);
        QVERIFY(QMetaObject::invokeMethod(accepted.connection, "readDeviceData"));
        QCOMPARE(listener.closed, 0);
        QVERIFY(accepted.connection->isOpen());
        QVERIFY(sendAll(accepted.peer.get(), "later"));
        QTRY_COMPARE(listener.all(), QByteArray("later"));
    }

    void writtenAtOnce()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        accepted.connection->setListener(&listener);
        QVERIFY(accepted.connection->queue(std::string("hello")));
        QCOMPARE(listener.written, 1); // before queue() returned
        QCOMPARE(accepted.connection->queueSize(), size_t(0));
        QVERIFY(waitPending(accepted.peer.get(), 5));
        QCOMPARE(readAvailable(accepted.peer.get()), QByteArray("hello"));
    }

    void backPressureKeepsOrder()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        accepted.connection->setListener(&listener);
        const QByteArray first(16 * 1024 * 1024, '1');
        QVERIFY(accepted.connection->queue(first.constData(), size_t(first.size())));
        QVERIFY(accepted.connection->queueSize() > 0);
        QCOMPARE(listener.written, 0);
        QVERIFY(accepted.connection->queue("second", 6));
        QByteArray received;
        setNonBlocking(accepted.peer.get());
        QTRY_VERIFY_WITH_TIMEOUT((received += readAvailable(accepted.peer.get()), received.size() == first.size() + 6),
                                 20000);
        QCOMPARE(received, first + "second");
        QTRY_COMPARE(listener.written, 1);
        QCOMPARE(accepted.connection->queueSize(), size_t(0));
    }

    void peerCloses()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        accepted.connection->setListener(&listener);
        QVERIFY(sendAll(accepted.peer.get(), "bye"));
        accepted.peer.reset();
        QTRY_COMPARE(listener.closed, 1);
        QCOMPARE(listener.all(), QByteArray("bye"));
        QVERIFY(!accepted.connection->isOpen());
        QTest::qWait(20);
        QCOMPARE(listener.closed, 1);
    }

    void queueToGonePeer()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        accepted.connection->setListener(&listener);
        reset(accepted.peer);
        QTest::qWait(20);
        bool queued = true;
        for (int i = 0; i < 3 && queued && listener.closed == 0; ++i)
            queued = accepted.connection->queue(std::string(1000, 'q'));
        QVERIFY(listener.closed >= 1);
    }

    void listenerDeletesConnection_data()
    {
        QTest::addColumn<int>("deleteOn");
        QTest::newRow("data") << int(Listener::Data);
        QTest::newRow("written") << int(Listener::Written);
        QTest::newRow("closed") << int(Listener::Closed);
    }

    // Every path calls the listener last; ASan sees any later touch.
    void listenerDeletesConnection()
    {
        QFETCH(int, deleteOn);
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        listener.deleteOn = Listener::Event(deleteOn);
        listener.connection = accepted.connection;
        accepted.connection = nullptr;
        listener.connection->setListener(&listener);
        if (deleteOn == Listener::Written) {
            const QByteArray big(16 * 1024 * 1024, 'w');
            QVERIFY(listener.connection->queue(big.constData(), size_t(big.size())));
            setNonBlocking(accepted.peer.get());
            QTRY_VERIFY_WITH_TIMEOUT((readAvailable(accepted.peer.get()), !listener.connection), 20000);
        } else {
            QVERIFY(sendAll(accepted.peer.get(), "x"));
            if (deleteOn == Listener::Closed)
                accepted.peer.reset();
            QTRY_VERIFY(!listener.connection);
        }
        QTest::qWait(20);
    }

    void detach()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        QVERIFY(sendAll(accepted.peer.get(), "unread"));
        QTest::qWait(30);
        const QByteArray big(16 * 1024 * 1024, 'b');
        QVERIFY(accepted.connection->queue(big.constData(), size_t(big.size())));
        const quint16 peerPort = accepted.connection->peerPort();
        QCOMPARE(peerPort, localPort(accepted.peer.get()));
        std::unique_ptr<FSocket> socket(accepted.connection->detachSocket());
        QVERIFY(socket && socket->isValid());
        QVERIFY(!socket->isBlocking());
        QVERIFY(!accepted.connection->isOpen());
        QCOMPARE(accepted.connection->peerPort(), quint16(0));
        QCOMPARE(accepted.connection->peerHost(), FHostAddress());
        QCOMPARE(socket->peerPort(), peerPort);
        // The socket goes on: a new byte reaches it, the unread ones do not.
        QVERIFY(sendAll(accepted.peer.get(), "!"));
        QVERIFY(waitReadable(socket->descriptor(), 5000));
        char byte = 0;
        QCOMPARE(socket->readBlock(&byte, 1), 1);
        QCOMPARE(byte, '!');
    }

    void close()
    {
        Accepted accepted;
        QVERIFY(accepted.connection);
        Listener listener;
        accepted.connection->setListener(&listener);
        accepted.connection->close();
        QCOMPARE(listener.closed, 1);
        QVERIFY(!accepted.connection->isOpen());
        setNonBlocking(accepted.peer.get());
        bool closed = false;
        QTRY_VERIFY((readAvailable(accepted.peer.get(), &closed), closed));
    }
};

QTEST_GUILESS_MAIN(tst_TCPServer)

#include "tst_tcpserver.moc"
