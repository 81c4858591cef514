/*
 * Exercises the message channels over real loopback TCP connections, plus the null channel and the
 * in-process direct pair. Most TCP tests build a ChannelPair, push raw bytes or resets through its
 * plain peer socket, and check what the channel reports through its signals, return values and
 * error texts. Messages are built by frame() and are compared with their length word included.
 * Some steps need the Qt event loop to run, others check what happens before it does, so the
 * choice between a direct call, a blocking wait and a QTest wait is part of what is tested.
 */
#include "directmessagechannel.h"
#include "fakehostresolver.h"
#include "fsocket.h"
#include "loopbackpeer.h"
#include "nullmessagechannel.h"
#include "tcpmessagechannel.h"

#include <QtTest/QtTest>

#include <atomic>
#include <memory>
#include <sys/resource.h>
#include <thread>

using namespace LoopbackPeer;
using Wexel::TCPMessageChannel;

// Lets the data-driven tests store lists of byte arrays in their columns and fetch them back.
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

// Puts a big-endian 32-bit length in front of the body. The length counts its own four bytes:
// frame("hello") is 9 bytes long and starts 00 00 00 09, and an empty body gives 00 00 00 04.
QByteArray frame(const QByteArray &body)
{
    QByteArray message(4, '\0');
    message += body;
    const quint32 length = quint32(message.size());
    message[0] = char(length >> 24);
    message[1] = char(length >> 16);
    message[2] = char(length >> 8);
    message[3] = char(length);
    return message;
}

// A channel on an accepted, non-blocking socket, as the hook gets it, and the
// runner's end as a plain blocking socket.
struct ChannelPair
{
    // Connecting before accepting works in one thread because the kernel completes the handshake
    // for a listening socket. The lambdas below capture this, so a pair must stay where it was
    // constructed.
    ChannelPair()
    {
        quint16 port = 0;
        Fd listener = bound(AF_INET, 0, true, &port);
        peer = connected(AF_INET, port);
        auto *socket = new FSocket(accepted(listener.get()).release());
        socket->setBlocking(false);
        // Noted before the channel takes the socket over, so that tests can query the kernel about
        // it directly, even after the channel has closed.
        descriptor = socket->descriptor();
        channel.reset(new TCPMessageChannel(socket));
        QObject::connect(channel.get(), &Wexel::AsyncMessageChannel::messageArrived,
                         [this](const QByteArray &m) { messages << m; });
        QObject::connect(channel.get(), &Wexel::AsyncMessageChannel::channelClosed, [this] { ++closed; });
    }

    // Waits until the channel's socket holds count bytes, so that one
    // dispatch reads them all.
    bool pending(int count) { return waitPending(descriptor, count); }

    Fd peer;
    int descriptor = -1;
    std::unique_ptr<TCPMessageChannel> channel;
    QList<QByteArray> messages;
    // A count and not a flag, so that tests can tell one channelClosed() from a repeated one.
    int closed = 0;
};

// What the descriptor names ("socket:[inode]"), empty once it is closed.
QString descriptorTarget(int descriptor)
{
    // The inode is part of the name, so a descriptor number that has been reused for another
    // socket still compares as different.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
}

// User plus system time of the calling thread alone; reader or writer threads of a test do not
// count.
qint64 threadCpuMsecs()
{
    rusage usage;
    ::getrusage(RUSAGE_THREAD, &usage);
    // The microseconds of both parts are added before the division, so a carry is kept: 1 s +
    // 600000 us user and 500000 us system give 1000 + 1100 = 2100 ms.
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

} // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. init() is the exception: it runs before every test and every row.
class tst_MessageChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The pattern matches any warning that has text, so a test that expects one must call
        // ignoreMessage() beforehand. The setting lasts for a single test function, which is why
        // it is made here and not once for the whole run.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    }

    void frames_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("expected");

        const QByteArray hello = frame("hello");
        const QByteArray big = frame(QByteArray(100000, 'b'));
        // A frame with no body is still a message: the four bytes of the length word are
        // delivered.
        QTest::newRow("empty message") << QList<QByteArray> { frame({}) } << QList<QByteArray> { frame({}) };
        QTest::newRow("two in one write")
            << QList<QByteArray> { hello + frame("second") } << QList<QByteArray> { hello, frame("second") };
        QList<QByteArray> bytes;
        // Nine bytes of the first frame and three of the next frame's five, sent as twelve pieces.
        // The last three do not even complete a length word, so nothing may be delivered for them.
        for (char c : hello + frame("x").left(3))
            bytes << QByteArray(1, c);
        QTest::newRow("split byte by byte, the next one's start kept")
            << bytes << QList<QByteArray> { hello };
        // The frame is 100004 bytes long, sent as 70000 and 30004, so the first piece ends inside
        // the body.
        QTest::newRow("large") << QList<QByteArray> { big.left(70000), big.mid(70000) } << QList<QByteArray> { big };
    }

    // Through the notifier, as in the event loop.
    void frames()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, expected);
        ChannelPair pair;
        for (const QByteArray &piece : pieces) {
            QVERIFY(sendAll(pair.peer.get(), piece));
            // Runs the event loop between pieces, giving the notifier a chance to read an
            // incomplete frame.
            QTest::qWait(1);
        }
        QTRY_COMPARE(pair.messages, expected);
        // QTRY_COMPARE stops at the first match. The extra wait and second comparison catch a
        // message delivered once too often.
        QTest::qWait(20);
        QCOMPARE(pair.messages, expected);
        QVERIFY(pair.channel->isOpen());
        QCOMPARE(pair.closed, 0);
    }

    void twoFramesOneDispatch()
    {
        ChannelPair pair;
        const QByteArray data = frame("one") + frame("two");
        QVERIFY(sendAll(pair.peer.get(), data));
        // Both frames, 7 + 7 bytes, must have arrived first; otherwise a single dispatch could
        // rightly deliver just one.
        QVERIFY(pair.pending(int(data.size())));
        QVERIFY(pair.channel->dispatchMessages());
        QCOMPARE(pair.messages, (QList<QByteArray> { frame("one"), frame("two") }));
    }

    void invalidPrefix_data()
    {
        QTest::addColumn<int>("length");
        // The length word counts itself, so 4 is the smallest valid value and 0 to 3 are all
        // invalid.
        for (int length = 0; length < 4; ++length)
            QTest::addRow("%d", length) << length;
    }

    // The bad word stays in the buffer: every later dispatch ends the channel again.
    void invalidPrefix()
    {
        QFETCH(int, length);
        ChannelPair pair;
        // A valid frame goes ahead of the bad word, to show that what precedes the error is still
        // delivered.
        QVERIFY(sendAll(pair.peer.get(), frame("ok") + QByteArray(3, '\0') + char(length) + "rest"));
        // One ignoreMessage() covers one warning, so it is repeated before each call that meets
        // the bad word again. An expected warning that does not come fails the test as well.
        QTest::ignoreMessage(QtWarningMsg, "Invalid message size prefix");
        QTRY_COMPARE(pair.closed, 1);
        QCOMPARE(pair.messages, QList<QByteArray> { frame("ok") });
        QVERIFY(!pair.channel->isOpen());
        QTest::ignoreMessage(QtWarningMsg, "Invalid message size prefix");
        QVERIFY(!pair.channel->dispatchMessages());
        QCOMPARE(pair.closed, 2);
        QTest::ignoreMessage(QtWarningMsg, "Invalid message size prefix");
        QCOMPARE(pair.channel->waitForSingleMessage(0).errorMessage(), QStringLiteral("Connection is closed"));
    }

    void waitForSingleMessage()
    {
        ChannelPair pair;
        // A timeout is no failure of the channel: the same channel goes on to receive below.
        QCOMPARE(pair.channel->waitForSingleMessage(0).errorMessage(), QStringLiteral("Timeout expired"));

        // Both frames go out in one call while the main thread is already waiting, so the wait has
        // to return the first and keep the second for later.
        std::thread writer([&] { QThread::msleep(50); sendAll(pair.peer.get(), frame("a") + frame("b")); });
        const auto first = pair.channel->waitForSingleMessage(-1);
        writer.join();
        QCOMPARE(first.value(), frame("a"));
        QCOMPARE(pair.messages, QList<QByteArray> { frame("a") }); // delivered through the signal too
        // Zero bytes left in the socket means that the second frame was read along with the first.
        QVERIFY(pair.pending(0));
        // Already buffered: no wait, and delivered again through the signal.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(pair.channel->waitForSingleMessage(5000).value(), frame("b"));
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(pair.messages.size(), 2);

        ::shutdown(pair.peer.get(), SHUT_WR);
        // The wait that discovers the end names the peer and emits channelClosed(); a later wait
        // finds the channel already closed and gives the other text.
        QCOMPARE(pair.channel->waitForSingleMessage(5000).errorMessage(), QStringLiteral("Peer closed the connection"));
        QCOMPARE(pair.closed, 1);
        QCOMPARE(pair.channel->waitForSingleMessage(0).errorMessage(), QStringLiteral("Connection is closed"));
    }

    // A notifier activation with nothing to read is the peer's end, not a
    // reason to be called again and again.
    void peerEndThroughNotifier()
    {
        ChannelPair pair;
        QVERIFY(sendAll(pair.peer.get(), frame("last")));
        // The end of the stream comes behind the frame's bytes, so the channel has to deliver
        // "last" before it reports the close.
        pair.peer.reset();
        QTRY_COMPARE(pair.closed, 1);
        QCOMPARE(pair.messages, QList<QByteArray> { frame("last") });
        QVERIFY(!pair.channel->isOpen());
        QVERIFY(!pair.channel->enqueueMessage(frame("late")));
    }

    void handlerDeletesChannel_data()
    {
        QTest::addColumn<bool>("throughNotifier");
        QTest::newRow("explicit dispatch") << false;
        QTest::newRow("notifier") << true;
    }

    void handlerDeletesChannel()
    {
        QFETCH(bool, throughNotifier);
        ChannelPair pair;
        // The handler deletes the channel, so the pair must give up ownership or its unique_ptr
        // would delete it a second time.
        TCPMessageChannel *channel = pair.channel.release();
        int delivered = 0;
        connect(channel, &Wexel::AsyncMessageChannel::messageArrived, channel, [&](const QByteArray &) {
            ++delivered;
            delete channel;
        });
        // The second frame is the trap: once the handler has deleted the channel, the dispatch
        // loop must not touch it again, so the count has to stay at 1.
        const QByteArray data = frame("one") + frame("two");
        QVERIFY(sendAll(pair.peer.get(), data));
        if (throughNotifier) {
            QTRY_COMPARE(delivered, 1);
            QTest::qWait(20); // the notifier's deferred deletion runs
        } else {
            QVERIFY(pair.pending(int(data.size())));
            // False tells the caller that the channel can no longer be used, here because it is
            // gone.
            QVERIFY(!channel->dispatchMessages());
        }
        QCOMPARE(delivered, 1);
    }

    void send()
    {
        ChannelPair pair;
        QByteArray message = frame("payload");
        message[0] = 'x'; // the channel writes the length word itself
        QVERIFY(pair.channel->enqueueMessage(message));
        // The length word is corrected on the wire only; the caller's array keeps its 'x'.
        QCOMPARE(message.at(0), 'x');
        QVERIFY(waitPending(pair.peer.get(), int(message.size())));
        QCOMPARE(readAvailable(pair.peer.get()), frame("payload"));
        QVERIFY(!pair.channel->enqueueMessage("abc")); // no room for the length word
    }

    void sendToResetPeer()
    {
        ChannelPair pair;
        reset(pair.peer);
        // The reset makes the socket readable, so this waits until it has arrived before anything
        // is sent.
        QVERIFY(waitReadable(pair.descriptor, 5000));
        bool sent = true;
        for (int i = 0; i < 3 && sent; ++i)
            sent = pair.channel->enqueueMessage(frame(QByteArray(1000, 's')));
        QVERIFY(!sent);
        // No event loop has run since the failure. The send reports it by its return value,
        // without channelClosed() from inside the call.
        QCOMPARE(pair.closed, 0);
        QVERIFY(!pair.channel->isOpen());
        QVERIFY(!pair.channel->dispatchMessages());
    }

    void sendStall()
    {
        ChannelPair pair;
        QCOMPARE(pair.channel->sendStallTimeout(), 10000);
        // Long enough that filling the socket's buffers, which costs CPU
        // under the sanitizers, is a small part of the wait.
        pair.channel->setSendStallTimeout(1500);
        QTest::ignoreMessage(QtWarningMsg,
            "IPC::sendData: couldn't write to socket for 10s, assume that the peer closed the connection");
        // The peer never reads, and 32 MiB is meant to be far more than the socket buffers take,
        // so the send has to stall.
        const QByteArray message = frame(QByteArray(32 * 1024 * 1024, 'z'));
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuBefore = threadCpuMsecs();
        QVERIFY(!pair.channel->enqueueMessage(message));
        const qint64 elapsed = timer.elapsed();
        // With 1500 ms of waiting, the CPU limit below is at least 750 ms.
        QVERIFY(elapsed >= 1500);
        // The send waits for the socket to take more; it does not spin.
        QVERIFY2(threadCpuMsecs() - cpuBefore < elapsed / 2,
                 qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(threadCpuMsecs() - cpuBefore).arg(elapsed)));
        // Unlike after a reset by the peer, a stalled blocking send has emitted channelClosed() by
        // the time it returns.
        QCOMPARE(pair.closed, 1);
        QVERIFY(!pair.channel->isOpen());
    }

    // A slow reader that keeps taking bytes is no stall.
    void slowReaderIsNoStall()
    {
        ChannelPair pair;
        // Long enough that filling the socket's buffers, which costs CPU
        // under the sanitizers, is a small part of the wait.
        pair.channel->setSendStallTimeout(1500);
        const QByteArray message = frame(QByteArray(8 * 1024 * 1024, 'm'));
        QByteArray received;
        std::thread reader([&] {
            // The message is 8 MiB + 4 bytes, so reading it takes at least 129 receives of 64 KiB,
            // each after a 2 ms pause. The sender meets a full socket repeatedly, but never for
            // the whole stall time.
            char buffer[65536];
            while (received.size() < message.size()) {
                QThread::msleep(2);
                const ssize_t n = ::recv(pair.peer.get(), buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                received.append(buffer, int(n));
            }
        });
        const bool sent = pair.channel->enqueueMessage(message);
        // Joined before any check: a failing QVERIFY returns from the function, and destroying a
        // thread that is still joinable terminates the program. The join also makes it valid to
        // read received here.
        reader.join();
        QVERIFY(sent);
        QCOMPARE(received, message);
    }

    // Queued, a send to a peer that reads nothing returns at once; the
    // channel ends from the event loop once the peer took nothing for the
    // stall time, and says so once.
    void queuedSendStall()
    {
        ChannelPair pair;
        pair.channel->setQueuedWrites(true);
        pair.channel->setSendStallTimeout(1000);
        QTest::ignoreMessage(QtWarningMsg,
            "IPC::sendData: couldn't write to socket for 10s, assume that the peer closed the connection");
        QVERIFY(pair.channel->enqueueMessage(frame(QByteArray(32 * 1024 * 1024, 'q'))));
        QVERIFY(pair.channel->bytesToWrite() > 0);
        QVERIFY(pair.channel->isOpen());
        QCOMPARE(pair.closed, 0);
        // The stall is noticed from the event loop, which this wait keeps running; a plain sleep
        // would never see the channel close.
        QVERIFY(QTest::qWaitFor([&] { return pair.closed > 0; }, 20000));
        QVERIFY(!pair.channel->isOpen());
        // What could not be sent is dropped when the channel ends.
        QCOMPARE(pair.channel->bytesToWrite(), 0);
        QTest::qWait(50);
        QCOMPARE(pair.closed, 1);
    }

    // What is queued goes out in order as the peer reads, and an owner's
    // close writes the rest before the peer sees the end.
    void queuedSendDrains_data()
    {
        QTest::addColumn<bool>("closeWhileQueued");
        QTest::newRow("read out") << false;
        QTest::newRow("closed while queued") << true;
    }

    void queuedSendDrains()
    {
        QFETCH(bool, closeWhileQueued);
        ChannelPair pair;
        pair.channel->setQueuedWrites(true);
        // Two messages of different letters, so that bytes sent out of order show up in the final
        // comparison.
        const QByteArray first = frame(QByteArray(24 * 1024 * 1024, 'a'));
        const QByteArray second = frame(QByteArray(8 * 1024 * 1024, 'b'));
        QVERIFY(pair.channel->enqueueMessage(first));
        QVERIFY(pair.channel->enqueueMessage(second));
        QVERIFY(pair.channel->bytesToWrite() > 0);
        QByteArray received;
        // Set by the reader thread and polled by the main thread, which has to keep its event loop
        // running because the queue is written from there. Joining the reader straight away would
        // stop the writes it is waiting for.
        std::atomic<bool> ended{false};
        std::thread reader([&] {
            char buffer[65536];
            for (;;) {
                QThread::msleep(1);
                const ssize_t n = ::recv(pair.peer.get(), buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                received.append(buffer, int(n));
                // In the "read out" row the channel stays open and no end arrives, so the reader
                // stops by size: 32 MiB plus two length words, 33554440 bytes. In the other row it
                // reads on to the end, which shows that the close came after the queued data.
                if (!closeWhileQueued && received.size() == first.size() + second.size())
                    break;
            }
            ended = true;
        });
        if (closeWhileQueued)
            pair.channel->close();
        const bool done = QTest::qWaitFor([&] { return ended.load(); }, 30000);
        reader.join();
        QVERIFY(done);
        QCOMPARE(received.size(), first.size() + second.size());
        QVERIFY(received == first + second);
        QCOMPARE(pair.closed, 0);
        if (!closeWhileQueued)
            QCOMPARE(pair.channel->bytesToWrite(), 0);
    }

    // No channelClosed(); the channel lets go of its socket.
    void ownerClose()
    {
        ChannelPair pair;
        QVERIFY(pair.channel->localPort() != 0);
        // Reads until the channel ends its side, then closes the other end.
        std::thread peer([&] {
            char buffer[512];
            while (::recv(pair.peer.get(), buffer, sizeof buffer, 0) > 0) { }
            pair.peer.reset();
        });
        pair.channel->close();
        peer.join();
        QCOMPARE(pair.closed, 0);
        QVERIFY(!pair.channel->isOpen());
        QVERIFY(!pair.channel->enqueueMessage(frame("x")));
        // The local address and port are cleared by the close, while the peer's port can still be
        // asked for.
        QCOMPARE(pair.channel->localPort(), quint16(0));
        QCOMPARE(pair.channel->localAddress(), FHostAddress());
        QVERIFY(pair.channel->peerPort() != 0);
    }

    // The runner resets while the hook writes: the channel ends, once, and
    // only after the send has returned, so its receivers may delete the sender.
    void peerResetDuringSend()
    {
        ChannelPair pair;
        // Lingering switched on with a time of zero makes closing the socket send a reset instead
        // of an orderly end.
        const linger reset{1, 0};
        QVERIFY(::setsockopt(pair.peer.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0);
        pair.peer.reset();
        const QByteArray big = frame(QByteArray(1 << 20, 'r'));
        bool sent = true;
        for (int i = 0; i < 20 && sent; ++i)
            sent = pair.channel->enqueueMessage(big);
        QVERIFY(!sent);
        QVERIFY(!pair.channel->isOpen());
        // The failed send has closed the channel but not yet announced it; the signal comes from
        // the event loop in the next check.
        QCOMPARE(pair.closed, 0);
        QTRY_COMPARE(pair.closed, 1);
        // A further send on the closed channel must not announce the end again, which the wait
        // below would reveal.
        QVERIFY(!pair.channel->enqueueMessage(frame("x")));
        QTest::qWait(20);
        QCOMPARE(pair.closed, 1);
    }

    // A peer that keeps its end open holds nobody: close() returns at once,
    // and the socket closes when the peer does.
    void closeDoesNotWaitForThePeer()
    {
        ChannelPair pair;
        const QString socket = descriptorTarget(pair.descriptor);
        QVERIFY(socket.contains(QLatin1String("socket:")));
        // Far longer than the five seconds QTRY_VERIFY waits by default, so the close seen below
        // is caused by the peer and not by this timeout.
        pair.channel->setCloseTimeout(60000);
        QCOMPARE(TCPMessageChannel::DefaultCloseTimeout, 30000);
        pair.channel->close();
        QVERIFY(!pair.channel->isOpen());
        char byte = 0;
        QCOMPARE(::recv(pair.peer.get(), &byte, 1, 0), ssize_t(0)); // the end of sending arrived
        // Still open for the peer's last words until it closes.
        QVERIFY(sendAll(pair.peer.get(), frame("late")));
        pair.peer.reset();
        QTRY_VERIFY(descriptorTarget(pair.descriptor) != socket);
        QCOMPARE(pair.closed, 0);
    }

    void connectTo()
    {
        quint16 port = 0;
        Fd listener = bound(AF_INET, 0, true, &port);
        // On success the result holds a plain pointer that the caller has to own.
        auto result = TCPMessageChannel::connectTo(QStringLiteral("127.0.0.1"), port);
        QVERIFY2(!result.isError(), qPrintable(result.errorMessage()));
        std::unique_ptr<TCPMessageChannel> channel(result.value());
        Fd peer = accepted(listener.get());
        QVERIFY(QString::fromStdString(channel->debugName())
                    .contains(QRegularExpression(QStringLiteral("^TCP\\(fd=\\d+,addr=127\\.0\\.0\\.1:%1,peer=127\\.0\\.0\\.1:%2\\)$")
                                                     .arg(channel->localPort()).arg(port))));
        QCOMPARE(channel->peerAddress(), FHostAddress::ipv4LoopbackAddress());
        QVERIFY(channel->enqueueMessage(frame("hi")));
        QVERIFY(waitPending(peer.get(), 6));
        QCOMPARE(readAvailable(peer.get()), frame("hi"));
        QVERIFY(sendAll(peer.get(), frame("back")));
        QCOMPARE(channel->waitForSingleMessage(5000).value(), frame("back"));
    }

    void connectToFails_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing listens") << "127.0.0.1" << "Connection refused";
        QTest::newRow("unknown name") << "nowhere.test" << "Host name not found";
    }

    void connectToFails()
    {
        QFETCH(QString, host);
        QFETCH(QString, reason);
        FakeHostResolver resolver;
        // The only name the resolver knows. "nowhere.test" has no entry and fails at the lookup,
        // while the other row gets as far as the connection attempt.
        resolver.add("127.0.0.1", { "127.0.0.1" });
        quint16 port = 0;
        // Bound but not listening: the port stays taken, so no other program can start to listen
        // on it and the connection is refused.
        Fd holder = bound(AF_INET, 0, false, &port);
        const auto result = TCPMessageChannel::connectTo(Wexel::SocketAddress { host, port });
        QCOMPARE(result.errorMessage(),
                 QStringLiteral("Could not connect to Wexel server at host %1, port %2: %3").arg(host).arg(port).arg(reason));
        QCOMPARE(result.value(), nullptr);
    }

    void unconnectedSocket()
    {
        QTest::ignoreMessage(QtDebugMsg, "TCPIPC:setSocket: Unconnected socket for IPC");
        // A channel given an unconnected socket is closed from the start, and each call fails at
        // once instead of waiting for a connection.
        TCPMessageChannel channel(new FSocket);
        QVERIFY(!channel.isOpen());
        QVERIFY(!channel.enqueueMessage(frame("x")));
        QVERIFY(!channel.dispatchMessages());
        QCOMPARE(channel.waitForSingleMessage(0).errorMessage(), QStringLiteral("Connection is closed"));
    }

    void nullChannel()
    {
        Wexel::NullMessageChannel channel;
        QVERIFY(!channel.isOpen());
        QVERIFY(!channel.enqueueMessage(frame("x")));
        QVERIFY(!channel.dispatchMessages());
        // Even with -1, which lets a TCP channel wait without limit, the null channel answers
        // immediately.
        QCOMPARE(channel.waitForSingleMessage(-1).errorMessage(), QStringLiteral("Channel not connected"));
        QCOMPARE(channel.debugName(), std::string("NULL()"));
        QCOMPARE(channel.localPort(), quint16(0));
        QCOMPARE(channel.peerAddress(), FHostAddress());
    }

    void directPair()
    {
        // The two halves come as plain pointers and get separate owners, so one can be destroyed
        // before the other.
        auto [first, second] = Wexel::DirectMessageChannel::channelPair();
        std::unique_ptr<Wexel::DirectMessageChannel> a(first), b(second);
        QList<QByteArray> atB, atA;
        connect(b.get(), &Wexel::AsyncMessageChannel::messageArrived, [&](const QByteArray &m) { atB << m; });
        connect(a.get(), &Wexel::AsyncMessageChannel::messageArrived, [&](const QByteArray &m) { atA << m; });
        // The explicit size is needed because the data starts with zero bytes. The length word
        // arrives as four zeros: the direct channel does not fill it in as the TCP channel does.
        QVERIFY(a->enqueueMessage(QByteArray("\0\0\0\0raw", 7)));
        QCOMPARE(atB, QList<QByteArray> { QByteArray("\0\0\0\0raw", 7) }); // before the send returned, unchanged
        // Closing one half stops its own sending only; the partner can still deliver to it, as
        // "still" shows.
        a->close();
        QVERIFY(!a->isOpen());
        QVERIFY(!a->enqueueMessage("late"));
        QVERIFY(b->enqueueMessage("still"));
        QCOMPARE(atA, QList<QByteArray> { "still" });
        QCOMPARE(a->debugName(), std::string("Direct()"));
        // A side whose partner is gone is closed, not dangling.
        b.reset();
        QVERIFY(!a->enqueueMessage("gone"));
    }
};

// Supplies a main() with a QCoreApplication, enough for socket notifiers and timers without a GUI.
// The moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_MessageChannels)

#include "tst_messagechannels.moc"
