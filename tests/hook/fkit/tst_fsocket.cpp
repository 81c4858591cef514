#include "fakehostresolver.h"
#include "fsocket.h"
#include "loopbackpeer.h"
#include "refusingsocketcreator.h"

#include <QtTest/QtTest>

#include <netinet/tcp.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace LoopbackPeer;

class tst_FSocket : public QObject
{
    Q_OBJECT

private:
    // A connected pair: ours, and the peer's end from a plain listener.
    bool connectedPair(FSocket *socket, Fd *peer)
    {
        quint16 port = 0;
        Fd listener = bound(AF_INET, 0, true, &port);
        if (!listener.isValid() || !socket->connectToHost(FHostAddress::ipv4LoopbackAddress(), port, true))
            return false;
        *peer = accepted(listener.get());
        return peer->isValid();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A write to a reset peer must not raise it; the default action would end the test.
        QVERIFY(std::signal(SIGPIPE, SIG_DFL) != SIG_ERR);
    }

    void peerClosedReadsZero()
    {
        FSocket socket;
        Fd peer;
        QVERIFY(connectedPair(&socket, &peer));
        QVERIFY(sendAll(peer.get(), "abc"));
        peer.reset();
        QVERIFY(waitReadable(socket.descriptor(), 5000));
        char buffer[16];
        QCOMPARE(socket.readBlock(buffer, sizeof buffer), 3);
        QCOMPARE(socket.readBlock(buffer, sizeof buffer), 0);
        QVERIFY(!socket.isValid());
        QCOMPARE(socket.error(), int(FSocket::NoError));
        QCOMPARE(socket.localPort(), quint16(0));
        QCOMPARE(socket.peerAddress(), FHostAddress());
    }

    void resetPeerWritesZero()
    {
        FSocket socket;
        Fd peer;
        QVERIFY(connectedPair(&socket, &peer));
        reset(peer);
        QVERIFY(waitReadable(socket.descriptor(), 5000));
        const QByteArray data(1000, 'x');
        int n = 0;
        // The first send may still go into the buffer before the reset is seen.
        for (int i = 0; i < 3 && socket.isValid(); ++i)
            n = socket.writeBlock(data.constData(), int(data.size()));
        QCOMPARE(n, 0);
        QVERIFY(!socket.isValid());
        QCOMPARE(socket.error(), int(FSocket::NoError));
    }

    void wouldBlock()
    {
        FSocket socket;
        Fd peer;
        QVERIFY(connectedPair(&socket, &peer));
        socket.setBlocking(false);
        QVERIFY(!socket.isBlocking());
        char buffer[16];
        QCOMPARE(socket.readBlock(buffer, sizeof buffer), -1);
        QCOMPARE(socket.error(), int(FSocket::NoError));
        QVERIFY(socket.isValid());
        bool timedOut = false;
        QCOMPARE(socket.waitForMore(0, &timedOut), 0);
        QVERIFY(timedOut);
        QVERIFY(sendAll(peer.get(), "12345"));
        QCOMPARE(socket.waitForMore(5000, &timedOut), 5);
        QVERIFY(!timedOut);
    }

    // One call never sends more than twice the send buffer.
    void writeChunkLimit()
    {
        FSocket socket;
        Fd peer;
        QVERIFY(connectedPair(&socket, &peer));
        socket.setBlocking(false);
        socket.setSendBufferSize(4096);
        const int limit = 2 * socket.sendBufferSize();
        const QByteArray data(4 * 1024 * 1024, 'x');
        const int n = socket.writeBlock(data.constData(), int(data.size()));
        QVERIFY2(n > 0 && n <= limit, qPrintable(QString::number(n)));
    }

    void connectRefused_data()
    {
        QTest::addColumn<QList<QByteArray>>("addresses");
        QTest::newRow("one address") << QList<QByteArray> { "127.0.0.1" };
        // The last attempt's error is what the caller sees, though every
        // failed attempt's descriptor was closed.
        QTest::newRow("each address refuses") << QList<QByteArray> { "::1", "127.0.0.1" };
    }

    void connectRefused()
    {
        QFETCH(QList<QByteArray>, addresses);
        quint16 port = 0;
        Fd holder4 = bound(AF_INET, 0, false, &port);
        Fd holder6 = bound(AF_INET6, port, false);
        QVERIFY(holder4.isValid() && holder6.isValid());
        FakeHostResolver resolver;
        resolver.add("runner.test", addresses);
        FSocket socket;
        QVERIFY(!socket.connectToHost(QStringLiteral("runner.test"), port));
        QCOMPARE(socket.error(), int(FSocket::ConnectionRefusedError));
        QCOMPARE(socket.errorCode(), ECONNREFUSED);
        QCOMPARE(socket.errorString(), QString::fromLocal8Bit(std::strerror(ECONNREFUSED)));
        QVERIFY(!socket.isValid());
    }

    void connectByName()
    {
        quint16 port = 0;
        Fd listener = bound(AF_INET, 0, true, &port);
        FakeHostResolver resolver;
        resolver.add("runner.test", { "127.0.0.1" });
        FSocket socket;
        QVERIFY(socket.connectToHost(QStringLiteral("runner.test"), port));
        QVERIFY(socket.isBlocking());
        QCOMPARE(socket.peerPort(), port);
        QCOMPARE(socket.peerAddress(), FHostAddress::ipv4LoopbackAddress());
        QVERIFY(socket.localPort() != 0);

        FSocket unknown;
        QVERIFY(!unknown.connectToHost(QStringLiteral("nowhere.test"), port));
        QCOMPARE(unknown.error(), int(FSocket::HostNotFoundError));
    }

    void nonBlockingConnect_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<int>("error");
        QTest::newRow("accepted") << true << int(FSocket::NoError);
        QTest::newRow("refused") << false << int(FSocket::ConnectionRefusedError);
    }

    void nonBlockingConnect()
    {
        QFETCH(bool, listening);
        quint16 port = 0;
        Fd peer = bound(AF_INET, 0, listening, &port);
        FSocket socket;
        socket.setBlocking(false);
        const bool started = socket.connectToHost(FHostAddress::ipv4LoopbackAddress(), port, false);
        if (started) {
            pollfd entry { socket.descriptor(), POLLOUT, 0 };
            QVERIFY(::poll(&entry, 1, 5000) == 1);
            socket.finishNonBlockingConnect();
        }
        QTEST(socket.error(), "error");
        QVERIFY(!socket.isBlocking());
    }

    void emptyAccept()
    {
        FSocket listener;
        listener.setBlocking(false);
        QVERIFY(listener.bind(FHostAddress::ipv4LoopbackAddress(), 0));
        QVERIFY(listener.listen(1));
        QCOMPARE(listener.accept(), -1);
        QCOMPARE(listener.error(), int(FSocket::NoError));

        Fd client = connected(AF_INET, listener.localPort());
        QVERIFY(waitReadable(listener.descriptor(), 5000));
        const int fd = listener.accept();
        QVERIFY(fd >= 0);
        FSocket adopted(fd);
        QCOMPARE(adopted.peerPort(), localPort(client.get()));
        QCOMPARE(adopted.localPort(), listener.localPort());
        QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }

    // The first error stays until close, and makes a connect fail at once.
    void firstErrorWins()
    {
        quint16 port = 0;
        Fd holder = bound(AF_INET, 0, true, &port);
        FSocket socket;
        QVERIFY(!socket.bind(FHostAddress::ipv4LoopbackAddress(), port));
        QCOMPARE(socket.error(), int(FSocket::AddressInUseError));
        QCOMPARE(socket.errorCode(), EADDRINUSE);
        QVERIFY(!socket.connectToHost(FHostAddress::ipv4LoopbackAddress(), port, true));
        QCOMPARE(socket.error(), int(FSocket::AddressInUseError));
        QCOMPARE(socket.errorCode(), EADDRINUSE);
        char byte;
        QCOMPARE(socket.readBlock(&byte, 1), -1); // would block on the unconnected socket: nothing recorded
        QCOMPARE(socket.errorCode(), EADDRINUSE);
        socket.close();
        QCOMPARE(socket.error(), int(FSocket::NoError));
        QCOMPARE(socket.errorString(), QStringLiteral("Unknown Error"));
        QVERIFY(socket.connectToHost(FHostAddress::ipv4LoopbackAddress(), port, true));
    }

    void withoutDescriptor()
    {
        FSocket socket;
        char byte = 0;
        QCOMPARE(socket.readBlock(nullptr, 1), -1);
        QCOMPARE(socket.error(), int(FSocket::NoError));
        QCOMPARE(socket.writeBlock(&byte, 1), -1);
        QCOMPARE(socket.error(), int(FSocket::SystemError));
        QCOMPARE(socket.accept(), -1);
        QCOMPARE(socket.shutdown(), -1);
        QCOMPARE(socket.bytesAvailable(), -1);
        QCOMPARE(socket.sendBufferSize(), -1);
        QVERIFY(socket.isBlocking());
        QVERIFY(!socket.listen(1));
    }

    void optionsReachNewDescriptors()
    {
        FSocket socket;
        socket.setBlocking(false);
        socket.setReceiveBufferSize(65536);
        socket.setTcpNoDelay(true);
        QVERIFY(socket.bind(FHostAddress::ipv4LoopbackAddress(), 0));
        QVERIFY(!socket.isBlocking());
        QVERIFY(socket.receiveBufferSize() >= 65536);
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        QCOMPARE(::getsockopt(socket.descriptor(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
        QCOMPARE(noDelay, 1);
        QVERIFY(::fcntl(socket.descriptor(), F_GETFD) & FD_CLOEXEC);
        socket.close();
        QCOMPARE(socket.localPort(), quint16(0));
        QVERIFY(socket.bind(FHostAddress::ipv4LoopbackAddress(), 0));
        QVERIFY(!socket.isBlocking());
    }

    void bindWithoutIPv6_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("local");
        QTest::newRow("any falls back to IPv4") << "::" << true << "0.0.0.0";
        QTest::newRow("loopback does not") << "::1" << false << "0.0.0.0";
    }

    void bindWithoutIPv6()
    {
        QFETCH(QString, address);
        QFETCH(bool, bound);
        RefusingSocketCreator noIPv6(AF_INET6);
        FSocket socket;
        QCOMPARE(socket.bind(FHostAddress::fromString(address).value(), 0), bound);
        QTEST(socket.localAddress().toString(), "local");
        if (bound) {
            QCOMPARE(socket.error(), int(FSocket::NoError));
            QVERIFY(socket.localPort() != 0);
        } else {
            QCOMPARE(socket.error(), int(FSocket::SystemError));
            QCOMPARE(socket.errorCode(), EAFNOSUPPORT);
        }
    }

    // A dual-stack socket on :: serves IPv4 peers as mapped addresses.
    void dualStack()
    {
        FSocket listener;
        QVERIFY(listener.bind(FHostAddress::ipv6AnyAddress(), 0));
        QVERIFY(listener.listen(1));
        Fd client = connected(AF_INET, listener.localPort());
        QVERIFY(client.isValid());
        FSocket adopted(listener.accept());
        QVERIFY(adopted.peerAddress().isMapped());
        QCOMPARE(adopted.peerAddress().toStringWithPort(adopted.peerPort()),
                 QStringLiteral("[::ffff:127.0.0.1]:%1").arg(localPort(client.get())));
    }

    void waitForDisconnected_data()
    {
        QTest::addColumn<bool>("peerCloses");
        QTest::newRow("peer closes") << true;
        QTest::newRow("peer stays") << false;
    }

    void waitForDisconnected()
    {
        QFETCH(bool, peerCloses);
        FSocket socket;
        Fd peer;
        QVERIFY(connectedPair(&socket, &peer));
        QVERIFY(sendAll(peer.get(), QByteArray(2000, 'd'))); // discarded on the way
        if (peerCloses)
            ::shutdown(peer.get(), SHUT_WR);
        // A busy machine may take long over the bytes before the close.
        QCOMPARE(socket.waitForDisconnected(peerCloses ? 20000 : 200), peerCloses);
        QCOMPARE(socket.isValid(), !peerCloses);
    }
};

QTEST_GUILESS_MAIN(tst_FSocket)

#include "tst_fsocket.moc"
