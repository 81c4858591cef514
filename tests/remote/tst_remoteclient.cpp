// The process-wide elevated-rights client without a server of its own:
// socket paths, modes, activation, keep-alive and administrator rights.
#include "nobodyaccess.h"
#include "adminauthorization.h"
#include "remoteclient.h"
#include "remoteserver.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <cstring>

#include <unistd.h>

using Tavlo::RemoteClient;
using Tavlo::Protocol::Mode;
using Tavlo::Protocol::StartAs;

namespace {

// The program starts itself again with this option from adminRights(); main() then prints one word
// and runs no test.
const char AdminRightsOption[] = "--admin-rights";

// Reads the thread names of this process from /proc, so that a test can see the KeepAlive thread
// come and go. A thread that ends between the listing and the open() is left out. The kernel ends
// a name with a newline, hence the trim.
QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QLatin1String("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLatin1(comm.readAll().trimmed());
    }
    return names;
}

QStringList s_messages;
QtMessageHandler s_previousHandler = nullptr;

// Keeps a copy for cleanupTestCase() and passes the message on, so that the normal test output
// still appears.
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_messages << message;
    s_previousHandler(type, context, message);
}

} // namespace

class tst_RemoteClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The call returns the handler it replaces, which recordMessage() needs and cleanupTestCase()
    // puts back.
    void initTestCase() { s_previousHandler = qInstallMessageHandler(recordMessage); }
    void cleanupTestCase()
    {
        // Put back before the loop, so that a message logged from here on does not grow the list
        // while it is walked.
        qInstallMessageHandler(s_previousHandler);
        // The key never reaches a log.
        for (const QString &message : qAsConst(s_messages)) {
            QVERIFY2(!message.contains(QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey))
                         && !message.contains(QLatin1String("production-key")),
                     qPrintable(message));
        }
    }
    // Runs after each test function and data row: the client is process-wide, and the settings of
    // one init() would otherwise reach the next test.
    void cleanup() { RemoteClient::destroy(); }

    void initialState()
    {
        // No init() has run for this instance, so these are the defaults; shutdown() has to bring
        // them back too.
        const RemoteClient &client = RemoteClient::instance();
        QCOMPARE(client.mode(), Mode::Debug);
        QVERIFY(client.socketName().isEmpty());
        QCOMPARE(client.authorizationKey(), QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey));
        QCOMPARE(client.authorizationKey().size(), 23);
        QVERIFY(!client.isActive());
        QCOMPARE(client.serverStartTimeout(), 30000);
    }

    void socketPathName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("absolute") << "/run/srv" << "/run/srv";
        // A name that is not absolute goes below the temporary folder, even with a slash in it:
        // with /tmp as that folder, "a/b" becomes "/tmp/a/b".
        QTest::newRow("bare name") << "{1234}" << QDir::tempPath() + "/{1234}";
        QTest::newRow("relative path") << "a/b" << QDir::tempPath() + "/a/b";
    }
    void socketPathName()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        RemoteClient &client = RemoteClient::instance();
        QCOMPARE(client.socketPathName(name), path);
        // init() has to apply the same mapping itself, so the bare name goes in and the full path
        // comes out.
        client.init(name, QStringLiteral("key"), Mode::Debug, StartAs::SuperUser);
        QCOMPARE(client.socketName(), path);
    }

    void debugModeIsActiveAtOnce()
    {
        RemoteClient &client = RemoteClient::instance();
        // Nothing listens on "srv". Debug mode has no arguments for starting a server and no
        // keep-alive thread, and activation succeeds without a connection.
        client.init(QStringLiteral("srv"), QStringLiteral("key"), Mode::Debug, StartAs::SuperUser);
        QVERIFY(client.serverArguments().isEmpty());
        QVERIFY(!threadNames().contains(QLatin1String("KeepAlive")));
        client.setActive(true);
        QVERIFY(client.isActive());
        client.setActive(true);
        QVERIFY(client.isActive());
        client.setActive(false);
        QVERIFY(!client.isActive());
        client.setActive(true);
        QVERIFY(client.isActive());
    }

    void productionStaysInactive()
    {
        RemoteClient &client = RemoteClient::instance();
        client.init(QStringLiteral("{socket}"), QStringLiteral("production-key"),
                    Mode::Production, StartAs::SuperUser);
        // In production mode the server is this same executable, told mode, socket path and key in
        // one argument joined by commas.
        QCOMPARE(client.serverCommand(), QCoreApplication::applicationFilePath());
        QCOMPARE(client.serverArguments(),
                 (QStringList { "--start-server",
                                "PRODUCTION," + QDir::tempPath() + "/{socket},production-key" }));
        // Polled, because a new thread may not carry its name yet when init() returns.
        QTRY_VERIFY(threadNames().contains(QLatin1String("KeepAlive")));

        // No server can be started yet: the client stays inactive.
        client.setActive(true);
        QVERIFY(!client.isActive());

        client.shutdown();
        // The thread has finished; its system thread may take a moment to go.
        QTRY_VERIFY(!threadNames().contains(QLatin1String("KeepAlive")));
        QCOMPARE(client.mode(), Mode::Debug);
        QVERIFY(client.socketName().isEmpty());
        QCOMPARE(client.authorizationKey(), QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey));
    }

    // The one test of the keep-alive's fixed interval.
    void keepAliveTouchesTheSocket()
    {
        // A shorter idle time: the keep-alive ticks every half second.
        qputenv(Tavlo::RemoteServer::IdleTimeVariable, "3000");
        // A failed QVERIFY returns from the function early; the guard unsets the variable on that
        // way out too, so later tests get the normal idle time.
        const auto restore = qScopeGuard([] { qunsetenv(Tavlo::RemoteServer::IdleTimeVariable); });
        QTemporaryDir dir;
        QLocalServer server;
        QVERIFY(server.listen(dir.filePath(QStringLiteral("srv"))));
        RemoteClient::instance().init(server.fullServerName(), QStringLiteral("key"),
                                      Mode::Production, StartAs::User);
        // setActive() is not called in this test, so the connection has to come from the
        // keep-alive.
        QVERIFY(server.waitForNewConnection(15000));
        QLocalSocket *connection = server.nextPendingConnection();
        QVERIFY(connection);
        // The keep-alive closes at once and never writes. The event loop sees the close:
        // the local socket may still say connected while its inner socket has gone.
        QTRY_COMPARE_WITH_TIMEOUT(connection->state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(connection->bytesAvailable(), 0);
    }

    void destroyWithoutServerSendsNothing()
    {
        RemoteClient::destroy();
        QTemporaryDir dir;
        QLocalServer server;
        QVERIFY(server.listen(dir.filePath(QStringLiteral("srv"))));
        RemoteClient::instance().init(server.fullServerName(), QStringLiteral("key"),
                                      Mode::Debug, StartAs::SuperUser);
        RemoteClient::instance().setActive(true);
        RemoteClient::destroy();
        // Passes when the wait runs out: neither the activation nor destroy() may have connected
        // to the listening socket.
        QVERIFY(!server.waitForNewConnection(200));
    }

    void adminRights()
    {
        QCOMPARE(Tavlo::AdminAuthorization::hasAdminRights(), ::getuid() == 0);
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // Changing to another user takes root, so without it the second half is skipped and the
        // comparison above is the whole test.
        if (setpriv.isEmpty() || ::getuid() != 0)
            QSKIP("needs root and setpriv to ask as nobody");
        if (const QString why = TestSupport::nobodyCannotStart(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QProcess child;
        // setpriv changes user and group, drops the supplementary groups and then runs this
        // program, which reports the rights it is left with.
        child.start(setpriv, { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                               QStringLiteral("--clear-groups"),
                               QCoreApplication::applicationFilePath(),
                               QLatin1String(AdminRightsOption) });
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("false"));
    }
};

int main(int argc, char **argv)
{
    // Handled before the application object and the tests exist, so the output is the bare word
    // that adminRights() compares.
    if (argc > 1 && std::strcmp(argv[1], AdminRightsOption) == 0) {
        std::puts(Tavlo::AdminAuthorization::hasAdminRights() ? "true" : "false");
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_RemoteClient test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remoteclient.moc"
