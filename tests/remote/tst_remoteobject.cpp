// Remote objects against a stand-in server: authorization, creation,
// replies of several types, refused keys and lost connections.
#include "remoteclient.h"
#include "remoteobject.h"

#include "fakeremoteserver.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Tavlo::RemoteClient;
using Tavlo::RemoteObject;

namespace {

const QString Key = QStringLiteral("test-key");

class TestObject : public RemoteObject
{
public:
    TestObject()
        : RemoteObject(QStringLiteral("Test"))
    {}
    using RemoteObject::authorize;
    using RemoteObject::connectToServer;
    using RemoteObject::setConnectionReusable;
    using RemoteObject::socket;
};

QList<QByteArray> commandsOf(const QList<FakeRemoteServer::Packet> &packets)
{
    QList<QByteArray> commands;
    for (const FakeRemoteServer::Packet &packet : packets)
        commands.append(packet.first);
    return commands;
}

QByteArray encodeAll(const QString &type, const QVariantList &arguments)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << type;
    for (const QVariant &argument : arguments)
        stream << argument;
    return data;
}

} // namespace

class tst_RemoteObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server.reset(new FakeRemoteServer(m_dir.filePath(QStringLiteral("srv")), Key));
        QVERIFY(m_server->isListening());
    }
    void init()
    {
        // Debug mode: the server counts as started by hand.
        RemoteClient::instance().init(m_dir.filePath(QStringLiteral("srv")), Key,
                                      Tavlo::Protocol::Mode::Debug,
                                      Tavlo::Protocol::StartAs::SuperUser);
        RemoteClient::instance().setActive(true);
        QVERIFY(RemoteClient::instance().isActive());
        m_server->clear();
    }
    void cleanupTestCase() { RemoteClient::destroy(); }

    void inactiveClientMakesNoSocket()
    {
        RemoteClient::instance().setActive(false);
        TestObject object;
        QVERIFY(!object.connectToServer());
        QVERIFY(!object.socket());
        QVERIFY(!object.isConnectedToServer());
        // A call without a connection is an error, not a crash.
        QVERIFY_THROWS_EXCEPTION(Tavlo::Error,
                                 object.sendReceivePacket<bool>(QStringLiteral("Test::void")));
        QTest::qWait(50);
        QCOMPARE(m_server->connections(), 0);
    }

    void connectAuthorizesAndCreatesOnce()
    {
        TestObject object;
        const QVariantList arguments { 7, QStringLiteral("name"), QVariant() };
        QVERIFY(object.connectToServer(arguments));
        QVERIFY(object.isConnectedToServer());
        QVERIFY(object.connectToServer(arguments));

        const QList<FakeRemoteServer::Packet> packets = m_server->packets();
        QCOMPARE(packets.size(), 2);
        QCOMPARE(packets.at(0).first, QByteArray("Authorize"));
        QCOMPARE(packets.at(0).second, FakeRemoteServer::encode(Key));
        QCOMPARE(packets.at(1).first, QByteArray("Create"));
        QCOMPARE(packets.at(1).second, encodeAll(QStringLiteral("Test"), arguments));
        QCOMPARE(m_server->connections(), 1);

        // A connected object that the client no longer uses is not connected.
        RemoteClient::instance().setActive(false);
        QVERIFY(!object.isConnectedToServer());
    }

    void refusedKey()
    {
        RemoteClient::instance().init(m_dir.filePath(QStringLiteral("srv")),
                                      QStringLiteral("wrong"), Tavlo::Protocol::Mode::Debug,
                                      Tavlo::Protocol::StartAs::SuperUser);
        TestObject object;
        QVERIFY(!object.authorize());
        QVERIFY(!object.socket());
        QVERIFY(!object.connectToServer());

        RemoteClient::instance().init(m_dir.filePath(QStringLiteral("srv")), Key,
                                      Tavlo::Protocol::Mode::Debug,
                                      Tavlo::Protocol::StartAs::SuperUser);
        QVERIFY(object.authorize());
        QCOMPARE(m_server->connections(), 3);
    }

    void repliesInOrder()
    {
        TestObject object;
        QVERIFY(object.connectToServer());
        // A method without a result reads and drops its reply, so that the
        // next call reads its own.
        QCOMPARE(object.sendReceivePacket<QString>(QStringLiteral("Test::void")),
                 QStringLiteral("DefaultReply"));
        QCOMPARE(object.sendReceivePacket<long long>(QStringLiteral("Test::echo"), 42ll), 42ll);
        const auto pair = object.sendReceivePacket<std::pair<bool, long long>>(
            QStringLiteral("Test::echo"), true, 1234567890123ll);
        QCOMPARE(pair, std::make_pair(true, 1234567890123ll));
        QCOMPARE(object.sendReceivePacket<QStringList>(QStringLiteral("Test::echo"),
                                                       QStringList { "a", "", "b" }),
                 (QStringList { "a", "", "b" }));

        object.writeData(QStringLiteral("Test::echo"), QAnyStringView(u"view"));
        QCOMPARE(object.readData<QString>(QStringLiteral("Test::echo")), QStringLiteral("view"));
        // A reply too short for its type gives the type's empty value.
        QCOMPARE(object.sendReceivePacket<long long>(QStringLiteral("Test::echo")), 0ll);
    }

    void brokenReplies_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("error");
        QTest::newRow("connection closed") << "Test::close"
            << "Cannot read all data after sending command: Test::close. Bytes expected: unknown, "
               "Bytes received: 0. Error: ";
        QTest::newRow("length refused") << "Test::badLength"
            << "Invalid reply after sending command: Test::badLength. Bytes received: 4.";
        QTest::newRow("count larger than the reply") << "Test::hugeList"
            << "Invalid reply after sending command: Test::hugeList. Bytes received: 8.";
    }
    void brokenReplies()
    {
        QFETCH(QString, command);
        QFETCH(QString, error);

        TestObject object;
        QVERIFY(object.connectToServer({ 1 }));
        try {
            object.sendReceivePacket<QStringList>(command);
            QFAIL("no error");
        } catch (const Tavlo::Error &e) {
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
        }

        // Once the connection is gone the next call starts over.
        if (command == QLatin1String("Test::close")) {
            QTRY_VERIFY(!object.isConnectedToServer());
            m_server->clear();
            QVERIFY(object.connectToServer({ 1 }));
            QCOMPARE(m_server->connections(), 1);
            const QList<FakeRemoteServer::Packet> packets = m_server->packets();
            QCOMPARE(packets.size(), 2);
            QCOMPARE(packets.at(1).second, encodeAll(QStringLiteral("Test"), { 1 }));
        }
    }

    void destructorDisconnects()
    {
        {
            TestObject object;
            QVERIFY(object.connectToServer());
            object.writeData(QStringLiteral("Test::void"));
        }
        // The pending command went out before the connection was closed.
        QTRY_COMPARE(m_server->packets().size(), 3);
        QCOMPARE(m_server->packets().at(2).first, QByteArray("Test::void"));
    }

    // A connection made before the client changed state is not used again:
    // its server object belongs to the earlier state.
    void changeOfStateGivesFreshConnection_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("inactive, then active") << "reactivate";
        QTest::newRow("client pointed anew") << "init";
    }
    void changeOfStateGivesFreshConnection()
    {
        QFETCH(QString, change);
        TestObject object;
        QVERIFY(object.connectToServer({ 1 }));
        if (change == QLatin1String("reactivate")) {
            RemoteClient::instance().setActive(false);
            QVERIFY(!object.isConnectedToServer());
            QVERIFY(!object.connectToServer({ 1 }));
            RemoteClient::instance().setActive(true);
        } else {
            init(); // also forgets what the server saw
        }
        QVERIFY(!object.isConnectedToServer());
        QVERIFY(object.connectToServer({ 1 }));
        QVERIFY(object.isConnectedToServer());
        QCOMPARE(object.sendReceivePacket<long long>(QStringLiteral("Test::echo"), 9ll), 9ll);
        const int connections = change == QLatin1String("init") ? 1 : 2;
        QTRY_COMPARE(m_server->connections(), connections);
        QCOMPARE(commandsOf(m_server->packets()).mid(2 * (connections - 1)),
                 (QList<QByteArray> { "Authorize", "Create", "Test::echo" }));
    }

    // A reusable object hands its authorized connection to the next one,
    // which sends its "Create" without waiting and reads that reply first.
    void reusableConnectionHandedOn()
    {
        {
            TestObject first;
            first.setConnectionReusable(true);
            QVERIFY(first.connectToServer({ 1 }));
            QCOMPARE(first.sendReceivePacket<long long>(QStringLiteral("Test::echo"), 1ll), 1ll);
        }
        {
            TestObject second;
            second.setConnectionReusable(true);
            QVERIFY(second.connectToServer({ 2 }));
            // Left unread when it goes: read before the connection is handed on.
            second.writeUnanswered(QStringLiteral("Test::void"));
        }
        TestObject third;
        third.setConnectionReusable(true);
        QVERIFY(third.connectToServer({ 3 }));
        QCOMPARE(third.sendReceivePacket<long long>(QStringLiteral("Test::echo"), 3ll), 3ll);
        QCOMPARE(m_server->connections(), 1);
        QCOMPARE(commandsOf(m_server->packets()),
                 (QList<QByteArray> { "Authorize", "Create", "Test::echo", "Create", "Test::void",
                                      "Create", "Test::echo" }));
        QCOMPARE(m_server->packets().at(5).second, encodeAll(QStringLiteral("Test"), { 3 }));
    }

    // A kept connection is given only to the client state that authorized
    // it, and only while its server still holds it.
    void reusableConnectionNotHandedOn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("deactivated") << "deactivate";
        QTest::newRow("another key") << "key";
        QTest::newRow("server gone") << "server";
        QTest::newRow("not reusable") << "plain";
    }
    void reusableConnectionNotHandedOn()
    {
        QFETCH(QString, change);
        {
            TestObject first;
            first.setConnectionReusable(change != QLatin1String("plain"));
            QVERIFY(first.connectToServer());
            QCOMPARE(first.sendReceivePacket<long long>(QStringLiteral("Test::echo"), 1ll), 1ll);
        }
        if (change == QLatin1String("deactivate")) {
            RemoteClient::instance().setActive(false);
            RemoteClient::instance().setActive(true);
        } else if (change == QLatin1String("key")) {
            RemoteClient::instance().init(m_dir.filePath(QStringLiteral("srv")),
                                          QStringLiteral("wrong"), Tavlo::Protocol::Mode::Debug,
                                          Tavlo::Protocol::StartAs::SuperUser);
            RemoteClient::instance().setActive(true);
        } else if (change == QLatin1String("server")) {
            m_server.reset(); // its end closes the kept connection's other side
            m_server.reset(new FakeRemoteServer(m_dir.filePath(QStringLiteral("srv")), Key));
            QVERIFY(m_server->isListening());
        }
        TestObject second;
        second.setConnectionReusable(true);
        const bool connected = second.connectToServer();
        if (change == QLatin1String("key")) {
            // The wrong key is refused: nothing authorized earlier stands in.
            QVERIFY(!connected);
            init();
            return;
        }
        QVERIFY(connected);
        QCOMPARE(second.sendReceivePacket<long long>(QStringLiteral("Test::echo"), 2ll), 2ll);
        QTRY_COMPARE(m_server->connections(), change == QLatin1String("server") ? 1 : 2);
        QCOMPARE(commandsOf(m_server->packets()).mid(change == QLatin1String("server") ? 0 : 3),
                 (QList<QByteArray> { "Authorize", "Create", "Test::echo" }));
    }

private:
    QTemporaryDir m_dir;
    QScopedPointer<FakeRemoteServer> m_server;
};

QTEST_GUILESS_MAIN(tst_RemoteObject)

#include "tst_remoteobject.moc"
