// The elevated-rights server as a real child process: connections on raw
// sockets, shutdown, the peers it serves, the daemon it becomes, its idle
// end, and the client that starts it.
#include "longwait.h"
#include "nobodyaccess.h"
#include "keepaliveobject.h"
#include "remoteclient.h"
#include "remoteserver.h"
#include "runmark.h"
#include "serverprocess.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtNetwork/QLocalServer>
#include <QtTest/QtTest>

#include <cstring>
#include <iostream>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

using namespace ServerTest;
using Tavlo::RemoteClient;
using Tavlo::Protocol::Mode;
using Tavlo::Protocol::StartAs;

namespace {

// The start option joins mode, socket path and key with commas, so the key here holds none. It is
// also distinctive enough to search for in a server's output, which cleanupTestCase() and
// listenFailureEndsServer() do.
const QString Key = QStringLiteral("ConnectionTestKey-0123456789");
// Stands in the tables for a request that got no reply. The tests put it in with value_or(), so it
// must differ from every real reply a row expects.
const QByteArray Closed("<closed>");

// The test starts its own executable again with one of these as first argument. main() then runs a
// helper as a separate process, which can have another user or be killed, instead of the tests.
const char AuthorizeOption[] = "--authorize";
const char SquatOption[] = "--squat";
const char ClientOption[] = "--client";

// Builds the payload of a "Create" for settings. The order is fixed: type name, application,
// organization, scope, format, file name, with all but the type name wrapped in a QVariant.
QByteArray settingsCreate(const QString &fileName, const QString &application = QString(),
                          const QString &organization = QString(), int scope = 0)
{
    return encode(QStringLiteral("QSettings"), QVariant(application), QVariant(organization),
                  QVariant(scope), QVariant(int(QSettings::IniFormat)), QVariant(fileName));
}

// Arguments for setpriv. The options that switch user, group and supplementary groups come first,
// then this executable as the program to run, then the arguments for its main(). Switching needs
// root, hence the check in whyNotAsNobody().
QStringList asNobody(const QStringList &arguments)
{
    return QStringList { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                         QStringLiteral("--clear-groups"),
                         QCoreApplication::applicationFilePath() } + arguments;
}

// Empty when this root test can run a part of itself as user nobody.
QString whyNotAsNobody()
{
    // The returned text is the reason given to QSKIP, so a run without root skips these tests
    // instead of failing them.
    if (::getuid() != 0)
        return QStringLiteral("needs root to run a peer as nobody");
    return TestSupport::nobodyCannotStart();
}

// A folder that user nobody may enter, for sockets nobody connects to.
QString openFolder(const QTemporaryDir &dir)
{
    // QTemporaryDir makes its folder with mode 0700. This turns it into 0755: others may enter and
    // list it, but only the owner may create a socket in it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::ExeOther);
    return dir.path();
}

// Reads the session id from the process table. Gives -1 when the process is gone or its entry
// cannot be opened, which never equals a real pid.
qint64 sessionOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts after the last one. From "12 (a b) S 1 12 12 0", skipping ") " leaves "S 1 12
    // 12 0", and index 3 is the session, 12.
    const QByteArray line = stat.readAll();
    // Fields after the command: state, ppid, pgrp, session.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(3).toLongLong();
}

} // namespace

// Tests that only talk over a socket share the server from initTestCase(). Those that stop a
// server, change its environment or look at how it starts make one of their own in a fresh folder.
// RemoteClient is a single instance for the whole process, so the tests that use it call destroy()
// before the next one calls init() with another socket.
class tst_RemoteServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them when it fails, so the shared server
    // is listening whenever a test connects to it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_socket = m_dir.filePath(QStringLiteral("srv"));
        m_server.reset(new DebugServer(m_socket, DebugServer::option(m_socket, Key)));
        QVERIFY(m_server->waitForListening());
    }
    void cleanupTestCase()
    {
        // The output must be read before reset() deletes the server object. By now it covers the
        // right and wrong keys of all connection rows, and the key may not appear in it.
        const QString messages = m_server->messages();
        QVERIFY2(!messages.contains(Key), qPrintable(messages));
        m_server.reset();
        // A failed check returns from its test at once and skips the destroy() at its end. This
        // call covers that case.
        RemoteClient::destroy();
    }

    // The three lists of a row run in parallel: step i sends commands[i] with payloads[i] and
    // expects replies[i], so they must have the same length. An empty message means that the
    // server's output is not checked.
    void connection_data()
    {
        // Each step's reply, or Closed when the server closes instead.
        QTest::addColumn<QByteArrayList>("commands");
        QTest::addColumn<QByteArrayList>("payloads");
        QTest::addColumn<QByteArrayList>("replies");
        QTest::addColumn<QString>("message");

        const QByteArray auth(Tavlo::Protocol::Authorize);
        const QByteArray yes = encode(true);
        const QByteArray no = encode(false);
        // The table expects this reply for commands without a result, such as "Create", and
        // equally for unknown or untimely ones. Where the two need telling apart, the row also
        // names a message.
        const QByteArray def = defaultReply();
        const QString path = m_dir.filePath(QStringLiteral("table.ini"));

        QTest::newRow("command before the key")
            << QByteArrayList { "Shutdown" } << QByteArrayList { "" } << QByteArrayList { Closed }
            << "Authorization failed.";
        // The key has 28 characters. This row sends the first 27 and the next one 29, so a
        // comparison that stops at the shorter length would let one of them through. The refusal
        // is answered first; the empty second command shows that the connection is then closed.
        QTest::newRow("key one character short")
            << QByteArrayList { auth, "" } << QByteArrayList { encode(Key.chopped(1)), "" }
            << QByteArrayList { no, Closed } << QString();
        QTest::newRow("key one character long")
            << QByteArrayList { auth, "" } << QByteArrayList { encode(Key + 'x'), "" }
            << QByteArrayList { no, Closed } << QString();
        // Index 5 is the "c" in "Connection", so this becomes "Conne#tion..." with the length
        // unchanged. Only a comparison of the characters themselves can refuse it.
        QString wrong = Key;
        wrong[5] = QLatin1Char('#');
        QTest::newRow("key one character wrong")
            << QByteArrayList { auth, "" } << QByteArrayList { encode(wrong), "" }
            << QByteArrayList { no, Closed } << QString();
        // Authorization is not final: a wrong key later on is refused and ends a connection that
        // had already been accepted.
        QTest::newRow("wrong key after the right one")
            << QByteArrayList { auth, auth, "" }
            << QByteArrayList { encode(Key), encode(wrong), "" }
            << QByteArrayList { yes, no, Closed } << QString();
        QTest::newRow("second right key")
            << QByteArrayList { auth, auth, "" } << QByteArrayList { encode(Key), encode(Key), "" }
            << QByteArrayList { yes, yes, def } << QString();
        // The payload begins with the right key, yet no "true" comes back. The size alone ends the
        // connection, before the key counts for anything.
        QTest::newRow("packet over 4 KiB before the key")
            << QByteArrayList { auth } << QByteArrayList { encode(Key) + QByteArray(5000, 'k') }
            << QByteArrayList { Closed } << QString();
        // The size limit is gone once the key was accepted: 100000 extra bytes are taken in. The
        // message quotes just the type name, so what follows the name is not read as part of it.
        QTest::newRow("large packet after the key")
            << QByteArrayList { auth, "Create" }
            << QByteArrayList { encode(Key), encode(QStringLiteral("QSettingsX")) + QByteArray(100000, 'x') }
            << QByteArrayList { yes, def } << "Unknown type for Create command: \"QSettingsX\"";
        QTest::newRow("unknown type")
            << QByteArrayList { auth, "Create" }
            << QByteArrayList { encode(Key), encode(QStringLiteral("QSettingsX")) }
            << QByteArrayList { yes, def } << "Unknown type for Create command: \"QSettingsX\"";
        // Before its "Create" a file-engine command gets the default reply;
        // after it the connection's engine answers.
        QTest::newRow("file engine served after Create")
            << QByteArrayList { auth, "QAbstractFileEngine::fileName", "Create",
                                "QAbstractFileEngine::fileName" }
            << QByteArrayList { encode(Key), encode(qint32(0)),
                                encode(QStringLiteral("QAbstractFileEngine")), encode(qint32(0)) }
            << QByteArrayList { yes, def, def, encode(QString()) } << QString();
        // Command names are compared with their case. The same command in its proper spelling is
        // known to the server, as the row "settings command before Create" shows by expecting no
        // message.
        QTest::newRow("lower-case command")
            << QByteArrayList { auth, "qsettings::value" }
            << QByteArrayList { encode(Key), encode(QStringLiteral("key")) }
            << QByteArrayList { yes, def } << "Unknown command: \"qsettings::value\"";
        QTest::newRow("signals before Create")
            << QByteArrayList { auth, "GetQProcessSignals", "GetAbstractArchiveSignals" }
            << QByteArrayList { encode(Key), "", "" } << QByteArrayList { yes, def, def } << QString();
        QTest::newRow("empty command")
            << QByteArrayList { auth, "" } << QByteArrayList { encode(Key), "" }
            << QByteArrayList { yes, def } << QString();
        QTest::newRow("settings command before Create")
            << QByteArrayList { auth, "QSettings::value" }
            << QByteArrayList { encode(Key), encode(QStringLiteral("key")) }
            << QByteArrayList { yes, def } << QString();
        // Here settings exist, so the command gets as far as them and is turned down by name
        // there. The connection stays usable and the reply is the default one.
        QTest::newRow("settings command outside the table")
            << QByteArrayList { auth, "Create", "QSettings" }
            << QByteArrayList { encode(Key), settingsCreate(path), "" }
            << QByteArrayList { yes, def, def } << "Unknown QSettings command: \"QSettings\"";
        // The value is written as raw bytes, since encode() writes only lists that are whole. The
        // explicit length 9 is needed because the text contains zero bytes, and a plain literal
        // would end at the first. The broken value must store nothing: allKeys answers with an
        // empty list, which also shows that the server still runs.
        QTest::newRow("list claiming more than it holds")
            << QByteArrayList { auth, "Create", "QSettings::setValue", "QSettings::allKeys" }
            << QByteArrayList { encode(Key), settingsCreate(path),
                                encode(QStringLiteral("k")) + QByteArray("\0\0\0\x09\0\x7f\xff\xff\xff", 9),
                                "" }
            << QByteArrayList { yes, def, def, encode(QStringList()) } << QString();
    }
    void connection()
    {
        QFETCH(QByteArrayList, commands);
        QFETCH(QByteArrayList, payloads);
        QFETCH(QByteArrayList, replies);
        QFETCH(QString, message);

        // Each row has a connection of its own, so no authorization or created object carries over
        // from the row before.
        RawClient client;
        QVERIFY(client.connectTo(m_socket));
        for (int i = 0; i < commands.size(); ++i) {
            const std::optional<QByteArray> reply = client.request(commands.at(i), payloads.at(i));
            QCOMPARE(reply.value_or(Closed), replies.at(i));
            // A missing reply could also mean a slow server. The state of the socket shows that
            // the server really closed the connection.
            if (!reply)
                QTRY_COMPARE(client.socket().state(), QLocalSocket::UnconnectedState);
        }
        // One reply a request, never a second.
        QVERIFY(client.staysSilent());
        // The output comes through another channel than the reply and may arrive after it, so the
        // check is repeated for a while.
        if (!message.isEmpty())
            QTRY_VERIFY2(m_server->messages().contains(message), qPrintable(m_server->messages()));
        // Whatever a row sent, it may end its own connection at most, never the server, which the
        // following rows still need.
        QCOMPARE(m_server->process().state(), QProcess::Running);
    }

    // The file settings take the file name and format; application,
    // organization and scope that come with them are not used.
    void settingsFileThroughServer()
    {
        const QString path = m_dir.filePath(QStringLiteral("created.ini"));
        {
            // The inner block ends the connection on leaving, and that is what makes the server
            // write the file checked below.
            RawClient client;
            QVERIFY(client.connectTo(m_socket));
            QVERIFY(client.authorize(Key));
            // Scope 1 is QSettings::SystemScope. If these values were used, the settings would
            // land in a system-wide place and the names asked for below would be "App" and "Org".
            QCOMPARE(client.request("Create", settingsCreate(path, "App", "Org", 1)), defaultReply());
            QCOMPARE(client.request("QSettings::setValue", encode(QStringLiteral("Group/key"),
                                                                   QVariant(42))),
                     defaultReply());
            // The expected names come from a local object made from the same file name and format,
            // so the test does not fix what Qt reports for such settings.
            const QSettings local(path, QSettings::IniFormat);
            QCOMPARE(client.request("QSettings::applicationName"), encode(local.applicationName()));
            QCOMPARE(client.request("QSettings::organizationName"), encode(local.organizationName()));
            QCOMPARE(client.request("QSettings::fileName"), encode(path));
            QCOMPARE(client.request("QSettings::status"), encode(qint32(QSettings::NoError)));
        }
        // The connection's end writes the file, readable by all under the
        // server's mask of 077.
        QTRY_VERIFY(QFile::exists(path));
        // The file may be seen before its permissions are final, hence the repeated check. The
        // mask cuts off Qt's separate owner bits, which lie above 0x0fff: mode 0644 reads as
        // 0x6644 and leaves 0x0644. Under the mask of 077 alone the file would come out as 0600.
        QTRY_COMPARE(QFile::permissions(path) & 0x0fff,
                     QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                         | QFile::ReadOther);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("Group/key").toInt(), 42);
    }

    // A second "Create" replaces the settings: the first ones are written
    // out at once, the commands then reach the second.
    void secondCreateReplacesSettings()
    {
        const QString first = m_dir.filePath(QStringLiteral("first.ini"));
        const QString second = m_dir.filePath(QStringLiteral("second.ini"));
        RawClient client;
        QVERIFY(client.connectTo(m_socket));
        QVERIFY(client.authorize(Key));
        QCOMPARE(client.request("Create", settingsCreate(first)), defaultReply());
        QCOMPARE(client.request("QSettings::setValue", encode(QStringLiteral("a"), QVariant(1))),
                 defaultReply());
        QCOMPARE(client.request("Create", settingsCreate(second)), defaultReply());
        // Read without waiting: the reply to the second "Create" must not come before the first
        // file is complete.
        QCOMPARE(QSettings(first, QSettings::IniFormat).value("a").toInt(), 1);
        QCOMPARE(client.request("QSettings::fileName"), encode(second));
        // The key "a" set before does not show up here, so nothing is carried over into the second
        // settings.
        QCOMPARE(client.request("QSettings::allKeys"), encode(QStringList()));
    }

    // Needs a server of its own, because it ends it. One connection asks for the shutdown while
    // another stays open and must hold the server up.
    void shutdownWaitsForOpenConnections()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("srv"));
        DebugServer server(socket, DebugServer::option(socket, Key));
        QVERIFY(server.waitForListening());

        RawClient open;
        QVERIFY(open.connectTo(socket));
        QVERIFY(open.authorize(Key));
        RawClient stopper;
        QVERIFY(stopper.connectTo(socket));
        QVERIFY(stopper.authorize(Key));
        QCOMPARE(stopper.request(Tavlo::Protocol::Shutdown), encode(true));
        QTRY_COMPARE(stopper.socket().state(), QLocalSocket::UnconnectedState);

        // The open connection is still served; a new one is not.
        QCOMPARE(open.request(""), defaultReply());
        RawClient late;
        // Both outcomes are allowed: the connection is refused, or it is made but stays without an
        // answer for a second. An answer to the key would fail the test.
        if (late.connectTo(socket)) {
            late.send(Tavlo::Protocol::Authorize, encode(Key));
            QCOMPARE(late.reply(1000).value_or(Closed), Closed);
        }
        // Checked while the first connection is still open, so that the end awaited below can be
        // put down to its closing.
        QCOMPARE(server.process().state(), QProcess::Running);

        open.socket().disconnectFromServer();
        QVERIFY(server.process().waitForFinished(10000));
        QCOMPARE(server.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.process().exitCode(), 0);
    }

    // sudoUser becomes SUDO_UID in the server's environment, where an empty text leaves the
    // variable out. The peer runs as nobody, usually number 65534 on Linux, so the second row
    // names the peer itself and the third a neighbouring number. The answers are the words printed
    // by authorizeAs().
    void peers_data()
    {
        QTest::addColumn<QString>("sudoUser");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("another user") << QString() << QByteArray("closed");
        QTest::newRow("the sudo user") << QStringLiteral("65534") << QByteArray("true");
        QTest::newRow("a different sudo user") << QStringLiteral("65533") << QByteArray("closed");
    }
    void peers()
    {
        QFETCH(QString, sudoUser);
        QFETCH(QByteArray, answer);
        if (const QString why = whyNotAsNobody(); !why.isEmpty())
            QSKIP(qPrintable(why));

        QTemporaryDir dir;
        const QString socket = openFolder(dir) + QLatin1String("/srv");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A test run that was itself started through sudo or pkexec has these set and would pass
        // them on. The row without a sudo user would then not test what it says.
        environment.remove(QStringLiteral("SUDO_UID"));
        environment.remove(QStringLiteral("PKEXEC_UID"));
        if (!sudoUser.isEmpty())
            environment.insert(QStringLiteral("SUDO_UID"), sudoUser);
        // The built-in key and name of a server started by hand.
        DebugServer server(socket,
                           DebugServer::option(socket, QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey)),
                           environment);
        QVERIFY(server.waitForListening());

        QProcess child;
        // The peer shows the right key in every row, so a "closed" comes from who it is and not
        // from what it sent. If it could not reach the socket at all it would print "refused",
        // which no row expects.
        child.start(QStringLiteral("setpriv"),
                    asNobody({ AuthorizeOption, socket,
                               QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey) }));
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), answer);
        QCOMPARE(server.process().state(), QProcess::Running);
    }

    // "DEBUG" alone: the default name in the temporary folder, the
    // built-in key.
    void debugDefaults()
    {
        QTemporaryDir temporary;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child alone. In a fresh folder the default name cannot meet a server that
        // already uses it in the usual temporary folder.
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        const QString socket = temporary.filePath(QLatin1String(Tavlo::Protocol::DefaultSocket));
        DebugServer server(socket, QStringLiteral("DEBUG"), environment);
        QVERIFY(server.waitForListening());
        RawClient client;
        QVERIFY(client.connectTo(socket));
        QVERIFY(client.authorize(QLatin1String(Tavlo::Protocol::BuiltinAuthorizationKey)));
    }

    // Checks what makes the server independent of its starter: the starting command returns, the
    // server leads its own session, and its standard streams are detached.
    void productionServerIsADaemon()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("srv"));
        QElapsedTimer timer;
        timer.start();
        // execute() returns when the started process ends, while the server must go on. A server
        // that stayed in that process would hold this call for its idle time of 30 seconds, beyond
        // the limit of 10 checked next.
        QCOMPARE(QProcess::execute(installer(), { QStringLiteral("--start-server"),
                                                  QStringLiteral("PRODUCTION,%1,%2").arg(socket, Key) }),
                 0);
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(waitForListening(socket));
        const QList<qint64> pids = serverPids(socket);
        QCOMPARE(pids.size(), 1);
        const qint64 pid = pids.first();

        // A process whose session id is its own pid leads that session, so it no longer belongs to
        // the session of the test.
        QCOMPARE(sessionOf(pid), pid);
        // Inherited streams would keep the starter's pipes open, and whoever reads those to their
        // end would wait as long as the server lives.
        for (int fd = 0; fd <= 2; ++fd) {
            QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)),
                     QStringLiteral("/dev/null"));
        }

        RawClient client;
        QVERIFY(client.connectTo(socket));
        QVERIFY(client.authorize(Key));
        QCOMPARE(client.request(Tavlo::Protocol::Shutdown), encode(true));
        // The daemon is not a child of this process, so QProcess cannot wait for it; its end is
        // watched by pid.
        QVERIFY(waitForEnd(pid, 10000));
    }

    // setActive(true) starts the server when needed. setActive(false) only lets go of it, and
    // destroy() is what ends it.
    void clientStartsAndStopsServer()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("srv"));
        RemoteClient &client = RemoteClient::instance();
        client.init(socket, Key, Mode::Production, StartAs::User);
        client.setServerCommand(installer());

        QElapsedTimer timer;
        timer.start();
        client.setActive(true);
        QVERIFY(client.isActive());
        QVERIFY(timer.elapsed() < 30000);
        const QList<qint64> pids = serverPids(socket);
        QCOMPARE(pids.size(), 1);

        client.setActive(false);
        QVERIFY(!client.isActive());
        client.setActive(true);
        QVERIFY(client.isActive());
        // The same single pid as before: the second activation found the running server and did
        // not start another.
        QCOMPARE(serverPids(socket), pids);

        RemoteClient::destroy();
        QVERIFY(waitForEnd(pids.first(), 10000));
    }

    // Wherever the temporary folder lies, the client gives its server a
    // socket path that fits; a long one moves the socket to a folder of its
    // own under /tmp that only this user may enter.
    void clientSocketFits_data()
    {
        // The folder "/tmp/fit-XXXXXX" has 15 characters and the UUID with its braces 38. The
        // short path is 15 + 1 + 38 = 54 long; with the subfolder it is 15 + 1 + 70 + 1 + 38 =
        // 125, more than the 108 bytes Linux has for a socket path.
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("short temporary path") << QString();
        QTest::newRow("long temporary path") << QString(70, QLatin1Char('t'));
    }
    void clientSocketFits()
    {
        QFETCH(QString, subfolder);
        // Placed directly under /tmp, not in the usual temporary folder, so that the path lengths
        // are the same on every machine.
        QTemporaryDir base(QStringLiteral("/tmp/fit-XXXXXX"));
        QVERIFY(base.isValid());
        const QString temporary = subfolder.isEmpty() ? base.path() : base.filePath(subfolder);
        QVERIFY(QDir().mkpath(temporary));
        const QByteArray previous = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([&previous]() { qputenv("TMPDIR", previous); });
        qputenv("TMPDIR", QFile::encodeName(temporary));
        // Makes sure that Qt follows the changed variable before the client builds its path from
        // it.
        QCOMPARE(QDir::tempPath(), temporary);

        const QString name = QUuid::createUuid().toString();
        RemoteClient &client = RemoteClient::instance();
        client.init(name, Key, Mode::Production, StartAs::User);
        client.setServerCommand(installer());
        const QString socket = client.socketName();
        QVERIFY2(Tavlo::socketPathFits(socket), qPrintable(socket));
        const QFileInfo folder(QFileInfo(socket).absolutePath());
        if (subfolder.isEmpty()) {
            QCOMPARE(socket, temporary + QLatin1Char('/') + name);
        } else {
            // A folder of its own in /tmp, named with the run's mark so that
            // a later run removes it when this one is killed.
            QVERIFY(!Tavlo::socketPathFits(temporary + QLatin1Char('/') + name));
            // Directly in /tmp and not in the long temporary folder, where the path would again
            // not fit.
            QCOMPARE(folder.dir().path(), QStringLiteral("/tmp"));
            QVERIFY2(folder.fileName().startsWith(QStringLiteral("tavlo-") + Tavlo::RunMark::current() + QLatin1Char('-')),
                     qPrintable(socket));
            QCOMPARE(folder.ownerId(), uint(::geteuid()));
            // Qt reports the rights of the current user beside those of the owner. With the former
            // taken out, the rest must be exactly the owner's three, so the mode is 0700 and group
            // and others have none.
            QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The server has to be told the moved path, not the name given to init(); otherwise the
        // two would use different sockets.
        QCOMPARE(client.serverArguments().value(1),
                 QStringLiteral("PRODUCTION,%1,%2").arg(socket, Key));

        client.setActive(true);
        QVERIFY(client.isActive());
        const QList<qint64> pids = serverPids(socket);
        QCOMPARE(pids.size(), 1);
        RemoteClient::destroy();
        QVERIFY(waitForEnd(pids.first(), 10000));
        // The folder of its own goes with the client.
        if (!subfolder.isEmpty())
            QVERIFY(!QFileInfo::exists(folder.filePath()));
    }

    // A server that cannot listen ends at once with an error, instead of
    // idling without a socket.
    void listenFailureEndsServer_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("socketName");
        QTest::addColumn<QString>("message");
        // With 110 characters the file name alone is past the limit of 108 bytes, wherever the
        // temporary folder lies. The last row has a path that fits, so there it is listening
        // itself that fails.
        const QString tooLong(110, QLatin1Char('s'));
        QTest::newRow("debug, path too long") << "DEBUG" << tooLong << "Socket path too long: ";
        QTest::newRow("production, path too long")
            << "PRODUCTION" << tooLong << "Socket path too long: ";
        QTest::newRow("debug, folder missing") << "DEBUG" << "missing/srv" << "Cannot listen on ";
    }
    void listenFailureEndsServer()
    {
        QFETCH(QString, mode);
        QFETCH(QString, socketName);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString socket = dir.filePath(socketName);
        QProcess server;
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(installer(), { QStringLiteral("--start-server"),
                                    QStringLiteral("%1,%2,%3").arg(mode, socket, Key) });
        // The wait is shorter than the idle time of 30 seconds, so a server idling without a
        // socket fails here and is not taken for one that ended by itself.
        QVERIFY(server.waitForFinished(20000));
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        // Production mode is held to this too: the process that was started must report the
        // failure by its exit code and error output, although the server otherwise runs on as a
        // daemon.
        QCOMPARE(server.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(server.readAllStandardError());
        QVERIFY2(errors.contains(message + socket), qPrintable(errors));
        // The key is part of the option on the command line, so an error that quoted the whole
        // option would show it.
        QVERIFY2(!errors.contains(Key), qPrintable(errors));
        QVERIFY(serverPids(socket).isEmpty());
    }

    void squatterGetsNothing()
    {
        if (const QString why = whyNotAsNobody(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QTemporaryDir dir;
        const QString socket = openFolder(dir) + QLatin1String("/srv");
        // The squatter makes its socket there.
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        // Gives the folder to nobody, since its mode lets only the owner create something in it.
        // This takes root, which the check at the top has made sure of.
        QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QProcess squatter;
        // The squatter listens for 3000 ms, twice the client's start timeout of 1500 ms set below.
        squatter.start(QStringLiteral("setpriv"), asNobody({ SquatOption, socket, "3000" }));
        QVERIFY(waitForListening(socket));

        // A server that is somebody else's is never given the key.
        RemoteClient &client = RemoteClient::instance();
        client.init(socket, Key, Mode::Production, StartAs::User);
        // This command ends at once and starts no server, so the squatter's socket is the only one
        // the client can find.
        client.setServerCommand(QStringLiteral("/bin/true"));
        client.setServerStartTimeout(1500);
        client.setActive(true);
        QVERIFY(!client.isActive());
        RemoteClient::destroy();

        QVERIFY(squatter.waitForFinished(20000));
        const QList<QByteArray> counts = squatter.readAllStandardOutput().trimmed().split(' ');
        // "No bytes" says something only if a connection reached the squatter, so at least one is
        // required first.
        QVERIFY2(counts.value(0).toInt() > 0, counts.value(0).constData()); // connections
        QCOMPARE(counts.value(1), QByteArray("0")); // bytes
    }

    // Zero, negative and unreadable values count like an unset one, and 60000 does not go beyond
    // the default of 30000. The keep-alive is a sixth of the idle time in each row: 30000 gives
    // 5000 and 6000 gives 1000.
    void idleTimeSetting_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("keepAlive");
        QTest::newRow("unset") << QByteArray() << 30000 << 5000;
        QTest::newRow("shorter") << QByteArray("6000") << 6000 << 1000;
        QTest::newRow("longer") << QByteArray("60000") << 30000 << 5000;
        QTest::newRow("zero") << QByteArray("0") << 30000 << 5000;
        QTest::newRow("negative") << QByteArray("-5") << 30000 << 5000;
        QTest::newRow("not a number") << QByteArray("soon") << 30000 << 5000;
    }
    // The environment only ever shortens the idle time, and the client's
    // keep-alive follows it.
    void idleTimeSetting()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, server);
        QFETCH(int, keepAlive);
        // Servers started later inherit this environment. Without the guard a failed check would
        // leave them with a shortened idle time.
        const auto restore = qScopeGuard([] { qunsetenv(Tavlo::RemoteServer::IdleTimeVariable); });
        // A null array means the variable is absent, which is a different case from one set to
        // some text.
        if (value.isNull())
            qunsetenv(Tavlo::RemoteServer::IdleTimeVariable);
        else
            qputenv(Tavlo::RemoteServer::IdleTimeVariable, value);
        QCOMPARE(Tavlo::RemoteServer().watchdogInterval(), server);
        QCOMPARE(Tavlo::KeepAliveObject::interval(), keepAlive);
    }

    // The idle end, with the idle time shortened: a server without client,
    // one whose client was killed and one whose client lives, side by side.
    void idleServersEnd()
    {
        if (longWaitRunsApart())
            QSKIP("runs as remote_tst_remoteserver_idle");
        // By the table of idleTimeSetting() this gives a keep-alive of 1000 ms, so several fall
        // into one idle time.
        const int idle = 6000;
        // Set in this process so that the servers and the second client started below inherit it.
        qputenv(Tavlo::RemoteServer::IdleTimeVariable, QByteArray::number(idle));
        const auto restore = qScopeGuard([] { qunsetenv(Tavlo::RemoteServer::IdleTimeVariable); });
        // A fresh client, whose keep-alive reads the shortened time.
        RemoteClient::destroy();
        QTemporaryDir dir;
        const QString alone = dir.filePath(QStringLiteral("alone"));
        const QString orphan = dir.filePath(QStringLiteral("orphan"));
        const QString kept = dir.filePath(QStringLiteral("kept"));
        // The orphan's client and server start first: on a loaded machine
        // that may take long, and the others' idle times count from after it.
        QProcess orphanClient;
        // This is runClient() in another process. Its first line arrives once its attempt to start
        // a server is over, so "active" means that the orphan's server is running.
        orphanClient.start(QCoreApplication::applicationFilePath(),
                           { ClientOption, installer(), orphan, Key });
        QVERIFY(orphanClient.waitForReadyRead(60000));
        QCOMPARE(orphanClient.readLine().trimmed(), QByteArray("active"));

        QElapsedTimer started;
        // Started before the server it measures, so the server's idle time ends after 6000 ms on
        // this clock or later, never sooner.
        started.start();
        QCOMPARE(QProcess::execute(installer(), { QStringLiteral("--start-server"),
                                                  QStringLiteral("PRODUCTION,%1,%2").arg(alone, Key) }),
                 0);
        RemoteClient &client = RemoteClient::instance();
        client.init(kept, Key, Mode::Production, StartAs::User);
        client.setServerCommand(installer());
        client.setActive(true);
        QVERIFY(client.isActive());

        ::kill(pid_t(orphanClient.processId()), SIGKILL);
        // SIGKILL leaves the client no chance to shut its server down, so that server can end only
        // through its idle time.
        QVERIFY(orphanClient.waitForFinished(5000));
        QElapsedTimer killed;
        killed.start();

        // The pids are taken while all three still run. They are needed later, when a server may
        // already be gone.
        const QList<qint64> alonePids = serverPids(alone);
        const QList<qint64> orphanPids = serverPids(orphan);
        const QList<qint64> keptPids = serverPids(kept);
        QCOMPARE(alonePids.size(), 1);
        QCOMPARE(orphanPids.size(), 1);
        QCOMPARE(keptPids.size(), 1);

        // Short of the idle time they all still run (its timer starts after
        // the clock here did).
        QTest::qWait(int(qMax<qint64>(0, idle / 2 - started.elapsed())));
        QVERIFY(isAlive(alonePids.first()));
        // Allows 10 seconds beyond the idle time. The limit counts from the common start, not from
        // here, so time already spent is taken off.
        QVERIFY(waitForEnd(alonePids.first(), int(qMax<qint64>(0, idle + 10000 - started.elapsed()))));
        QVERIFY(waitForEnd(orphanPids.first(), int(qMax<qint64>(0, idle + 10000 - killed.elapsed()))));
        // The living client's keep-alive holds its server beyond the idle
        // time (it started before the kill).
        QTest::qWait(int(qMax<qint64>(0, idle + 1000 - killed.elapsed())));
        QVERIFY(isAlive(keptPids.first()));
        QVERIFY(client.isActive());
        RemoteClient::destroy();
        QVERIFY(waitForEnd(keptPids.first(), 10000));
    }

private:
    // Members are destroyed in reverse order, so the folder, declared first, outlives the server
    // whose socket lies in it.
    QTemporaryDir m_dir;
    QString m_socket;
    QScopedPointer<DebugServer> m_server;
};

namespace {

// As another user: shows the key and prints the answer.
int authorizeAs(const QString &socket, const QString &key)
{
    RawClient client;
    // The result is printed as a word and the exit code is 0 either way. The parent compares just
    // the text, where "refused" tells an unreachable socket from a connection closed by the
    // server.
    if (!client.connectTo(socket)) {
        std::cout << "refused" << std::endl;
        return 0;
    }
    const std::optional<QByteArray> reply = client.request(Tavlo::Protocol::Authorize, encode(key));
    std::cout << (!reply ? "closed" : *reply == encode(true) ? "true" : "false") << std::endl;
    return 0;
}

// Takes the socket path and prints how many connections came and how many
// bytes they sent.
int squat(QCoreApplication &app, const QString &socket, int ms)
{
    QLocalServer server;
    // Lets every user connect, so it is not the rights on the socket that keep the client from
    // sending its key.
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    if (!server.listen(socket))
        return 1;
    int connections = 0;
    qint64 bytes = 0;
    QObject::connect(&server, &QLocalServer::newConnection, [&]() {
        // One signal may stand for several waiting connections, so all of them are taken and
        // counted.
        while (QLocalSocket *peer = server.nextPendingConnection()) {
            ++connections;
            QObject::connect(peer, &QLocalSocket::readyRead, [&bytes, peer]() {
                bytes += peer->readAll().size();
            });
        }
    });
    // Ends the event loop after the given time. The counts are printed only then, so the parent
    // has to wait for the end of the process before it reads them.
    QTimer::singleShot(ms, &app, &QCoreApplication::quit);
    app.exec();
    std::cout << connections << ' ' << bytes << std::endl;
    return 0;
}

// A client that starts its server and lives until it is killed.
int runClient(QCoreApplication &app, const QString &installer, const QString &socket,
              const QString &key)
{
    RemoteClient &client = RemoteClient::instance();
    client.init(socket, key, Mode::Production, StartAs::User);
    client.setServerCommand(installer);
    client.setActive(true);
    // std::endl also flushes. The parent waits for this line on a pipe, where it would otherwise
    // stay in the buffer while the event loop runs.
    std::cout << (client.isActive() ? "active" : "inactive") << std::endl;
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the choice of a helper, because the helpers use sockets and event loops too,
    // and the arguments are read from it.
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The counts include the program name: option, socket and one value make 4, and the client has
    // the installer as well, which makes 5. With any other count the arguments go to Qt Test.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(AuthorizeOption))
        return authorizeAs(arguments.at(2), arguments.at(3));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(SquatOption))
        return squat(app, arguments.at(2), arguments.at(3).toInt());
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String(ClientOption))
        return runClient(app, arguments.at(2), arguments.at(3), arguments.at(4));
    tst_RemoteServer test;
    // Written out because main() is not made by one of Qt Test's macros, which would leave no
    // place to branch off into the helpers.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remoteserver.moc"
