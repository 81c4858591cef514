// Packet framing of the elevated-rights channel, over a real local socket.
#include "protocol.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <climits>

using Tavlo::PacketStatus;

using Packets = QList<QByteArrayList>; // command and data of each packet

namespace {

QByteArray lengthWord(qint32 length)
{
    return QByteArray(reinterpret_cast<const char *>(&length), sizeof length);
}

QByteArray packet(const QByteArray &command, const QByteArray &data)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Tavlo::sendPacket(&buffer, command, data);
    return buffer.data();
}

} // namespace

class tst_Protocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen(m_dir.filePath(QStringLiteral("socket"))));
    }
    void init()
    {
        m_client.reset(new QLocalSocket);
        m_client->connectToServer(m_server.fullServerName());
        QVERIFY(m_client->waitForConnected(5000));
        QVERIFY(m_server.waitForNewConnection(5000));
        m_peer.reset(m_server.nextPendingConnection());
        QVERIFY(m_peer);
    }

    void shutdownBytes()
    {
        QCOMPARE(packet("Shutdown", QByteArray()),
                 QByteArray("\x09\x00\x00\x00Shutdown\x00", 13));
    }

    // The peer writes the chunks one after another; after each the client
    // tries to read as many packets as have arrived.
    void decode_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<Packets>("expected");

        const QByteArray create = packet("Create", QByteArray("\x00\x01\x00", 3));
        const QByteArray reply = packet("Reply", "DefaultReply");
        QTest::newRow("whole") << QByteArrayList { reply }
                               << Packets { { "Reply", "DefaultReply" } };
        QTest::newRow("split in the length word")
            << QByteArrayList { reply.left(2), reply.mid(2, 3), reply.mid(5) }
            << Packets { { "Reply", "DefaultReply" } };
        QTest::newRow("split in the data") << QByteArrayList { reply.left(10), reply.mid(10) }
                                           << Packets { { "Reply", "DefaultReply" } };
        QTest::newRow("two in one read") << QByteArrayList { reply + create }
            << Packets { { "Reply", "DefaultReply" }, { "Create", QByteArray("\x00\x01\x00", 3) } };
        QTest::newRow("second one split") << QByteArrayList { reply + create.left(7), create.mid(7) }
            << Packets { { "Reply", "DefaultReply" }, { "Create", QByteArray("\x00\x01\x00", 3) } };
        QTest::newRow("no zero byte") << QByteArrayList { lengthWord(3) + "abc" }
                                      << Packets { { "", "abc" } };
        QTest::newRow("empty command") << QByteArrayList { packet("", "x") }
                                       << Packets { { "", "x" } };
    }
    void decode()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(Packets, expected);

        Packets received;
        qint64 sent = 0;
        qint64 consumed = 0;
        for (const QByteArray &chunk : chunks) {
            m_peer->write(chunk);
            QVERIFY(m_peer->waitForBytesWritten(5000));
            sent += chunk.size();
            while (m_client->bytesAvailable() + consumed < sent)
                QVERIFY(m_client->waitForReadyRead(5000));

            QByteArray command;
            QByteArray data;
            while (true) {
                const qint64 before = m_client->bytesAvailable();
                if (!Tavlo::receivePacket(m_client.data(), &command, &data)) {
                    // An unfinished packet stays where it was.
                    QCOMPARE(m_client->bytesAvailable(), before);
                    break;
                }
                consumed += before - m_client->bytesAvailable();
                received.append({ command, data });
            }
        }
        QCOMPARE(received, expected);
        QCOMPARE(consumed, sent);
    }

    void refusedLengths_data()
    {
        QTest::addColumn<qint32>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("zero") << 0 << int(PacketStatus::Invalid);
        QTest::newRow("negative") << -1 << int(PacketStatus::Invalid);
        QTest::newRow("smallest") << INT_MIN << int(PacketStatus::Invalid);
        QTest::newRow("above 64 MiB") << Tavlo::Protocol::MaxPacketLength + 1
                                      << int(PacketStatus::Invalid);
        QTest::newRow("64 MiB waits for its bytes") << Tavlo::Protocol::MaxPacketLength
                                                    << int(PacketStatus::Incomplete);
    }
    void refusedLengths()
    {
        QFETCH(qint32, length);
        QFETCH(int, status);

        const QByteArray bytes = lengthWord(length) + "Reply";
        m_peer->write(bytes);
        QVERIFY(m_peer->waitForBytesWritten(5000));
        while (m_client->bytesAvailable() < bytes.size())
            QVERIFY(m_client->waitForReadyRead(5000));

        QByteArray command("unchanged");
        QByteArray data("unchanged");
        QCOMPARE(int(Tavlo::readPacket(m_client.data(), &command, &data)), status);
        QCOMPARE(m_client->bytesAvailable(), qint64(bytes.size()));
        QCOMPARE(command, QByteArray("unchanged"));
        QCOMPARE(data, QByteArray("unchanged"));
    }

    void writeErrorsStop()
    {
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        QVERIFY(!Tavlo::sendPacket(&readOnly, "Shutdown", QByteArray()));

        m_client->abort();
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QLocalSocket): device not open");
        QVERIFY(!Tavlo::sendPacket(m_client.data(), "Shutdown", QByteArray()));

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!Tavlo::sendPacket(&buffer, "Reply",
                                   QByteArray(Tavlo::Protocol::MaxPacketLength, 'x')));
        QCOMPARE(buffer.size(), 0);
    }

private:
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QScopedPointer<QLocalSocket> m_client;
    QScopedPointer<QLocalSocket> m_peer;
};

QTEST_GUILESS_MAIN(tst_Protocol)

#include "tst_protocol.moc"
