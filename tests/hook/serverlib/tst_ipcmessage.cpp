#include "asyncmessagechannel.h"
#include "chunkedmessagereceiver.h"
#include "chunkedmessagesender.h"
#include "ipcmessage.h"
#include "recordingmessagechannel.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

#include <zlib.h>

using namespace Wexel;
using namespace Wexel::IPCMessage;

namespace {

using RecordingChannel = RecordingMessageChannel;

Header header(quint32 destination, quint32 type, quint32 source, qint32 callId, quint32 flags)
{
    Header h;
    h.destination = destination;
    h.type = type;
    h.source = source;
    h.callId = callId;
    h.flags = flags;
    return h;
}

QString sendRaw(RecordingChannel *channel, const QByteArray &body, quint32 baseFlags = 0)
{
    ChunkedMessageSender sender(channel, header(1, ReplyMessage, 2, 9, baseFlags));
    if (!sender.open(QIODevice::WriteOnly))
        return QStringLiteral("not opened");
    if (!body.isEmpty() && sender.write(body) != body.size())
        return sender.error();
    sender.close();
    return sender.error();
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(72);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray textBytes(int size)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < size; ++line)
        bytes += "line " + QByteArray::number(line) + " of the text body\n";
    bytes.truncate(size);
    return bytes;
}

QByteArray readAll(ChunkedMessageReceiver *receiver)
{
    if (!receiver->open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray all;
    char buffer[777];
    for (;;) {
        const qint64 got = receiver->read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        all.append(buffer, int(got));
    }
    return all;
}

ChunkedMessageReceiver *receiverOf(const QList<QByteArray> &frames, QObject *parent)
{
    auto *receiver = new ChunkedMessageReceiver(parent);
    for (const QByteArray &frame : frames)
        receiver->addChunk(frame);
    return receiver;
}

QByteArray frameOf(const Header &h, const QByteArray &body)
{
    QByteArray frame = createHeader(h) + body;
    qToBigEndian<quint32>(quint32(frame.size()), frame.data());
    return frame;
}

} // namespace

class tst_IPCMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void oneWayFrameIsByteExact()
    {
        RecordingChannel channel;
        ChunkedMessageSender sender(&channel, header(1, SendMessage, 5, 7, 0));
        QVERIFY(sender.open(QIODevice::WriteOnly));
        QDataStream stream(&sender);
        stream.setVersion(StreamVersion);
        writeCall(stream, QStringLiteral("abc"), ArgumentList());
        sender.close();
        QCOMPARE(sender.error(), QString());
        QCOMPARE(channel.frames.size(), 1);
        QCOMPARE(channel.frames.first().toHex(' '),
                 QByteArray("00 00 00 26 00 00 00 01 00 00 00 03 00 00 00 05 00 00 00 07 "
                            "00 00 00 00 00 00 00 06 00 61 00 62 00 63 00 00 00 00"));
    }

    void chunking_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<quint32>("baseFlags");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("10215 bytes, one plain frame") << textBytes(10215) << 0u << false;
        QTest::newRow("10215 bytes, error reply") << textBytes(10215) << 1u << false;
        QTest::newRow("10216 bytes, compressed") << textBytes(10216) << 0u << true;
        QTest::newRow("empty body") << QByteArray() << 0u << false;
        QTest::newRow("text, many chunks") << textBytes(1 << 20) << 0u << true;
        QTest::newRow("random, many chunks") << randomBytes(300000) << 0u << true;
        QTest::newRow("random error reply") << randomBytes(50000) << 1u << true;
    }

    void chunking()
    {
        QFETCH(QByteArray, body);
        QFETCH(quint32, baseFlags);
        QFETCH(bool, compressed);
        RecordingChannel channel;
        QCOMPARE(sendRaw(&channel, body, baseFlags), QString());
        QVERIFY(!channel.frames.isEmpty());
        QByteArray stream;
        for (int i = 0; i < channel.frames.size(); ++i) {
            const QByteArray &frame = channel.frames.at(i);
            Header h;
            QVERIFY(readHeader(frame, &h));
            QCOMPARE(h.destination, 1u);
            QCOMPARE(h.type, quint32(ReplyMessage));
            QCOMPARE(h.source, 2u);
            QCOMPARE(h.callId, 9);
            const bool last = i == channel.frames.size() - 1;
            if (!compressed) {
                QCOMPARE(h.flags, baseFlags);
                QCOMPARE(frame.size(), HeaderSize + body.size());
            } else if (last) {
                QCOMPARE(h.flags, quint32(CompressedFlag) | baseFlags);
                QVERIFY(frame.size() <= ChunkSize);
            } else {
                QCOMPARE(h.flags, quint32(CompressedFlag | MoreChunksFlag) | baseFlags);
                QCOMPARE(frame.size(), ChunkSize);
            }
            stream += frame.mid(HeaderSize);
        }
        if (compressed) {
            QByteArray inflated(body.size(), '\0');
            uLongf size = uLongf(inflated.size());
            QCOMPARE(uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
                                reinterpret_cast<const Bytef *>(stream.constData()),
                                uLong(stream.size())),
                     Z_OK);
            QCOMPARE(int(size), body.size());
            QVERIFY(inflated == body);
        } else {
            QVERIFY(stream == body);
        }
        QObject owner;
        QVERIFY(readAll(receiverOf(channel.frames, &owner)) == body);
    }

    void emptyChunkIsPassedOver()
    {
        RecordingChannel channel;
        const QByteArray body = randomBytes(30000);
        QCOMPARE(sendRaw(&channel, body), QString());
        QVERIFY(channel.frames.size() >= 3);
        QList<QByteArray> frames = channel.frames;
        QByteArray empty = frames.first().left(HeaderSize);
        frames.insert(1, empty);
        frames.insert(1, empty);
        QObject owner;
        QVERIFY(readAll(receiverOf(frames, &owner)) == body);
    }

    void callRoundTrip_data()
    {
        QTest::addColumn<ArgumentList>("arguments");
        QTest::newRow("no arguments") << ArgumentList();
        QTest::newRow("values") << ArgumentList { 16, QStringLiteral("text"), qlonglong(1) << 40,
                                                  QVariantList { 1, QStringLiteral("x") } };
        QTest::newRow("nested containers")
            << ArgumentList { QStringList { QStringLiteral("a"), QString() },
                              QVariantMap { { QStringLiteral("k"), QVariantList { true, 2.5 } } },
                              QByteArray("bytes"), QVariantList { QVariantList { 1u } } };
        QTest::newRow("fixed-size values")
            << ArgumentList { QVariantList { QVariant(), QRect(1, 2, 3, 4), QSize(5, 6),
                                             QPoint(7, 8), QDate(2026, 12, 17), QTime(15, 30),
                                             QStringList { QStringLiteral("after") } } };
        QTest::newRow("1 MiB of random text")
            << ArgumentList { QString::fromLatin1(randomBytes(1 << 20).toBase64()) };
    }

    void callRoundTrip()
    {
        QFETCH(ArgumentList, arguments);
        RecordingChannel channel;
        ChunkedMessageSender sender(&channel, header(1, CallMessage, 2, 3, 0));
        QVERIFY(sender.open(QIODevice::WriteOnly));
        QDataStream out(&sender);
        out.setVersion(StreamVersion);
        writeCall(out, QStringLiteral("function"), arguments);
        sender.close();
        QCOMPARE(sender.error(), QString());

        QObject owner;
        QString function;
        ArgumentList received;
        QCOMPARE(receiverOf(channel.frames, &owner)->parseCall("Call", &function, &received),
                 QString());
        QCOMPARE(function, QStringLiteral("function"));
        QCOMPARE(received, arguments);
    }

    void parseFailures_data()
    {
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QString>("failure");
        const Header send = header(1, SendMessage, 2, 3, 0);
        QTest::newRow("header only") << QList<QByteArray> { frameOf(send, QByteArray()) }
                                     << QStringLiteral("Send parsing failed: Message too short");
        // An empty name, count 2, one int value (type 16 at this version) present.
        QTest::newRow("count beyond the values")
            << QList<QByteArray> { frameOf(send, QByteArray::fromHex("00000000"
                                                                     "00000002"
                                                                     "000000100000002a")) }
            << QStringLiteral("Send parsing failed: Message too short");
        // Type ids at this version: 1 map, 2 list, 4 string list.
        QTest::newRow("string list count beyond the body")
            << QList<QByteArray> { frameOf(send, QByteArray::fromHex("00000000"
                                                                     "00000001"
                                                                     "0000000410000000")) }
            << QStringLiteral("Send parsing failed: Message corrupt");
        QTest::newRow("map count beyond the body, inside a list")
            << QList<QByteArray> { frameOf(send, QByteArray::fromHex("00000000"
                                                                     "00000001"
                                                                     "0000000200000001"
                                                                     "00000001ffffffff")) }
            << QStringLiteral("Send parsing failed: Message corrupt");
        QByteArray deep = QByteArray::fromHex("0000000000000001");
        for (int level = 0; level < 100; ++level)
            deep += QByteArray::fromHex("0000000200000001");
        deep += QByteArray::fromHex("0000001000000001");
        QTest::newRow("lists nested 100 deep") << QList<QByteArray> { frameOf(send, deep) }
                                               << QStringLiteral("Send parsing failed: Message corrupt");
        QTest::newRow("a type outside the plain ones")
            << QList<QByteArray> { frameOf(send, QByteArray::fromHex("00000000"
                                                                     "00000001"
                                                                     "0000001e00000008ff")) }
            << QStringLiteral("Send parsing failed: Message corrupt");
        QTest::newRow("odd string byte count")
            << QList<QByteArray> { frameOf(send, QByteArray::fromHex("0000000300610062")) }
            << QStringLiteral("Send parsing failed: Message corrupt");
        // The name's odd count runs past the body, so the scan stops there;
        // reading on would reserve a string list of 2^31 entries.
        QTest::newRow("odd name count, a huge list behind it")
            << QList<QByteArray> { frameOf(send, QByteArray::fromHex("00000021"
                                                                     "00000001"
                                                                     "000000047fffffff")) }
            << QStringLiteral("Send parsing failed: Message corrupt");
        QTest::newRow("huge count, nothing behind it")
            << QList<QByteArray> { frameOf(send, QByteArray::fromHex("00000000ffffffff")) }
            << QStringLiteral("Send parsing failed: Message too short");

        RecordingChannel channel;
        sendRaw(&channel, randomBytes(30000));
        QList<QByteArray> cut = channel.frames.mid(0, channel.frames.size() - 1);
        Header last;
        readHeader(cut.last(), &last);
        last.flags = CompressedFlag;
        cut.last().replace(0, HeaderSize, createHeader(last));
        QTest::newRow("compressed, last chunk missing")
            << cut << QStringLiteral("Send parsing failed: Zlib stream premature end");
        QTest::newRow("compressed, garbage")
            << QList<QByteArray> { frameOf(header(1, SendMessage, 2, 3, CompressedFlag),
                                           "not a zlib stream") }
            << QStringLiteral("Send parsing failed: Zlib inflate error: incorrect header check");
    }

    void parseFailures()
    {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QString, failure);
        QObject owner;
        QString function;
        ArgumentList arguments;
        QCOMPARE(receiverOf(frames, &owner)->parseCall("Send", &function, &arguments), failure);
    }

    void replies()
    {
        QObject owner;
        RecordingChannel channel;
        {
            ChunkedMessageSender sender(&channel, header(2, ReplyMessage, 1, 4, ErrorFlag));
            QVERIFY(sender.open(QIODevice::WriteOnly));
            QDataStream out(&sender);
            out.setVersion(StreamVersion);
            out << QStringLiteral("went wrong");
            sender.close();
        }
        {
            ChunkedMessageSender sender(&channel, header(2, ReplyMessage, 1, 5, 0));
            QVERIFY(sender.open(QIODevice::WriteOnly));
            QDataStream out(&sender);
            out.setVersion(StreamVersion);
            writeArguments(out, ArgumentList { 7 });
            sender.close();
        }
        QCOMPARE(channel.frames.size(), 2);
        QString errorText;
        ArgumentList values;
        auto *error = receiverOf({ channel.frames.at(0) }, &owner);
        QCOMPARE(error->parseReply(&errorText, &values), QString());
        QCOMPARE(errorText, QStringLiteral("went wrong"));
        QVERIFY(values.isEmpty());
        auto *success = receiverOf({ channel.frames.at(1) }, &owner);
        errorText.clear();
        QCOMPARE(success->parseReply(&errorText, &values), QString());
        QCOMPARE(values, ArgumentList { 7 });
        QVERIFY(errorText.isNull());
    }

    void refusedChunkEndsTheMessage_data()
    {
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<int>("acceptCount");
        QTest::newRow("plain frame refused") << 100 << 0;
        QTest::newRow("first chunk refused") << 100000 << 0;
        QTest::newRow("a middle chunk refused") << 100000 << 2;
    }

    void refusedChunkEndsTheMessage()
    {
        QFETCH(int, bodySize);
        QFETCH(int, acceptCount);
        RecordingChannel channel;
        channel.acceptCount = acceptCount;
        const QByteArray body = randomBytes(bodySize);
        QCOMPARE(sendRaw(&channel, body), QStringLiteral("Failed enqueing message chunk"));
        QCOMPARE(channel.frames.size(), acceptCount);
    }

    void callIds_data()
    {
        QTest::addColumn<qint32>("current");
        QTest::addColumn<qint32>("next");
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("middle") << 41 << 42;
        QTest::newRow("wraps") << 0x7fffffff << 0;
    }

    void callIds()
    {
        QFETCH(qint32, current);
        QFETCH(qint32, next);
        QCOMPARE(nextCallId(current), next);
    }

    void routing_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("error");
        const QString silent;
        QTest::newRow("short") << QByteArray(23, '\0') << int(TooShort)
                               << QStringLiteral("Received a message smaller than the header");
        QTest::newRow("misaddressed") << frameOf(header(3, SendMessage, 1, 1, 0), {})
                                      << int(Misaddressed)
                                      << QStringLiteral("Received a misaddressed message");
        QTest::newRow("header") << frameOf(header(2, HeaderMessage, 1, 1, 0), {})
                                << int(UnexpectedHeader)
                                << QStringLiteral("Unexpected header message");
        QTest::newRow("type 5") << frameOf(header(2, 5, 1, 1, 0), {}) << int(UnknownType)
                                << QStringLiteral("Unknown message type: 5");
        QTest::newRow("discarded") << frameOf(header(2, DiscardedMessage, 1, 1, 0), {})
                                   << int(Drop) << silent;
        QTest::newRow("handshake end") << frameOf(header(2, HandshakeEndMessage, 1, 0, 0), {})
                                       << int(Drop) << silent;
        QTest::newRow("peer gone") << frameOf(header(2, PeerGoneMessage, 4, 0, 0), {})
                                   << int(PeerGone) << silent;
        QTest::newRow("call") << frameOf(header(2, CallMessage, 1, 1, 0), {}) << int(Reassemble)
                              << silent;
        QTest::newRow("broadcast send")
            << frameOf(header(BroadcastAddress, SendMessage, 1, 1, 0), {}) << int(Reassemble)
            << silent;
    }

    void routing()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, route);
        QFETCH(QString, error);
        Header h;
        const Route got = IPCMessage::route(frame, 2, &h);
        QCOMPARE(int(got), route);
        QCOMPARE(routeError(got, h), error);
    }
};

QTEST_GUILESS_MAIN(tst_IPCMessage)
#include "tst_ipcmessage.moc"
