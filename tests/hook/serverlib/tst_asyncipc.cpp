/*
 * Runs AsyncIPC endpoints and handshakers inside one process over pairs of direct channels, and
 * checks who is answered, how often and with what text. A call leaves the hook endpoint as frames,
 * reaches the runner's handler, and the reply returns to the listener, normally before asyncCall()
 * is back, so most checks need no event loop. Only timeouts and deferred deletion do. Where
 * malformed, interleaved or partial traffic is needed, the runner endpoint is replaced by
 * hand-made frames. Listeners and handlers have to outlive the endpoints that hold their
 * addresses.
 */
#include "asyncipc.h"
#include "chunkedmessagesender.h"
#include "directmessagechannel.h"
#include "ipchandshaker.h"
#include "recordingipchandler.h"
#include "recordingmessagechannel.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <memory>
#include <new>

using namespace Wexel;
using namespace Wexel::IPCMessage;

namespace {

IPCClientData clientData(qint32 id)
{
    IPCClientData data;
    data.id = id;
    return data;
}

Header header(quint32 destination, quint32 type, quint32 source, qint32 callId, quint32 flags = 0)
{
    Header h;
    h.destination = destination;
    h.type = type;
    h.source = source;
    h.callId = callId;
    h.flags = flags;
    return h;
}

// The frames of one message as a peer would send them.
QList<QByteArray> framesOf(const Header &h, const std::function<void(QDataStream &)> &write)
{
    RecordingMessageChannel channel;
    ChunkedMessageSender sender(&channel, h);
    sender.open(QIODevice::WriteOnly);
    QDataStream stream(&sender);
    // The payload has to be written with the stream version that the endpoint reads with.
    stream.setVersion(StreamVersion);
    write(stream);
    // The message is finished by closing the sender, so the frames are taken only after this.
    sender.close();
    return channel.frames;
}

// Makes one single frame without the chunking sender, so that a test can give it any body, even
// one that cannot be parsed. The first four bytes are then overwritten with the total size in
// big-endian order: a 4-byte body gives HeaderSize + 4.
QByteArray frame(const Header &h, const QByteArray &body = QByteArray())
{
    QByteArray bytes = createHeader(h) + body;
    qToBigEndian<quint32>(quint32(bytes.size()), bytes.data());
    return bytes;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    // The size is the seed, so a given size produces the same bytes in each run. Payloads that
    // must differ need different sizes.
    QRandomGenerator generator(size);
    for (char &c : bytes)
        c = char(generator.generate());
    return bytes;
}

// The hook (peer 2) and the runner (peer 1) on a direct pair.
struct Pair
{
    Pair()
    {
        const auto channels = DirectMessageChannel::channelPair();
        hookChannel = channels.first;
        runnerChannel = channels.second;
        hook.reset(new AsyncIPC(hookChannel, clientData(2), &hookHandler));
        runner.reset(new AsyncIPC(runnerChannel, clientData(1), &runnerHandler));
    }

    // Members are destroyed in reverse order, so the handlers, declared first, are still there
    // while the endpoints shut down.
    RecordingIPCHandler hookHandler;
    RecordingIPCHandler runnerHandler;
    DirectMessageChannel *hookChannel;
    DirectMessageChannel *runnerChannel;
    std::unique_ptr<AsyncIPC> hook;
    std::unique_ptr<AsyncIPC> runner;
};

// The runner side as bare frames: what reaches it is recorded, and the
// test writes to the hook frame by frame.
struct RawPair
{
    RawPair()
    {
        const auto channels = DirectMessageChannel::channelPair();
        runnerChannel.reset(channels.second);
        hook.reset(new AsyncIPC(channels.first, clientData(2), &hookHandler));
        // The lambda keeps this, so a RawPair has to stay where it was constructed. Everything the
        // hook sends ends up in received, in order of arrival.
        QObject::connect(runnerChannel.get(), &AsyncMessageChannel::messageArrived,
                         [this](const QByteArray &message) { received.append(message); });
    }

    RecordingIPCHandler hookHandler;
    std::unique_ptr<DirectMessageChannel> runnerChannel;
    std::unique_ptr<AsyncIPC> hook;
    QList<QByteArray> received;
};

class Acceptor : public IPCHandshaker
{
public:
    Acceptor() : IPCHandshaker(nullptr, 10000) {}
    // An empty rejection means accept. The accepted data comes back with id 2 whatever the client
    // sent, so a client that starts with id 0 can see that the answer was taken over.
    IPCClientDataResult acceptClientData(const IPCClientData &data) override
    {
        if (!rejection.isEmpty())
            return IPCClientDataResult::error(rejection);
        IPCClientData answer = data;
        answer.id = 2;
        return IPCClientDataResult::success(answer);
    }
    QString rejection;
};

class EndpointListener : public ResponseListener<AsyncIPC *>
{
public:
    // Counting the answers exposes a listener that is answered twice, which the stored result
    // alone would hide.
    void response(FunctionCallResult<AsyncIPC *> answer) override { result = answer; ++answers; }
    FunctionCallResult<AsyncIPC *> result;
    int answers = 0;
};

} // namespace

class tst_AsyncIPC : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    // An empty answer column means that the listener must stay silent. In the events, "call 2"
    // names the calling peer, not the call, whose id is 1; the final 1 in the "taken" entries
    // matches the call id.
    void callReachesListener_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("runnerEvents");
        QTest::newRow("values") << "values" << "call [1,x]" << QStringList{ "call 2 values [1,x]" };
        // An empty list is a result of its own and must arrive as "call []", not as a list with
        // one null value.
        QTest::newRow("empty list") << "empty" << "call []" << QStringList{ "call 2 empty [1,x]" };
        QTest::newRow("error reply") << "refuse" << "call nope" << QStringList{ "call 2 refuse [1,x]" };
        // An empty error text must not read as success.
        QTest::newRow("error reply without text")
            << "blank" << "call Call failed without a reason" << QStringList{ "taken blank 1" };
        QTest::newRow("taken by callRequest") << "taken" << QString() << QStringList{ "taken taken 1" };
    }

    void callReachesListener()
    {
        QFETCH(QString, function);
        QFETCH(QString, answer);
        QFETCH(QStringList, runnerEvents);
        // Listeners outlive the endpoints, which answer them at their end.
        QStringList log;
        RecordingListener listener(&log, QStringLiteral("call"));
        Pair pair;
        using R = FunctionCallResult<ArgumentList>;
        pair.runnerHandler.answers.insert(QStringLiteral("empty"), [](const ArgumentList &) { return R::success({}); });
        pair.runnerHandler.answers.insert(QStringLiteral("refuse"), [](const ArgumentList &) { return R::error("nope"); });
        pair.runnerHandler.takeCalls << QStringLiteral("taken");
        // A runner may send an error reply whose text is empty.
        if (function == QLatin1String("blank")) {
            pair.runnerHandler.takeCalls << QStringLiteral("blank");
            // Plays the part of a runner that answers by itself: it reads the call id from the
            // incoming header and sends back an error reply with an empty text. Without the same
            // id the hook could not match the reply to its call. The runner endpoint is the
            // context object, so the connection ends with it.
            QObject::connect(pair.runnerChannel, &AsyncMessageChannel::messageArrived, pair.runner.get(), [&](const QByteArray &m) {
                Header h;
                if (readHeader(m, &h) && h.type == CallMessage) {
                    for (const QByteArray &f : framesOf(header(2, ReplyMessage, 1, h.callId, ErrorFlag),
                                                        [](QDataStream &s) { s << QString(); }))
                        pair.runnerChannel->enqueueMessage(f);
                }
            });
        }
        // The direct channel delivers at once, so the reply has already been handled when this
        // returns and the log can be compared straight away.
        const int id = pair.hook->asyncCall(function, { 1, QStringLiteral("x") }, &listener);
        QCOMPARE(id, 1);
        QCOMPARE(pair.runnerHandler.events, runnerEvents);
        QCOMPARE(log, answer.isEmpty() ? QStringList() : QStringList{ answer });
        // A call taken without an answer is still pending here; its listener is answered only when
        // the pair is destroyed.
        QCOMPARE(pair.hook->isCallCompleted(id), !answer.isEmpty());
        // Sends and calls share the ids.
        QCOMPARE(pair.hook->send(QStringLiteral("note"), {}), 2);
        QCOMPARE(pair.runnerHandler.events.last(), QStringLiteral("send 2 note []"));
    }

    // A recording channel takes frames but never counts as open.
    void callThatCannotGoOut_data()
    {
        QTest::addColumn<int>("acceptCount");
        QTest::addColumn<QString>("text");
        // With 0 the very first frame is refused. With 10 there is ample room for this small call,
        // so what fails it is the channel not being open.
        QTest::newRow("refused") << 0 << "Call failed: Failed enqueing message chunk";
        QTest::newRow("taken, channel not open") << 10 << "Channel closed";
    }

    void callThatCannotGoOut()
    {
        QFETCH(int, acceptCount);
        QFETCH(QString, text);
        RecordingListener listener;
        auto *channel = new RecordingMessageChannel;
        channel->acceptCount = acceptCount;
        AsyncIPC ipc(channel, clientData(2));
        // The failure is reported twice over, by the return value -1 and by one answer to the
        // listener, which comes before the function returns.
        QCOMPARE(ipc.asyncCall(QStringLiteral("f"), {}, &listener), -1);
        QCOMPARE(listener.answers, 1);
        QCOMPARE(listener.last.errorMessage(), text);
        // Ids start at 1, so this is the id of the failed call; it must not stay pending.
        QVERIFY(ipc.isCallCompleted(1));
        QCOMPARE(ipc.send(QStringLiteral("f"), {}), -1);
    }

    // A handler that throws is answered once with the reason; the endpoint
    // goes on answering.
    void handlerThatThrowsIsAnswered()
    {
        Pair pair;
        using R = FunctionCallResult<ArgumentList>;
        // The return type has to be spelled out: the body only throws, so it would otherwise be
        // deduced as void.
        pair.runnerHandler.answers.insert(QStringLiteral("throws"), [](const ArgumentList &) -> R { throw std::bad_alloc(); });
        RecordingListener listener;
        pair.hook->asyncCall(QStringLiteral("throws"), {}, &listener);
        QCOMPARE(listener.answers, 1);
        QVERIFY(listener.last.isError());
        // The text is the function name followed by what(), which is "std::bad_alloc" in libstdc++
        // and libc++.
        QCOMPARE(listener.last.errorMessage(), QStringLiteral("throws threw std::bad_alloc"));
        RecordingListener after;
        // A second call on the same pair shows that the exception did not stop the endpoint.
        pair.hook->asyncCall(QStringLiteral("echo"), { 7 }, &after);
        QCOMPARE(after.answers, 1);
        QCOMPARE(after.last.value(), ArgumentList{ 7 });
    }

    void defaultHandlerAnswersOneNull()
    {
        // A handler that overrides nothing and no handler at all must look the same to the caller:
        // success with a single null value.
        for (const bool withHandler : { true, false }) {
            Pair pair;
            IPCResponseHandlerIface plain;
            pair.runner->setHandler(withHandler ? &plain : nullptr);
            RecordingListener listener;
            pair.hook->asyncCall(QStringLiteral("anything"), {}, &listener);
            QCOMPARE(listener.answers, 1);
            QVERIFY(!listener.last.isError());
            QCOMPARE(listener.last.value().size(), 1);
            QVERIFY(listener.last.value().first().isNull());
        }
    }

    // The text tells the listener why the call ended. Only a close that comes from the peer is
    // also reported to the handler and by signal; closing or destroying the endpoint oneself gives
    // neither.
    void pendingCallsAnsweredOnceInOrder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("handlerEvents");
        QTest::addColumn<int>("closedSignals");
        QTest::newRow("closeSocket") << "close" << "Connection closed" << QStringList() << 0;
        QTest::newRow("closed by peer") << "peer" << "Connection closed by peer" << QStringList{ "closed" } << 1;
        QTest::newRow("destroyed") << "destroy" << "IPC destroyed" << QStringList() << 0;
    }

    void pendingCallsAnsweredOnceInOrder()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QStringList, handlerEvents);
        QFETCH(int, closedSignals);
        Pair pair;
        pair.runnerHandler.keepOpen << QStringLiteral("slow");
        // One log shared by the three listeners records the order of the answers, which separate
        // counters could not show.
        QStringList log;
        RecordingListener first(&log, QStringLiteral("1")), second(&log, QStringLiteral("2")),
            third(&log, QStringLiteral("3"));
        pair.hook->asyncCall(QStringLiteral("slow"), {}, &first);
        // A last argument of 0 means no timeout, while the third call has a 50 ms timer running
        // when the connection ends. Both kinds must be answered by the shutdown itself.
        pair.hook->asyncCall(1, QStringLiteral("slow"), {}, &second, 0);
        pair.hook->asyncCall(1, QStringLiteral("slow"), {}, &third, 50);
        QSignalSpy closed(pair.hook.get(), &AsyncIPC::connectionClosed);
        pair.hookHandler.events.clear();
        // In each case all three listeners have to be answered before the statement is over, as
        // the log is compared without running the event loop.
        if (how == QLatin1String("close"))
            pair.hook->closeSocket();
        else if (how == QLatin1String("peer"))
            Q_EMIT pair.hookChannel->channelClosed();
        else
            pair.hook.reset();
        QCOMPARE(log, (QStringList{ "1 " + text, "2 " + text, "3 " + text }));
        QCOMPARE(pair.hookHandler.events, handlerEvents);
        QCOMPARE(closed.size(), closedSignals);
        // Neither the timer nor the runner's late answers reach them again.
        QTest::qWait(100);
        // These are the runner's answers to the three calls it kept open. By now the hook has
        // closed, lost its peer or been destroyed, and the log must stay at 3 entries.
        for (ResponseListener<ArgumentList> *waiting : pair.runnerHandler.waiting)
            waiting->success({});
        QCOMPARE(log.size(), 3);
    }

    void timeoutAndCancel()
    {
        Pair pair;
        pair.runnerHandler.keepOpen << QStringLiteral("slow");
        RecordingListener timed, untimed, cancelled;
        const int timedId = pair.hook->asyncCall(1, QStringLiteral("slow"), {}, &timed, 50);
        pair.hook->asyncCall(1, QStringLiteral("slow"), {}, &untimed, 0);
        const int cancelledId = pair.hook->asyncCall(1, QStringLiteral("slow"), {}, &cancelled, 50);
        // Cancelling ends the call without any answer, so this listener's count stays at 0 for the
        // rest of the test.
        pair.hook->cancelAsyncCall(cancelledId);
        pair.hook->cancelAsyncCall(999); // not pending: nothing
        QTRY_COMPARE(timed.answers, 1);
        QCOMPARE(timed.last.errorMessage(), QStringLiteral("Call timeout"));
        QVERIFY(pair.hook->isCallCompleted(timedId));
        // 100 ms is well past the 50 ms of the cancelled call, whose timer would have fired by now
        // if it were still running.
        QTest::qWait(100);
        QCOMPARE(untimed.answers, 0);
        QCOMPARE(cancelled.answers, 0);
        // Late replies of the timed-out and the cancelled call are dropped.
        pair.runnerHandler.waiting.at(0)->success({ 1 });
        pair.runnerHandler.waiting.at(2)->success({ 3 });
        // The waiting list follows the order of the calls, so entry 1 is the untimed one. It is
        // still pending and gets its value, although the replies before and after it in the list
        // were dropped.
        pair.runnerHandler.waiting.at(1)->success({ 2 });
        QCOMPARE(timed.answers, 1);
        QCOMPARE(cancelled.answers, 0);
        QCOMPARE(untimed.answers, 1);
        QCOMPARE(untimed.last.value(), ArgumentList{ 2 });
        // Dropping a late reply is silent: the handler sees no error event.
        QCOMPARE(pair.hookHandler.events, QStringList());
    }

    void peerGoneFailsThatPeerOnly()
    {
        // Declared before the pair because the call to peer 3 is still pending at the end and is
        // answered when the endpoint is destroyed.
        RecordingListener toRunner, toOther;
        RawPair pair;
        pair.hook->asyncCall(1, QStringLiteral("f"), {}, &toRunner, 0);
        pair.hook->asyncCall(3, QStringLiteral("f"), {}, &toOther, 0);
        // A message from peer 1 half assembled when it goes.
        const QList<QByteArray> big = framesOf(header(2, CallMessage, 1, 9), [](QDataStream &s) {
            writeCall(s, QStringLiteral("big"), { randomBytes(30000) });
        });
        // With a single frame the message would be complete, and nothing would be left half
        // assembled.
        QVERIFY(big.size() > 1);
        pair.runnerChannel->enqueueMessage(big.first());
        QSignalSpy gone(pair.hook.get(), &AsyncIPC::peerGone);
        // The source field names the peer that has gone, here 1. Calls to 1 fail, and the one to 3
        // stays pending although it uses the same channel.
        pair.runnerChannel->enqueueMessage(frame(header(2, PeerGoneMessage, 1, 0)));
        QCOMPARE(toRunner.answers, 1);
        QCOMPARE(toRunner.last.errorMessage(), QStringLiteral("Peer gone"));
        QCOMPARE(toOther.answers, 0);
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone.first().first().toUInt(), 1u);
        // The same call id starts afresh.
        for (const QByteArray &f : framesOf(header(2, CallMessage, 1, 9), [](QDataStream &s) {
                 writeCall(s, QStringLiteral("small"), {});
             }))
            pair.runnerChannel->enqueueMessage(f);
        // The new call reuses source 1 and call id 9. Had the first chunk of the big message been
        // kept, these frames would have been joined to it; instead exactly one clean call arrives.
        QCOMPARE(pair.hookHandler.events, QStringList{ "call 1 small []" });
    }

    // Each row sends one message to the hook, which is peer 2. An empty reply column means that
    // nothing at all may be sent back.
    void routing_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("reply");
        QTest::newRow("short") << QByteArray(23, '\0') << QStringList{ "error Received a message smaller than the header" } << QString();
        // Addressed to peer 3, so the hook must report it and not run it.
        QTest::newRow("misaddressed") << frame(header(3, SendMessage, 1, 1))
                                      << QStringList{ "error Received a misaddressed message" } << QString();
        QTest::newRow("header type") << frame(header(2, HeaderMessage, 1, 1)) << QStringList{ "error Unexpected header message" } << QString();
        QTest::newRow("type 5") << frame(header(2, 5, 1, 1)) << QStringList{ "error Unknown message type: 5" } << QString();
        QTest::newRow("discarded") << frame(header(2, DiscardedMessage, 1, 1)) << QStringList() << QString();
        QTest::newRow("handshake end") << frame(header(BroadcastAddress, HandshakeEndMessage, 0, 0)) << QStringList() << QString();
        // No call with id 77 was ever made. Such a reply may belong to a call that has ended, so
        // it is ignored and not treated as an error.
        QTest::newRow("orphan reply") << frame(header(2, ReplyMessage, 1, 77), QByteArray(4, '\0')) << QStringList() << QString();
        // Nobody waits for the result of a send, so the parse failure can only go to the local
        // handler.
        QTest::newRow("empty send") << frame(header(2, SendMessage, 1, 1))
                                    << QStringList{ "error Send parsing failed: Message too short" } << QString();
        QTest::newRow("broadcast send")
            << framesOf(header(BroadcastAddress, SendMessage, 1, 4), [](QDataStream &s) { writeCall(s, "hello", { 5 }); }).first()
            << QStringList{ "broadcast 1 hello [5]" } << QString();
        // Unlike a bad send, a bad call has a waiting caller: the failure goes back as the reply
        // and the handler is not told.
        QTest::newRow("bad call") << frame(header(2, CallMessage, 1, 6), QByteArray(3, 'x')) << QStringList()
                                  << "Call parsing failed: Message too short";
    }

    void routing()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, events);
        QFETCH(QString, reply);
        RawPair pair;
        pair.runnerChannel->enqueueMessage(message);
        QCOMPARE(pair.hookHandler.events, events);
        if (reply.isEmpty()) {
            QCOMPARE(pair.received.size(), 0);
            return;
        }
        QCOMPARE(pair.received.size(), 1);
        Header h;
        QVERIFY(readHeader(pair.received.first(), &h));
        QCOMPARE(h.type, quint32(ReplyMessage));
        // The reply swaps the addresses of the request (1 to 2 becomes 2 to 1) and repeats its
        // call id 6, by which the caller finds the call.
        QCOMPARE(h.destination, 1u);
        QCOMPARE(h.source, 2u);
        QCOMPARE(h.callId, 6);
        QCOMPARE(h.flags, quint32(ErrorFlag));
        // After the header, the payload of an error reply is one QString.
        QDataStream stream(pair.received.first().mid(HeaderSize));
        stream.setVersion(StreamVersion);
        QString text;
        stream >> text;
        QCOMPARE(text, reply);
    }

    void interleavedChunksReassembleApart()
    {
        RawPair pair;
        QStringList digests;
        pair.hookHandler.answers.insert(QStringLiteral("f"), [&](const ArgumentList &arguments) {
            digests.append(QCryptographicHash::hash(arguments.first().toByteArray(), QCryptographicHash::Sha1).toHex());
            return FunctionCallResult<ArgumentList>::success({});
        });
        // The two sizes are also two seeds, so the contents differ and a mix-up of chunks changes
        // the digests.
        const QByteArray first = randomBytes(40000), second = randomBytes(50000);
        const auto framesFor = [](qint32 id, const QByteArray &bytes) {
            return framesOf(header(2, CallMessage, 1, id), [&](QDataStream &s) { writeCall(s, "f", { bytes }); });
        };
        const QList<QByteArray> a = framesFor(10, first), b = framesFor(11, second);
        // Both messages need several frames for a real interleaving, and the second must be longer
        // so that the first is completed before it.
        QVERIFY(a.size() > 2 && b.size() > a.size());
        for (int i = 0; i < b.size(); ++i) {
            if (i < a.size())
                pair.runnerChannel->enqueueMessage(a.at(i));
            // Frames alternate a0, b0, a1, b1 and so on until a runs out. Both messages have the
            // same source, so only the call ids 10 and 11 keep their chunks apart.
            pair.runnerChannel->enqueueMessage(b.at(i));
        }
        QCOMPARE(digests, (QStringList{ QCryptographicHash::hash(first, QCryptographicHash::Sha1).toHex(),
                                        QCryptographicHash::hash(second, QCryptographicHash::Sha1).toHex() }));
        QCOMPARE(pair.received.size(), 2);
    }

    // The handler keeps the call's listener past the endpoint's end; its
    // late answer must only free the call (the sanitizer watches).
    void waitingCallDetachedAtDestruction()
    {
        RawPair pair;
        pair.hookHandler.keepOpen << QStringLiteral("slow");
        for (const QByteArray &f : framesOf(header(2, CallMessage, 1, 3), [](QDataStream &s) { writeCall(s, "slow", {}); }))
            pair.runnerChannel->enqueueMessage(f);
        QCOMPARE(pair.hookHandler.waiting.size(), 1);
        // The handler still holds the listener of the unanswered call. The endpoint has to detach
        // it here, or the answer below would reach into a destroyed object.
        pair.hook.reset();
        pair.hookHandler.waiting.first()->success({ 1 });
        // Nothing is sent to the caller, neither by the destruction nor by the late answer.
        QCOMPARE(pair.received.size(), 0);
    }

    void connectToAndHandshaker_data()
    {
        QTest::addColumn<QString>("rejection");
        QTest::addColumn<QString>("failure");
        QTest::newRow("accepted") << QString() << QString();
        QTest::newRow("rejected") << "no room" << "no room";
    }

    void connectToAndHandshaker()
    {
        QFETCH(QString, rejection);
        QFETCH(QString, failure);
        const auto channels = DirectMessageChannel::channelPair();
        std::unique_ptr<DirectMessageChannel> runnerSide(channels.second);
        Acceptor acceptor;
        acceptor.rejection = rejection;
        QSignalSpy accepted(&acceptor, &IPCHandshaker::newChannel);
        QSignalSpy rejected(&acceptor, &IPCHandshaker::channelRejected);
        // The accepting side has to be listening before connectTo() sends the handshake; the whole
        // exchange then happens inside that call, and the listener's one answer can be checked
        // right after it.
        acceptor.addChannel(runnerSide.get());
        EndpointListener listener;
        AsyncIPC::connectTo(channels.first, clientData(0), &listener);
        QCOMPARE(listener.answers, 1);
        QCOMPARE(listener.result.errorMessage(), failure);
        std::unique_ptr<AsyncIPC> endpoint(listener.result.value());
        if (failure.isEmpty()) {
            // The client offered id 0; the 2 shows that the endpoint uses the data returned by the
            // acceptor.
            QCOMPARE(endpoint->clientData().id, 2);
            QCOMPARE(endpoint->channel(), channels.first);
            QCOMPARE(accepted.size(), 1);
        } else {
            // After a rejection no endpoint has taken over the client's channel, so the caller
            // deletes it.
            delete channels.first;
            QCOMPARE(rejected.size(), 1);
            QCOMPARE(rejected.first().at(1).toString(), failure);
            // Keeping ownership here would delete the channel twice.
            runnerSide.release(); // deleted later by the handshaker
        }
        // No event loop is running, so objects passed to deleteLater() are destroyed by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void handshakerRejects_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bad handshake") << "short" << "Protocol error: handshake header too short";
        QTest::newRow("closed") << "closed" << "Connection closed during handshake";
        QTest::newRow("silent") << "silent" << "Handshake timeout";
    }

    void handshakerRejects()
    {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        const auto channels = DirectMessageChannel::channelPair();
        std::unique_ptr<DirectMessageChannel> hookSide(channels.first);
        QList<QByteArray> answers;
        QObject::connect(hookSide.get(), &AsyncMessageChannel::messageArrived, [&](const QByteArray &m) { answers.append(m); });
        IPCHandshakerTimeout acceptor(50);
        QSignalSpy rejected(&acceptor, &IPCHandshaker::channelRejected);
        acceptor.addChannel(channels.second);
        // The "silent" case matches neither branch: nothing is sent, and the 50 ms timeout has to
        // do the rejecting.
        if (how == QLatin1String("short"))
            hookSide->enqueueMessage(QByteArray(27, '\0'));
        else if (how == QLatin1String("closed"))
            Q_EMIT channels.second->channelClosed();
        // Retries for the sake of the timeout, which needs the event loop to run.
        QTRY_COMPARE(rejected.size(), 1);
        QCOMPARE(rejected.first().at(1).toString(), reason);
        // A bad handshake is answered with the rejection itself.
        if (how == QLatin1String("short")) {
            // The first answer is a handshake carrying the same reason, so the other side learns
            // why it was refused. After a close or a timeout nothing is sent.
            QCOMPARE(answers.size(), 2);
            QCOMPARE(IPCHandshake::processHandshake(answers.first()).errorMessage(), reason);
        } else {
            QCOMPARE(answers.size(), 0);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    class IPCHandshakerTimeout : public IPCHandshaker
    {
    public:
        explicit IPCHandshakerTimeout(int timeoutMs) : IPCHandshaker(nullptr, timeoutMs) {}
        // Accepts whatever it is given, so a rejection in these tests must come from the
        // handshaker itself and not from this decision.
        IPCClientDataResult acceptClientData(const IPCClientData &data) override
        {
            return IPCClientDataResult::success(data);
        }
    };
};

QTEST_GUILESS_MAIN(tst_AsyncIPC)
#include "tst_asyncipc.moc"
