#include "directmessagechannel.h"
#include "ipchandshake.h"
#include "loopbackpeer.h"
#include "recordingmessagechannel.h"
#include "tcpmessagechannel.h"

#include <QtCore/QDataStream>
#include <QtTest/QtTest>

using namespace Wexel;

namespace {

IPCClientData clientData(qint32 id, qint32 runnerId, qint32 kind, const QString &name)
{
    IPCClientData data;
    data.id = id;
    data.runnerId = runnerId;
    data.kind = kind;
    data.name = name;
    return data;
}

// A handshake message as the other side would write it, cut to size bytes.
QByteArray handshake(qint32 identification, quint32 version, quint32 minimum, qint32 rejected,
                     int size = -1)
{
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setVersion(6);
    stream << qint32(0) << identification << version << minimum << rejected;
    if (rejected)
        stream << QStringLiteral("go away");
    else
        stream << qint32(7) << qint32(1) << qint32(5) << QStringLiteral("runner");
    if (size >= 0)
        message.truncate(size);
    return message;
}

} // namespace

class tst_IPCHandshake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void bytesOnTheWire()
    {
        RecordingMessageChannel channel;
        QVERIFY(IPCHandshake::sendHandshake(
            &channel, IPCClientDataResult::success(clientData(3, 2, 4, QStringLiteral("abc")))));
        QCOMPARE(channel.frames.size(), 2);
        QCOMPARE(channel.frames.at(0).toHex(' '),
                 QByteArray("00 00 00 2a 00 00 00 00 09 00 01 f0 09 00 00 a0 00 00 00 00 "
                            "00 00 00 03 00 00 00 02 00 00 00 04 00 00 00 06 00 61 00 62 00 63"));
        QCOMPARE(channel.frames.at(1).toHex(' '),
                 QByteArray("00 00 00 18 ff ff ff ff 00 00 00 20 00 00 00 00 00 00 00 00 "
                            "00 00 00 00"));

        RecordingMessageChannel refusing;
        refusing.acceptCount = 0;
        QVERIFY(!IPCHandshake::sendHandshake(&refusing, IPCClientDataResult::success({})));
        QVERIFY(refusing.frames.isEmpty());
    }

    void processing_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint32>("kind");
        QTest::addColumn<QString>("name");
        const quint32 low = IPCHandshake::MinimumProtocolVersion;
        const quint32 high = IPCHandshake::ProtocolVersion;
        QTest::newRow("whole") << handshake(0, high, low, 0) << QString() << 5
                               << QStringLiteral("runner");
        QTest::newRow("28 bytes") << handshake(0, high, low, 0, 28) << QString() << 0 << QString();
        QTest::newRow("27 bytes") << handshake(0, high, low, 0, 27)
                                  << QStringLiteral("Protocol error: handshake header too short")
                                  << 0 << QString();
        QTest::newRow("versions at their limits") << handshake(0, low, high, 0) << QString() << 5
                                                  << QStringLiteral("runner");
        QTest::newRow("version too old")
            << handshake(0, low - 1, low, 0)
            << QStringLiteral("Incompatible protocol versions. Remote side is version 9.0.0 but "
                              "we need at least 9.0.0")
            << 0 << QString();
        QTest::newRow("minimum too new")
            << handshake(0, high, high + 1, 0)
            << QStringLiteral("Incompatible protocol versions. We are version 9.0.1 but remote "
                              "side expects at least 9.0.1")
            << 0 << QString();
        QTest::newRow("hexadecimal parts")
            << handshake(0, high, 0x0a0b0c00, 0)
            << QStringLiteral("Incompatible protocol versions. We are version 9.0.1 but remote "
                              "side expects at least a.b.c")
            << 0 << QString();
        QTest::newRow("identification checked first")
            << handshake(1, 0, 0xffffffff, 0)
            << QStringLiteral("Protocol error: invalid protocol identification") << 0 << QString();
        QTest::newRow("rejection") << handshake(0, high, low, 1) << QStringLiteral("go away") << 0
                                   << QString();
        // An empty text, padded to the shortest accepted size.
        QByteArray empty = handshake(0, high, low, 1, 20) + QByteArray(8, '\0');
        QTest::newRow("rejection without text")
            << empty << QStringLiteral("Handshake rejected without a reason") << 0 << QString();
    }

    void processing()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, error);
        QFETCH(qint32, kind);
        QFETCH(QString, name);
        const IPCClientDataResult result = IPCHandshake::processHandshake(message);
        QCOMPARE(result.errorMessage(), error);
        QCOMPARE(result.isError(), !error.isEmpty());
        if (!result.isError()) {
            QCOMPARE(result.value().id, 7);
            QCOMPARE(result.value().kind, kind);
            QCOMPARE(result.value().name, name);
        }
    }

    void asynchronous_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("answered") << "answer" << QString();
        QTest::newRow("answered, started later") << "delayed" << QString();
        QTest::newRow("refused send") << "refuse"
                                      << QStringLiteral("Connection closed when sending handshake");
        QTest::newRow("closed") << "close" << QStringLiteral("Connection closed during handshake");
        QTest::newRow("silent") << "silent" << QStringLiteral("Handshake timeout");
    }

    void asynchronous()
    {
        QFETCH(QString, mode);
        QFETCH(QString, error);
        auto pair = DirectMessageChannel::channelPair();
        std::unique_ptr<DirectMessageChannel> hookSide(pair.first), runnerSide(pair.second);
        QList<QByteArray> toRunner;
        connect(runnerSide.get(), &AsyncMessageChannel::messageArrived, this,
                [&](const QByteArray &message) {
                    toRunner.append(message);
                    if ((mode == QLatin1String("answer") || mode == QLatin1String("delayed"))
                        && toRunner.size() == 2)
                        IPCHandshake::sendHandshake(
                            runnerSide.get(),
                            IPCClientDataResult::success(clientData(2, 1, 0, QStringLiteral("hook"))));
                    if (mode == QLatin1String("close") && toRunner.size() == 2)
                        Q_EMIT hookSide->channelClosed();
                });
        if (mode == QLatin1String("refuse"))
            runnerSide.reset();

        auto *handshake = new IPCHandshake(clientData(0, 0, 3, QStringLiteral("me")),
                                           hookSide.get(), 100);
        QPointer<IPCHandshake> guard(handshake);
        QList<IPCClientDataResult> results;
        connect(handshake,
                qOverload<AsyncMessageChannel *, const IPCClientDataResult &>(&IPCHandshake::finished),
                this,
                [&](AsyncMessageChannel *channel, const IPCClientDataResult &result) {
                    QCOMPARE(channel, hookSide.get());
                    results.append(result);
                });
        if (mode == QLatin1String("delayed")) {
            handshake->startDelayed(30);
            QCOMPARE(toRunner.size(), 0);
        } else {
            handshake->start();
        }
        QTRY_VERIFY(!guard);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().errorMessage(), error);
        if (error.isEmpty()) {
            QCOMPARE(results.first().value().id, 2);
            QCOMPARE(results.first().value().name, QStringLiteral("hook"));
            // A message after the handshake does not reach it.
            QVERIFY(runnerSide->enqueueMessage(QByteArray(24, '\0')));
        }
    }

    void blocking_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("error");
        QTest::newRow("answered early") << "answer" << QString();
        QTest::newRow("silent") << "silent" << QStringLiteral("Timeout expired during handshake");
        QTest::newRow("peer reset") << "reset"
                                    << QStringLiteral("Connection closed while sending handshake");
        QTest::newRow("closed channel") << "closed"
                                        << QStringLiteral("Connection closed while sending handshake");
    }

    void blocking()
    {
        QFETCH(QString, peer);
        QFETCH(QString, error);
        quint16 port = 0;
        LoopbackPeer::Fd listener = LoopbackPeer::bound(AF_INET, 0, true, &port);
        const auto connected = TCPMessageChannel::connectTo(QStringLiteral("127.0.0.1"), port);
        QVERIFY2(!connected.isError(), qPrintable(connected.errorMessage()));
        std::unique_ptr<TCPMessageChannel> channel(connected.value());
        LoopbackPeer::Fd runner = LoopbackPeer::accepted(listener.get());
        if (peer == QLatin1String("answer")) {
            QByteArray answer = handshake(0, IPCHandshake::ProtocolVersion,
                                          IPCHandshake::MinimumProtocolVersion, 0);
            qToBigEndian<quint32>(quint32(answer.size()), answer.data());
            QVERIFY(LoopbackPeer::sendAll(runner.get(), answer));
        } else if (peer == QLatin1String("reset")) {
            LoopbackPeer::reset(runner);
        } else if (peer == QLatin1String("closed")) {
            // The runner goes first, so that the close does not wait for it.
            runner.reset();
            channel->close();
        }
        const IPCClientDataResult result =
            IPCHandshake::synchronous(clientData(0, 0, 3, QStringLiteral("me")), channel.get(), 300);
        QCOMPARE(result.errorMessage(), error);
        if (error.isEmpty()) {
            QCOMPARE(result.value().name, QStringLiteral("runner"));
            // The runner saw the hook's handshake and its end frame.
            QVERIFY(LoopbackPeer::waitPending(runner.get(), 40 + 24));
        }
    }
};

QTEST_GUILESS_MAIN(tst_IPCHandshake)
#include "tst_ipchandshake.moc"
