#include "attachwatchersocket.h"
#include "autprocess.h"
#include "fsocket.h"
#include "hook.h"
#include "ipc.h"
#include "loopbackpeer.h"
#include "nullmessagechannel.h"
#include "refusingsocketcreator.h"
#include "tcpconnection.h"
#include "tcpmessagechannel.h"
#include "unuseduserid.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace LoopbackPeer;
using namespace Wexel;

namespace {

const QByteArray Hello = "wexelattachwatcher";
const QByteArray Required = "WEXEL_APPID=3\nWEXEL_SERVERADDRESS=127.0.0.1\nWEXEL_PORT=4322\n";

QList<TCPConnection *> s_handedOver;
QByteArray s_portAtHandOver;
AttachEnvironment s_applied;
int s_applications = 0;

void keepConnection(TCPConnection *connection)
{
    s_portAtHandOver = qgetenv("WEXEL_PORT");
    s_handedOver << connection;
}

void captureEnvironment(const AttachEnvironment &environment)
{
    s_applied = environment;
    ++s_applications;
}

// The runner's end, read without blocking while the event loop turns.
struct Runner
{
    explicit Runner(quint16 port, int family = AF_INET, uid_t owner = ::geteuid())
        : fd(connected(family, port, owner))
    {
        if (fd.isValid())
            setNonBlocking(fd.get());
    }

    QByteArray received()
    {
        bool ended = false;
        data += readAvailable(fd.get(), &ended);
        closed = closed || ended;
        return data;
    }
    bool isClosed() { received(); return closed; }
    bool send(const QByteArray &bytes) { return sendAll(fd.get(), bytes); }

    Fd fd;
    QByteArray data;
    bool closed = false;
};

struct Watcher
{
    explicit Watcher(AttachWatcherSocket::EnvironmentApplier applier = &captureEnvironment)
        : watcher(AttachWatcherSocket::create(0, &keepConnection, applier, &message))
    {
    }
    ~Watcher()
    {
        qDeleteAll(s_handedOver);
        s_handedOver.clear();
    }

    QString message;
    std::unique_ptr<AttachWatcherSocket> watcher;
};

} // namespace

// In a child, for the settings read once per process: where the watcher
// listens, and how an IPv4 runner's address shows.
static int listenChild()
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = { name, nullptr };
    QApplication app(argc, argv);
    Watcher watcher;
    std::printf("message: %s\n", qPrintable(watcher.message));
    if (!watcher.watcher)
        return 0;
    std::printf("listen: %s\n", qPrintable(listeningAddresses(watcher.watcher->port()).join(QLatin1Char(','))));
    if (!qEnvironmentVariableIsSet("TST_ATTACH_IPV4_RUNNER"))
        return 0;
    // Of another user where root can make one: on the any address nobody is checked.
    Runner runner(watcher.watcher->port(), AF_INET,
                  ::geteuid() == 0 ? TestSupport::unusedUserId() : ::geteuid());
    runner.send(Required + "\n");
    QDeadlineTimer deadline(10000);
    while (s_handedOver.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (s_handedOver.isEmpty())
        return 1;
    const TCPConnection *connection = s_handedOver.first();
    std::printf("peer: %s\n", qPrintable(connection->peerHost().toStringWithPort(connection->peerPort())
                                              .replace(QString::number(localPort(runner.fd.get())), QStringLiteral("PORT"))));
    return 0;
}

class tst_AttachWatcherSocket : public QObject
{
    Q_OBJECT

private:
    void attachReady(Watcher &w, Runner &runner)
    {
        QTRY_COMPARE(runner.received(), Hello);
        QVERIFY(runner.send(Required + "\n"));
        QTRY_COMPARE(runner.received(), Hello + "ok");
        QTRY_COMPARE(s_handedOver.size(), 1);
        Q_UNUSED(w)
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsSet("WEXEL_IPV6") && !qEnvironmentVariableIsSet("WEXEL_ATTACHABLE_ADDRESS"),
                 "the cases expect the default listening addresses");
    }

    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        s_applied.clear();
        s_applications = 0;
    }

    // The default applier, the pieces, the hand-over and the channel after it.
    void attachEndToEnd()
    {
        Watcher w(&applyAttachEnvironment);
        QVERIFY(w.watcher);
        QCOMPARE(w.message, QStringLiteral("Listening on port %1 for incoming connections").arg(w.watcher->port()));
        Runner runner(w.watcher->port());
        QTRY_COMPARE(runner.received(), Hello);
        qunsetenv("WEXEL_APPID");
        qunsetenv("WEXEL_PORT");
        QVERIFY(runner.send("WEXEL_APPID=3\n"));
        QTest::qWait(30);
        QVERIFY(runner.send("WEXEL_SERVERADDRESS=127.0.0.1\n"));
        QTest::qWait(30);
        QCOMPARE(runner.received(), Hello);
        QVERIFY(qEnvironmentVariableIsEmpty("WEXEL_APPID"));
        QVERIFY(runner.send("WEXEL_PORT=4322\n\n"));
        QTRY_COMPARE(runner.received(), Hello + "ok");
        // Set before the answer went out.
        QCOMPARE(s_handedOver.size(), 1);
        QCOMPARE(s_portAtHandOver, QByteArray("4322"));
        QCOMPARE(qgetenv("WEXEL_APPID"), QByteArray("3"));
        QCOMPARE(qgetenv("WEXEL_SERVERADDRESS"), QByteArray("127.0.0.1"));

        TCPConnection *connection = s_handedOver.takeFirst();
        QCOMPARE(connection->peerHost().toStringWithPort(connection->peerPort()),
                 QStringLiteral("127.0.0.1:%1").arg(localPort(runner.fd.get())));
        TCPMessageChannel channel(connection->detachSocket());
        delete connection;
        QList<QByteArray> arrived;
        connect(&channel, &AsyncMessageChannel::messageArrived, [&](const QByteArray &m) { arrived << m; });
        QVERIFY(runner.send(QByteArray("\0\0\0\x07" "abc", 7)));
        QTRY_COMPARE(arrived, QList<QByteArray> { QByteArray("\0\0\0\x07" "abc", 7) });
        QVERIFY(channel.enqueueMessage(QByteArray(4, '\0') + "re"));
        QTRY_COMPARE(runner.received(), Hello + "ok" + QByteArray("\0\0\0\x06" "re", 6));
        qunsetenv("WEXEL_APPID");
        qunsetenv("WEXEL_SERVERADDRESS");
        qunsetenv("WEXEL_PORT");
    }

    // Never the any address, unless the setting names it.
    void loopbackOnly()
    {
        Watcher w;
        QVERIFY(w.watcher);
        QCOMPARE(listeningAddresses(w.watcher->port()), (QStringList { "127.0.0.1", "::1" }));
        Runner runner(w.watcher->port(), AF_INET6);
        attachReady(w, runner);
        QCOMPARE(s_handedOver.first()->peerHost().toString(), QStringLiteral("::1"));
    }

    void settings_data()
    {
        QTest::addColumn<QString>("ipv6");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QByteArray>("warning");

        QTest::newRow("IPv4 only") << "0" << "" << QByteArray("listen: 127.0.0.1\n") << QByteArray();
        QTest::newRow("one IPv4 address") << "" << "127.0.0.1" << QByteArray("listen: 127.0.0.1\n") << QByteArray();
        QTest::newRow("one IPv6 address") << "" << "::1" << QByteArray("listen: ::1\n") << QByteArray();
        // Open to the network, so no owner can be checked: said once, and
        // any runner gets in.
        QTest::newRow("the any address")
            << "" << "::" << QByteArray("listen: ::\npeer: [::ffff:127.0.0.1]:PORT\n")
            << QByteArray("AttachWatcher: WEXEL_ATTACHABLE_ADDRESS is ::, no loopback address: any host that "
                          "reaches it can attach and run code in this process as its user (user id ")
                   + QByteArray::number(::geteuid()) + "). Use it on test machines only.\n";
        QTest::newRow("a name") << "" << "localhost"
                                << QByteArray("message: Could not listen on port 0 for incoming connections, "
                                              "attaching to this process will not work.\n")
                                << QByteArray("AttachWatcher: WEXEL_ATTACHABLE_ADDRESS is no numeric address");
    }

    void settings()
    {
        QFETCH(QString, ipv6);
        QFETCH(QString, address);
        QFETCH(QByteArray, expected);
        QFETCH(QByteArray, warning);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TST_ATTACH_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!ipv6.isEmpty())
            environment.insert(QStringLiteral("WEXEL_IPV6"), ipv6);
        if (!address.isEmpty())
            environment.insert(QStringLiteral("WEXEL_ATTACHABLE_ADDRESS"), address);
        if (address == QLatin1String("::"))
            environment.insert(QStringLiteral("TST_ATTACH_IPV4_RUNNER"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(20000));
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitCode(), 0);
        QByteArray output = child.readAllStandardOutput();
        if (output.startsWith("message: Listening on port"))
            output.remove(0, output.indexOf('\n') + 1);
        QCOMPARE(output, expected);
        QVERIFY2(errors.contains(warning), errors.constData());
        QCOMPARE(errors.count("WEXEL_ATTACHABLE_ADDRESS is"), warning.isEmpty() ? 0 : 1);
    }

    void runnerUsers_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("elevatedFor");
        QTest::addColumn<bool>("admitted");
        for (const int family : { AF_INET, AF_INET6 }) {
            const char *ip = family == AF_INET ? "IPv4" : "IPv6";
            QTest::addRow("%s, another user", ip) << family << QByteArray() << false;
            QTest::addRow("%s, elevated through pkexec for the user", ip) << family << QByteArray("PKEXEC_UID") << true;
            QTest::addRow("%s, elevated through sudo for the user", ip) << family << QByteArray("SUDO_UID") << true;
        }
    }

    // A runner of another user is closed before the hello and before a byte
    // of its environment counts; the user the process was elevated for gets in.
    void runnerUsers()
    {
        QFETCH(int, family);
        QFETCH(QByteArray, elevatedFor);
        QFETCH(bool, admitted);
        if (::geteuid() != 0)
            QSKIP("needs root: only root makes a socket of another user");
        const uid_t other = TestSupport::unusedUserId();
        if (!elevatedFor.isEmpty())
            qputenv(elevatedFor.constData(), QByteArray::number(other));
        Watcher w;
        qunsetenv("PKEXEC_UID");
        qunsetenv("SUDO_UID");
        QVERIFY(w.watcher);
        Runner runner(w.watcher->port(), family, other);
        QVERIFY(runner.fd.isValid());
        const QString peer = (family == AF_INET ? QStringLiteral("127.0.0.1:%1") : QStringLiteral("[::1]:%1"))
                                 .arg(localPort(runner.fd.get()));
        if (admitted) {
            attachReady(w, runner);
            QCOMPARE(s_applications, 1);
            return;
        }
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("AttachWatcher: Refused a runner of user id %1 from %2: only this "
                                      "process's own user, root and the user it was elevated for may attach")
                           .arg(other).arg(peer)));
        // Sent at once, before the watcher has even accepted.
        QVERIFY(runner.send(Required + "\n"));
        QTRY_VERIFY(runner.isClosed());
        QCOMPARE(runner.received(), QByteArray());
        QCOMPARE(s_applications, 0);
        QVERIFY(s_handedOver.isEmpty());
        // The next runner, of the process's own user, is served as ever.
        Runner next(w.watcher->port(), family);
        attachReady(w, next);
    }

    // An end whose owner is gone by the time it is accepted is refused too.
    void runnerGoneBeforeAccept()
    {
        Watcher w;
        QVERIFY(w.watcher);
        QRegularExpression refusal(QStringLiteral(
            "^AttachWatcher: Refused a runner from 127\\.0\\.0\\.1:\\d+ whose user id cannot be told: .*no process holds"));
        QTest::ignoreMessage(QtWarningMsg, refusal);
        {
            Runner runner(w.watcher->port());
            QVERIFY(runner.send(Required + "\n"));
        }
        // Accepted in turn: once the next one has its hello, the first was refused.
        Runner next(w.watcher->port());
        attachReady(w, next);
        QCOMPARE(s_applications, 1);
    }

    void withoutIPv6Loopback()
    {
        RefusingSocketCreator noIPv6(AF_INET6);
        QTest::ignoreMessage(QtWarningMsg, "AttachWatcher: No IPv6 loopback here, listening on 127.0.0.1 only");
        Watcher w;
        QVERIFY(w.watcher);
        QCOMPARE(listeningAddresses(w.watcher->port()), QStringList { "127.0.0.1" });
    }

    void portTaken_data()
    {
        QTest::addColumn<int>("family");
        QTest::newRow("127.0.0.1") << AF_INET;
        QTest::newRow("::1") << AF_INET6;
    }

    void portTaken()
    {
        QFETCH(int, family);
        quint16 port = 0;
        Fd holder = bound(family, 0, true, &port);
        QVERIFY(holder.isValid());
        QString message;
        std::unique_ptr<AttachWatcherSocket> watcher(AttachWatcherSocket::create(port, &keepConnection, &message));
        QVERIFY(!watcher);
        QCOMPARE(message, QStringLiteral("Could not listen on port %1 for incoming connections, "
                                         "attaching to this process will not work.").arg(port));
        QCOMPARE(listeningAddresses(port), QStringList { family == AF_INET ? "127.0.0.1" : "::1" });
    }

    void payloadLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("32768") << 32768 << true;
        QTest::newRow("32769") << 32769 << false;
    }

    void payloadLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, accepted);
        Watcher w;
        Runner runner(w.watcher->port());
        QTRY_COMPARE(runner.received(), Hello);
        const QByteArray head = Required + "PAD=";
        const QByteArray text = head + QByteArray(size - int(head.size()) - 2, 'p') + "\n\n";
        QCOMPARE(int(text.size()), size);
        if (!accepted) {
            QTest::ignoreMessage(QtWarningMsg,
                "AttachWatcher: Maximum attach payload size of 32768 bytes exceeded, aborting attach attempt");
        }
        QVERIFY(runner.send(text));
        if (accepted) {
            QTRY_COMPARE(runner.received(), Hello + "ok");
            QCOMPARE(s_applied.at("PAD").size(), size_t(size - head.size() - 2));
        } else {
            QTRY_VERIFY(runner.isClosed());
            QCOMPARE(runner.received(), Hello);
            QCOMPARE(s_applications, 0);
        }
    }

    void environmentRejected_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("warnings");
        const QString missing = "AttachWatcher: Ignoring hookup attempt, missing environment to connect back to wexelserver";
        const QString rejected = "AttachWatcher: Incomplete or empty environment received, aborting attach attempt";
        QTest::newRow("no =") << Required + "JUNK\n\n"
                              << QStringList { "AttachWatcher Received malformed environment line: JUNK", missing, rejected };
        QTest::newRow("missing key") << QByteArray("WEXEL_APPID=3\nWEXEL_PORT=1\n\n") << QStringList { missing, rejected };
        QTest::newRow("empty") << QByteArray("\n\n") << QStringList { missing, rejected };
    }

    void environmentRejected()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, warnings);
        Watcher w;
        Runner runner(w.watcher->port());
        QTRY_COMPARE(runner.received(), Hello);
        for (const QString &warning : warnings)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QVERIFY(runner.send(text));
        QTRY_VERIFY(runner.isClosed());
        QCOMPARE(runner.received(), Hello);
        QCOMPARE(s_applications, 0);
        // Back to listening: the next runner is served.
        Runner next(w.watcher->port());
        attachReady(w, next);
    }

    void emptyKeyIsSkipped()
    {
        Watcher w;
        Runner runner(w.watcher->port());
        QTRY_COMPARE(runner.received(), Hello);
        QTest::ignoreMessage(QtWarningMsg, "AttachWatcher: Received empty environment key in line: =x");
        QVERIFY(runner.send("=x\n" + Required + "A=b=c\n\n"));
        QTRY_COMPARE(runner.received(), Hello + "ok");
        QCOMPARE(s_applied.size(), size_t(4));
        QCOMPARE(s_applied.at("A"), std::string("b=c"));
    }

    void secondRunnerClosedAtOnce()
    {
        Watcher w;
        Runner first(w.watcher->port());
        QTRY_COMPARE(first.received(), Hello);
        Runner second(w.watcher->port());
        QTRY_VERIFY(second.isClosed());
        QCOMPARE(second.received(), QByteArray());
        QVERIFY(first.send(Required + "\n"));
        QTRY_COMPARE(first.received(), Hello + "ok");
        QCOMPARE(s_handedOver.size(), 1);
    }

    void hookAlive_data()
    {
        QTest::addColumn<bool>("hookGoes");
        QTest::newRow("hook goes in time") << true;
        QTest::newRow("hook stays") << false;
    }

    // While a hook lives no hello goes out; early bytes wait and are answered after it.
    void hookAlive()
    {
        QFETCH(bool, hookGoes);
        Watcher w;
        QCOMPARE(w.watcher->denyTimeout(), 10000);
        w.watcher->setDenyTimeout(400);
        auto hook = std::make_unique<Hook>(new IPC(new NullMessageChannel, {}), -1, nullptr,
                                           new AUTProcess, nullptr, 0);
        Runner runner(w.watcher->port());
        QVERIFY(runner.send(Required + "\n"));
        QTest::qWait(150);
        QCOMPARE(runner.received(), QByteArray());
        if (hookGoes) {
            hook.reset();
            QTRY_COMPARE(runner.received(), Hello + "ok");
            QCOMPARE(s_handedOver.size(), 1);
        } else {
            QTRY_VERIFY(runner.isClosed());
            QCOMPARE(runner.received(), QByteArray());
            QCOMPARE(s_applications, 0);
            hook.reset(); // finds no client
            Runner next(w.watcher->port());
            attachReady(w, next);
        }
    }

    void dialogueTimesOut()
    {
        Watcher w;
        w.watcher->setDenyTimeout(300);
        Runner runner(w.watcher->port());
        QTRY_COMPARE(runner.received(), Hello);
        QVERIFY(runner.send("WEXEL_APPID=3\n"));
        QTest::ignoreMessage(QtWarningMsg, "AttachWatcher: Attach dialogue timed out, aborting attach attempt");
        QTRY_VERIFY(runner.isClosed());
        Runner next(w.watcher->port());
        attachReady(w, next);
    }

    void runnerLeavesMidDialogue()
    {
        Watcher w;
        {
            Runner runner(w.watcher->port());
            QTRY_COMPARE(runner.received(), Hello);
            QVERIFY(runner.send("WEXEL_APPID=3\n"));
        }
        QTest::qWait(30);
        Runner next(w.watcher->port());
        attachReady(w, next);
    }

    void bytesBeforeOkIsWritten_data()
    {
        QTest::addColumn<bool>("extraBytes");
        QTest::newRow("extra bytes close it") << true;
        QTest::newRow("hand-over once ok is out") << false;
    }

    // "ok" queued behind a full send buffer: the hand-over waits for it to
    // be written, and bytes that come meanwhile end the attempt.
    void bytesBeforeOkIsWritten()
    {
        QFETCH(bool, extraBytes);
        Watcher w;
        quint16 port = 0;
        Fd listener = bound(AF_INET, 0, true, &port);
        Runner runner(port);
        auto *socket = new FSocket(accepted(listener.get()).release());
        socket->setBlocking(false);
        const QByteArray filler(64 * 1024, 'f');
        qint64 filled = 0;
        while (socket->writeBlock(filler.constData(), int(filler.size())) > 0)
            filled += filler.size();
        QVERIFY(filled > 0);
        const QPointer<TCPConnection> connection = new TCPConnection(socket);
        w.watcher->connectionEstablished(connection);
        QVERIFY(runner.send(Required + "\n"));
        QTRY_COMPARE_WITH_TIMEOUT(s_applications, 1, 20000);
        QVERIFY(s_handedOver.isEmpty());
        if (extraBytes) {
            QTest::ignoreMessage(QtWarningMsg,
                "AttachWatcher: Unexpectedly received data after final ACK, aborting attach attempt");
            QVERIFY(runner.send("early"));
            // Read by the watcher, which drops its client, while "ok" still
            // waits; only then may the runner's reading let "ok" go out.
            QTRY_VERIFY_WITH_TIMEOUT(connection.isNull(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(runner.isClosed(), 20000);
            QVERIFY(s_handedOver.isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(runner.received().endsWith(Hello + "ok"), 20000);
            QTRY_COMPARE(s_handedOver.size(), 1);
        }
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("TST_ATTACH_CHILD"))
        return listenChild();
    QApplication app(argc, argv);
    tst_AttachWatcherSocket test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attachwatchersocket.moc"
