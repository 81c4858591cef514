// Packet framing of the elevated-rights channel, over a real local socket.
#include "protocol.h"
#include "replypayload.h"
#include "repository.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QLine>
#include <QtCore/QRect>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <climits>

using Tavlo::PacketStatus;

using Packets = QList<QByteArrayList>; // command and data of each packet

namespace {

// Copies the integer in the machine's own byte order, which lets a test announce a length that
// sendPacket would not write. On a little-endian machine 3 becomes the bytes 03 00 00 00.
QByteArray lengthWord(qint32 length)
{
    return QByteArray(reinterpret_cast<const char *>(&length), sizeof length);
}

// Frames through the real sendPacket, into memory, so the chunks cut from the result follow the
// sender's own layout. The result of the call is not looked at here; writeErrorsStop covers
// refusals.
QByteArray packet(const QByteArray &command, const QByteArray &data)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Tavlo::sendPacket(&buffer, command, data);
    return buffer.data();
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so a row starts
// with a newly connected pair of sockets. m_peer writes raw bytes, m_client is the end that the
// functions under test read from, and m_server with its folder serves the whole run.
class tst_Protocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(). When a check fails here, Qt Test runs none of the test
    // functions, as they would have no server to connect to.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen(m_dir.filePath(QStringLiteral("socket"))));
    }
    void init()
    {
        // Deletes the socket of the row before, together with anything left unread in it. The rows
        // of refusedLengths, for example, end with nine bytes still waiting.
        m_client.reset(new QLocalSocket);
        m_client->connectToServer(m_server.fullServerName());
        QVERIFY(m_client->waitForConnected(5000));
        // No event loop turns between these lines, so the server has to be told to take in the
        // connection. Without this wait nextPendingConnection() could return null.
        QVERIFY(m_server.waitForNewConnection(5000));
        m_peer.reset(m_server.nextPendingConnection());
        QVERIFY(m_peer);
    }

    void shutdownBytes()
    {
        // The length word counts the command, its zero byte and the data, but not itself: 8 + 1 +
        // 0 = 9, sent with the lowest byte first. The explicit size of 13 (4 + 9) keeps QByteArray
        // from stopping at the first zero in the literal.
        QCOMPARE(packet("Shutdown", QByteArray()),
                 QByteArray("\x09\x00\x00\x00Shutdown\x00", 13));
    }

    // The peer writes the chunks one after another; after each the client
    // tries to read as many packets as have arrived.
    void decode_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<Packets>("expected");

        // The data holds zero bytes of its own. Only the first zero in a packet ends the command,
        // so these three bytes must come back unchanged.
        const QByteArray create = packet("Create", QByteArray("\x00\x01\x00", 3));
        const QByteArray reply = packet("Reply", "DefaultReply");
        QTest::newRow("whole") << QByteArrayList { reply }
                               << Packets { { "Reply", "DefaultReply" } };
        // The packet is 22 bytes long: 4 for the length, 5 + 1 for the command and 12 of data. The
        // cuts leave half a length word first, then the rest of it with one letter of the command,
        // then the remaining 17 bytes.
        QTest::newRow("split in the length word")
            << QByteArrayList { reply.left(2), reply.mid(2, 3), reply.mid(5) }
            << Packets { { "Reply", "DefaultReply" } };
        // Ten bytes are the length word, "Reply" and its zero byte, so the cut falls exactly where
        // the data begins. A known command alone must not count as a packet.
        QTest::newRow("split in the data") << QByteArrayList { reply.left(10), reply.mid(10) }
                                           << Packets { { "Reply", "DefaultReply" } };
        QTest::newRow("two in one read") << QByteArrayList { reply + create }
            << Packets { { "Reply", "DefaultReply" }, { "Create", QByteArray("\x00\x01\x00", 3) } };
        // The first chunk is one whole packet plus the length word and "Cre" of the next. The
        // reader has to hand out the first packet and leave those seven bytes in the socket.
        QTest::newRow("second one split") << QByteArrayList { reply + create.left(7), create.mid(7) }
            << Packets { { "Reply", "DefaultReply" }, { "Create", QByteArray("\x00\x01\x00", 3) } };
        // Built by hand, since packet() goes through sendPacket, which puts a zero byte after the
        // command. Without that byte the whole content is taken as data and the command is empty.
        QTest::newRow("no zero byte") << QByteArrayList { lengthWord(3) + "abc" }
                                      << Packets { { "", "abc" } };
        // Here the zero byte is the first byte of the content, so the length is 2 and the command
        // before it is empty.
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
            // Waits until all that was written so far has arrived, counting bytes left over from
            // earlier chunks; otherwise the outcome would depend on timing. In "second one split"
            // 29 bytes are sent and 22 consumed, then 36 are sent, so the loop ends once 14 are
            // available.
            while (m_client->bytesAvailable() + consumed < sent)
                QVERIFY(m_client->waitForReadyRead(5000));

            QByteArray command;
            QByteArray data;
            // One chunk can complete several packets, or none, so reading goes on until
            // receivePacket returns false.
            while (true) {
                const qint64 before = m_client->bytesAvailable();
                if (!Tavlo::receivePacket(m_client.data(), &command, &data)) {
                    // An unfinished packet stays where it was.
                    QCOMPARE(m_client->bytesAvailable(), before);
                    break;
                }
                // The drop in available bytes is the full size of the packet, length word
                // included, which keeps the sum comparable with sent.
                consumed += before - m_client->bytesAvailable();
                received.append({ command, data });
            }
        }
        QCOMPARE(received, expected);
        // Nothing may be left over: a packet that took too few or too many bytes would show here
        // even if its contents looked right.
        QCOMPARE(consumed, sent);
    }

    void refusedLengths_data()
    {
        QTest::addColumn<qint32>("length");
        QTest::addColumn<int>("status");
        // Even an empty command with no data needs its zero byte in a packet from sendPacket, so a
        // length of 0 is refused instead of being read as an empty packet.
        QTest::newRow("zero") << 0 << int(PacketStatus::Invalid);
        QTest::newRow("negative") << -1 << int(PacketStatus::Invalid);
        QTest::newRow("smallest") << INT_MIN << int(PacketStatus::Invalid);
        QTest::newRow("above 64 MiB") << Tavlo::Protocol::MaxPacketLength + 1
                                      << int(PacketStatus::Invalid);
        // The limit itself is still allowed. Only five bytes follow the length word, so the answer
        // is Incomplete, and the reader would go on waiting for the rest.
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
        // readPacket tells a bad length from a packet that is still arriving. In both cases it
        // must leave the nine bytes in the socket and both output arguments as they were, which
        // the checks below confirm.
        QCOMPARE(int(Tavlo::readPacket(m_client.data(), &command, &data)), status);
        QCOMPARE(m_client->bytesAvailable(), qint64(bytes.size()));
        QCOMPARE(command, QByteArray("unchanged"));
        QCOMPARE(data, QByteArray("unchanged"));
    }

    // A variant's walk ends exactly where Qt's reading of it ends: what
    // follows it is read intact.
    void variantWalk_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("int") << QVariant(-3);
        QTest::newRow("uint") << QVariant(3u);
        QTest::newRow("long long") << QVariant(-3ll);
        QTest::newRow("double") << QVariant(2.5);
        QTest::newRow("float") << QVariant(2.5f);
        QTest::newRow("char") << QVariant::fromValue<char>('c');
        QTest::newRow("short") << QVariant::fromValue<short>(-2);
        QTest::newRow("long") << QVariant::fromValue<long>(-2);
        QTest::newRow("QChar") << QVariant(QChar(u'x'));
        QTest::newRow("string") << QVariant(QStringLiteral("text"));
        // QDataStream marks a null string with a special value in place of its length, so the walk
        // must not take that value for a number of bytes to skip.
        QTest::newRow("null string") << QVariant(QString());
        QTest::newRow("bytes") << QVariant(QByteArray("\0\1", 2));
        QTest::newRow("url") << QVariant(QUrl(QStringLiteral("https://example.com/a")));
        QTest::newRow("string list") << QVariant(QStringList { "a", "bc" });
        QTest::newRow("byte array list") << QVariant::fromValue(QByteArrayList { "a", "bc" });
        QTest::newRow("variant list") << QVariant(QVariantList { 1, "two", QVariantList { 3.0 } });
        QTest::newRow("variant map") << QVariant(QVariantMap { { "k", 1 }, { "m", QStringList { "x" } } });
        QTest::newRow("variant hash") << QVariant(QVariantHash { { "k", true } });
        QTest::newRow("date") << QVariant(QDate(2026, 12, 17));
        QTest::newRow("time") << QVariant(QTime(13, 14, 15));
        QTest::newRow("local date and time") << QVariant(QDateTime(QDate(2026, 1, 1), QTime(1, 2)));
        QTest::newRow("utc date and time") << QVariant(QDateTime(QDate(2026, 1, 1), QTime(1, 2), Qt::UTC));
        // An offset of 3600 seconds, one hour east of UTC, is written after the time itself. The
        // walk has to step over it, while the local and UTC forms have no such field.
        QTest::newRow("offset date and time")
            << QVariant(QDateTime(QDate(2026, 1, 1), QTime(1, 2), Qt::OffsetFromUTC, 3600));
        QTest::newRow("size") << QVariant(QSize(1, 2));
        QTest::newRow("point") << QVariant(QPointF(1, 2));
        QTest::newRow("rect") << QVariant(QRectF(1, 2, 3, 4));
        QTest::newRow("line") << QVariant(QLine(1, 2, 3, 4));
        QTest::newRow("uuid") << QVariant(QUuid::createUuid());
        // Qt stores a user type in a variant by its name and looks that name up when reading, so
        // the type is registered before the rows that carry a repository.
        Tavlo::Repository::registerMetaType();
        Tavlo::Repository repository(QUrl(QStringLiteral("https://example.com/r")), true, false);
        repository.setUsername(QStringLiteral("user"));
        QTest::newRow("repository") << QVariant::fromValue(repository);
        QTest::newRow("list of repositories") << QVariant(QVariantList { QVariant::fromValue(repository) });
    }
    void variantWalk()
    {
        QFETCH(QVariant, value);
        QByteArray payload;
        QDataStream writer(&payload, QIODevice::WriteOnly);
        // The string behind the value is a marker. A walk that stops a byte too early or too late
        // would make it unreadable or different.
        writer << value << QStringLiteral("after");

        QDataStream walk(payload);
        QVERIFY(Tavlo::ReplyPayload::Walker<QVariant>::fits(walk));
        QString after;
        walk >> after;
        QCOMPARE(after, QStringLiteral("after"));
        // The second pair of parentheses keeps the preprocessor from splitting the macro argument
        // at the comma between the template arguments.
        QVERIFY((Tavlo::ReplyPayload::fitsAll<QVariant, QString>(payload)));

        // Checked on the stream it is then read from: read from the start.
        QDataStream checked(payload);
        QVERIFY((Tavlo::ReplyPayload::fitsAll<QVariant, QString>(checked)));
        QVariant back;
        checked >> back >> after;
        // Only the type of the value is compared. That its bytes were used up exactly shows in the
        // marker read after it.
        QCOMPARE(back.metaType(), value.metaType());
        QCOMPARE(after, QStringLiteral("after"));
        QCOMPARE(checked.status(), QDataStream::Ok);
    }

    // Claims larger than the bytes there, and kinds the walk does not know.
    void variantRefused_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("string longer than the payload")
            << QByteArray("\0\0\0\x0a\0\x00\x10\0\0ab", 11);
        // The payload ends right after the count, 0x40000000 or 1,073,741,824 elements. The check
        // has to compare the count with the bytes that are left before anything is reserved for
        // it.
        QTest::newRow("list of a billion")
            << QByteArray("\0\0\0\x09\0\x40\0\0\0", 9);
        QTest::newRow("string list of a billion")
            << QByteArray("\0\0\0\x0b\0\x40\0\0\0", 9);
        QTest::newRow("map of a billion")
            << QByteArray("\0\0\0\x08\0\x40\0\0\0", 9);
        QByteArray nested;
        // Each turn adds the head of a list with one element, and the next turn's bytes are that
        // element. All the counts are true, so only the depth can lead to the refusal.
        for (int i = 0; i < Tavlo::ReplyPayload::MaxVariantDepth + 2; ++i)
            nested += QByteArray("\0\0\0\x09\0\0\0\0\x01", 9);
        {
            // Append places the innermost integer behind the list heads; without it the stream
            // would write from the start, over the first of them.
            QDataStream innermost(&nested, QIODevice::WriteOnly | QIODevice::Append);
            innermost << QVariant(1);
        }
        QTest::newRow("lists nested too deep") << nested;
        QByteArray user;
        QDataStream userStream(&user, QIODevice::WriteOnly);
        userStream << quint32(QMetaType::User) << qint8(0) << QByteArray("Some::Type");
        QTest::newRow("type by name") << user;
        QByteArray repository;
        QDataStream repositoryStream(&repository, QIODevice::WriteOnly);
        // Streaming a C string writes its length including the final zero, as Qt does for a
        // variant's type name. The number after it claims 268,435,456 bytes of address, and none
        // follow.
        repositoryStream << quint32(QMetaType::User) << qint8(0) << "Tavlo::Repository"
                         << quint32(0x10000000);
        QTest::newRow("repository address longer than the payload") << repository;
        // Qt would make the value before it finds the bytes missing.
        QTest::newRow("pixmap type alone") << QByteArray("\0\0\x10\x01", 4);
        QByteArray zoned;
        QDataStream zonedStream(&zoned, QIODevice::WriteOnly);
        // Unlike the local, UTC and offset forms accepted by variantWalk, a time that carries a
        // named zone is refused.
        zonedStream << QVariant(QDateTime(QDate(2026, 1, 1), QTime(1, 2), QTimeZone("Europe/Oslo")));
        QTest::newRow("date and time in a zone") << zoned;
    }
    void variantRefused()
    {
        QFETCH(QByteArray, payload);
        QVERIFY(!Tavlo::ReplyPayload::fits<QVariant>(payload));
        // The same behind an empty string, as a request's key and value.
        QVERIFY(!(Tavlo::ReplyPayload::fitsAll<QString, QVariant>(QByteArray(4, '\0') + payload)));
        QDataStream refused(payload);
        QVERIFY(!Tavlo::ReplyPayload::fitsAll<QVariant>(refused));
        // A refusal leaves the stream at its start and without an error status, so a caller must
        // go by the returned value and not by status().
        QCOMPARE(refused.device()->pos(), qint64(0));
        QCOMPARE(refused.status(), QDataStream::Ok);
    }

    // The length check agrees with what a world-accessible server can
    // listen on, for a long socket name and for a long folder.
    void socketPathFits_data()
    {
        QTest::addColumn<bool>("longFolder");
        QTest::addColumn<int>("length");
        // The range spans lengths on both sides of the limit, so that both answers come up. With
        // an access option set, Qt first binds the socket in a temporary folder next to the final
        // path, so the length of the folder matters as well as that of the whole path.
        for (int length = 96; length <= 110; ++length) {
            QTest::addRow("long name, %d bytes", length) << false << length;
            QTest::addRow("long folder, %d bytes", length) << true << length;
        }
    }
    void socketPathFits()
    {
        QFETCH(bool, longFolder);
        QFETCH(int, length);
        QTemporaryDir base(QStringLiteral("/tmp/fit-XXXXXX"));
        QVERIFY(base.isValid());
        // What remains for the name after the base folder and a slash. With the 15 characters of
        // "/tmp/fit-XXXXXX" and a length of 100 it is 84: either 84 letters of name, or a folder
        // of 82 letters followed by "/s".
        const int rest = length - int(base.path().size()) - 1;
        QString path;
        if (longFolder) {
            const QString folder = base.filePath(QString(rest - 2, QLatin1Char('d')));
            QVERIFY(QDir().mkpath(folder));
            path = folder + QLatin1String("/s");
        } else {
            path = base.filePath(QString(rest, QLatin1Char('n')));
        }
        QCOMPARE(path.size(), length);
        QLocalServer server;
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        // The expected answer is what a real listen() does on this machine, not a fixed number of
        // bytes.
        QCOMPARE(Tavlo::socketPathFits(path), server.listen(path));
    }

    void writeErrorsStop()
    {
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        // The message has to be announced before the call that causes it, and the test fails if it
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        QVERIFY(!Tavlo::sendPacket(&readOnly, "Shutdown", QByteArray()));

        m_client->abort();
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QLocalSocket): device not open");
        QVERIFY(!Tavlo::sendPacket(m_client.data(), "Shutdown", QByteArray()));

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The data alone reaches the limit, and the command with its zero byte adds 6 more. The
        // packet must be refused before its length word goes out, as the empty buffer below shows.
        QVERIFY(!Tavlo::sendPacket(&buffer, "Reply",
                                   QByteArray(Tavlo::Protocol::MaxPacketLength, 'x')));
        QCOMPARE(buffer.size(), 0);
    }

private:
    // Members are destroyed from the last to the first. m_peer is also a child of m_server, so it
    // must be declared after it: it then goes first and the server does not delete it a second
    // time. The folder goes last, once the socket in it is closed.
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QScopedPointer<QLocalSocket> m_client;
    QScopedPointer<QLocalSocket> m_peer;
};

QTEST_GUILESS_MAIN(tst_Protocol)

#include "tst_protocol.moc"
