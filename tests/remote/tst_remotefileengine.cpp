// The file engine that works through the elevated-rights server: its wire
// form against a scripted stand-in, and Qt's file classes against a real
// root server, from root and from user nobody.
#include "committedfile.h"
#include "elevatedfixture.h"
#include "fakeremoteserver.h"
#include "nobodyaccess.h"
#include "remoteclient.h"
#include "remotefileengine.h"
#include "remotefileenginehandler.h"
#include "remotefilereplacer.h"
#include "serverprocess.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

using Tavlo::RemoteFileEngine;
using Tavlo::RemoteFileEngineHandler;
using ServerTest::encode;

namespace {

constexpr char SetFileName[] = "QAbstractFileEngine::setFileName";

// A root-only folder: nobody can neither enter nor list it.
bool makeRootOnly(const QString &path)
{
    // The folder has to exist before its mode can be narrowed to 0700, so mkpath() comes first and
    // a failure there skips the second call.
    return QDir().mkpath(path)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The child's part: file work in a root-only folder through Qt's classes,
// with the client active or not; prints one line per step.
int nobodyClient(const QStringList &arguments)
{
    // main() lets four or more arguments through, so the exact count is checked here. Index 4 is
    // the folder and index 5 the client's state, the two values nobodyActsAsRoot() hands to
    // runAsNobody().
    if (arguments.size() != 6)
        return 2;
    // Qt registers a file engine handler while the object lives. From here to the end of the
    // function QFile, QDir and QFileInfo ask it for an engine first, and use Qt's own when it
    // returns null.
    RemoteFileEngineHandler handler;
    Tavlo::RemoteFileReplacer replacer;
    // The route is a plain pointer to a local object, so it has to be taken back before the
    // function returns.
    Tavlo::CommittedFile::setRoute(&replacer);
    // With another word the client stays inactive and the same steps run with nobody's own rights,
    // which shows that the folder really is closed to that user.
    if (arguments.at(5) == QLatin1String("active"))
        ElevatedFixture::activateClient(arguments);
    const QDir folder(arguments.at(4));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    // The parent compares the whole output as one text, so the wording and the order of the steps
    // are part of the test: a step "open" that worked prints "open yes".
    auto print = [&out](const QByteArray &step, bool done) {
        out.write(step + (done ? " yes\n" : " no\n"));
    };

    QFile file(folder.filePath(QStringLiteral("a")));
    print("open", file.open(QIODevice::WriteOnly));
    // The text is 21 bytes long. After a failed open() the write returns -1, so this step then
    // prints "no" as well.
    print("write", file.write("written by the server") == 21);
    file.close();
    print("mkpath", QDir().mkpath(folder.filePath(QStringLiteral("d/e"))));
    // Moves the file into the folder made one step earlier; the later steps build on "d/b" in the
    // same way.
    print("rename", QFile::rename(folder.filePath(QStringLiteral("a")),
                                  folder.filePath(QStringLiteral("d/b"))));
    print("link", QFile::link(folder.filePath(QStringLiteral("d/b")),
                              folder.filePath(QStringLiteral("l"))));
    QStringList names;
    // QDir::System adds special files and broken links, so nothing in the folder goes unseen. The
    // order of a directory is not fixed, hence the sort below.
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(folder.relativeFilePath(it.next()));
    names.sort();
    // The names are part of the step's text. With the client active it is "list d,d/b,d/e,l yes";
    // with nothing to see it is "list  no", with two blanks around the empty list.
    print("list " + names.join(QLatin1Char(',')).toUtf8(), !names.isEmpty());
    // The number carries the result here, not the "yes": 0 means that root owns the file, and
    // 4294967294, which is -2 as an unsigned number, is Qt's answer for a file it cannot find.
    print("owner " + QByteArray::number(QFileInfo(folder.filePath(QStringLiteral("d/b"))).ownerId()),
          true);
    QFile back(folder.filePath(QStringLiteral("d/b")));
    print("read", back.open(QIODevice::ReadOnly) && back.readAll() == "written by the server");
    back.close();
    print("remove", QFile::remove(folder.filePath(QStringLiteral("l"))));
    // Qt's save file makes its temporary with nobody's rights.
    QSaveFile saveFile(folder.filePath(QStringLiteral("saved")));
    print("qt save file", saveFile.open(QIODevice::WriteOnly) && saveFile.commit());
    Tavlo::CommittedFile committed(folder.filePath(QStringLiteral("d/b")));
    // The steps are chained, so commit() runs only after all 9 bytes were taken. It replaces the
    // text read above, and the parent later looks for "committed" in "d/b".
    print("commit", committed.open(QIODevice::WriteOnly)
              && committed.device()->write("committed") == 9 && committed.commit());
    QFile many(folder.filePath(QStringLiteral("many")));
    // The result is not looked at: when the open fails there is no file "many", and the codes
    // printed below show that.
    many.open(QIODevice::WriteOnly);
    many.close();
    // The answer holds one letter for each path, in the order asked: "rd" means that the file was
    // removed and the folder "d/e" was left. An inactive client gets an empty answer, which prints
    // as "remove files  no".
    const QByteArray codes = RemoteFileEngine().removeFiles(
        { folder.filePath(QStringLiteral("many")), folder.filePath(QStringLiteral("d/e")) });
    print("remove files " + codes, !codes.isEmpty());
    // Has to come before the replacer goes out of scope, or the route would point at a destroyed
    // object.
    Tavlo::CommittedFile::setRoute(nullptr);
    return 0;
}

// How many descriptors of the process hold the file open.
int openCount(qint64 pid, const QString &path)
{
    // Each entry here is a link to what the descriptor has open. Sockets and pipes show up as
    // links to no real file, which QDir lists only with System; their targets match no path. The
    // kernel gives the resolved path, so callers must pass a canonical one. For a process that is
    // gone the list is empty and the count 0.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    int count = 0;
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            ++count;
    }
    return count;
}

bool holdsOpen(qint64 pid, const QString &path)
{
    return openCount(pid, path) > 0;
}

// A real debug server that can be restarted on the same socket path.
class RestartableServer
{
public:
    explicit RestartableServer(const QString &socket)
        : m_socket(socket)
    {}
    // make_unique() starts on the new object before the old one is released, so a running server
    // has to be ended with kill() first, or two would want the same path. Returns once the server
    // listens, so a client may connect right after it.
    bool start()
    {
        m_server = std::make_unique<ServerTest::DebugServer>(m_socket,
            ServerTest::DebugServer::option(m_socket, QLatin1String(ElevatedFixture::Key)));
        return m_server->waitForListening();
    }
    // Needs an earlier start(), as there is no process before it. The server is ended by SIGKILL
    // and cannot say goodbye to its clients; the wait makes sure that it is gone when the test
    // goes on.
    void kill()
    {
        m_server->process().kill();
        m_server->process().waitForFinished(10000);
    }

private:
    QString m_socket;
    std::unique_ptr<ServerTest::DebugServer> m_server;
};

} // namespace

class tst_RemoteFileEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One server is shared by all tests of the class, and its process keeps running from test
        // to test.
        QVERIFY(m_server.start());
    }
    // Repeated before each test function and data row, because some tests point the process-wide
    // client at another socket or leave it inactive.
    void init() { m_server.activate(); }
    void cleanup() { Tavlo::RemoteClient::instance().setActive(false); }

    void handlerNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("served");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("resource") << ":x" << false;
        QTest::newRow("installer path") << "installer://x" << false;
        QTest::newRow("file url") << "file:///x" << false;
        QTest::newRow("colon and slashes first") << "://x" << false;
        QTest::newRow("absolute") << "/abs" << true;
        QTest::newRow("relative") << "rel" << true;
        QTest::newRow("slash before the scheme") << "a/b://c" << true;
        QTest::newRow("upper-case scheme") << "Http://x" << true;
    }
    void handlerNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, served);
        RemoteFileEngineHandler handler;
        // create() hands the engine over to its caller, so the test has to delete it.
        std::unique_ptr<QAbstractFileEngine> engine(handler.create(name));
        QCOMPARE(engine != nullptr, served);
        if (engine)
            QCOMPARE(engine->fileName(), name);

        // The same name again with the client inactive: now the handler has to decline each row,
        // also those it served a moment ago.
        Tavlo::RemoteClient::instance().setActive(false);
        engine.reset(handler.create(name));
        QCOMPARE(engine, nullptr);
    }

    void handlerDeclinesWithTheServerGone()
    {
        QTemporaryDir dir;
        RestartableServer gone(dir.filePath(QStringLiteral("gone")));
        QVERIFY(gone.start());
        Tavlo::RemoteClient::instance().init(dir.filePath(QStringLiteral("gone")),
            QLatin1String(ElevatedFixture::Key), Tavlo::Protocol::Mode::Debug,
            Tavlo::Protocol::StartAs::SuperUser);
        // Activated while the server still lives. Nobody tells the client about the kill that
        // follows, so create() has to find out for itself and return null instead of an engine
        // without a server.
        Tavlo::RemoteClient::instance().setActive(true);
        QVERIFY(Tavlo::RemoteClient::instance().isActive());
        gone.kill();

        RemoteFileEngineHandler handler;
        QCOMPARE(handler.create(dir.filePath(QStringLiteral("f"))), nullptr);
        // Qt's own engine then serves the name with the process's rights.
        QFile file(dir.filePath(QStringLiteral("f")));
        // The handler is still registered and is asked first; the file opens because a null engine
        // makes Qt fall back to its own.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("local"), qint64(5));
    }

    // The wire form of each operation, against a scripted stand-in.
    void wire_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QByteArray>("buffer");

        // The buffer starts out full of dots, so each byte that the engine should have left alone
        // can be told from the "x" bytes of a reply.
        const QByteArray untouched(100, '.');
        const QByteArray hundred(100, 'x');
        // wire() passes permissions to open() and mkdir(), yet the expected payloads have no field
        // for them: for open() just the mode with Unbuffered added, for mkdir() the name and the
        // flag.
        QTest::newRow("open adds unbuffered, keeps permissions")
            << "open" << QByteArray("QAbstractFileEngine::open") << encode(true)
            << encode(qint32(QIODevice::ReadOnly | QIODevice::Unbuffered)) << QVariant(true)
            << QByteArray();
        QTest::newRow("mkdir keeps permissions")
            << "mkdir" << QByteArray("QAbstractFileEngine::mkdir") << encode(true)
            << encode(QStringLiteral("/x/d"), true) << QVariant(true) << QByteArray();
        // The reply claims 10 bytes but carries 100. The count wins: 10 bytes are copied and the
        // other 90 keep their dots.
        QTest::newRow("short read")
            << "read" << QByteArray("QAbstractFileEngine::read") << encode(qint64(10), hundred)
            << encode(qint64(100)) << QVariant(qint64(10))
            << QByteArray(10, 'x') + QByteArray(90, '.');
        QTest::newRow("read of nothing")
            << "read" << QByteArray("QAbstractFileEngine::read") << encode(qint64(0), hundred)
            << encode(qint64(100)) << QVariant(qint64(0)) << untouched;
        // A count of -1 is passed on as the result and must not be taken for a length, although
        // the reply carries data.
        QTest::newRow("failed read")
            << "read" << QByteArray("QAbstractFileEngine::read") << encode(qint64(-1), hundred)
            << encode(qint64(100)) << QVariant(qint64(-1)) << untouched;
        // The other way round: 50 bytes are claimed and 20 are there. The result is 20, so the
        // engine neither reads past the reply nor reports bytes it did not get.
        QTest::newRow("reply shorter than its count")
            << "read" << QByteArray("QAbstractFileEngine::read")
            << encode(qint64(50), QByteArray(20, 'x')) << encode(qint64(100))
            << QVariant(qint64(20)) << QByteArray(20, 'x') + QByteArray(80, '.');
        // QDataStream writes an empty byte array and a null one differently, as length 0 and as
        // 0xffffffff, so the expected payload is built from "" and not from QByteArray().
        QTest::newRow("empty write")
            << "write" << QByteArray("QAbstractFileEngine::write") << encode(qint64(0))
            << encode(QByteArray("")) << QVariant(qint64(0)) << QByteArray();
        // The empty names are dropped from the reply. What wire() sees is "" before the first
        // next(), then "b" and "a", and "a" once more because a next() past the end does not move
        // the iterator.
        QTest::newRow("listing without empty names")
            << "list" << QByteArray("QAbstractFileEngine::entryList")
            << encode(QStringList { "b", "", "a", "" })
            << encode(qint32(QDir::Files), QStringList { "*" })
            << QVariant(QStringList { "", "b", "a", "a" }) << QByteArray();
        // The current name is empty before next() and stays empty after a next() on a listing that
        // has nothing in it.
        QTest::newRow("empty listing")
            << "list" << QByteArray("QAbstractFileEngine::entryList") << encode(QStringList())
            << encode(qint32(QDir::Files), QStringList { "*" }) << QVariant(QStringList { "", "" })
            << QByteArray();
        // No command and no reply are scripted: these last two rows must be answered by the engine
        // itself, without asking the server.
        QTest::newRow("no end iterator")
            << "endEntryList" << QByteArray() << QByteArray() << QByteArray() << QVariant(true)
            << QByteArray();
        QTest::newRow("no extensions")
            << "extensions" << QByteArray() << QByteArray() << QByteArray() << QVariant(false)
            << QByteArray();
    }
    void wire()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, sent);
        QFETCH(QVariant, result);
        QFETCH(QByteArray, buffer);

        // Takes the process-wide client away from the real server for this row; init() gives it
        // back before the next one.
        FakeServerClient fake;
        QVERIFY(fake.start());
        fake.server->script(SetFileName, { ServerTest::defaultReply() });
        if (!command.isEmpty())
            fake.server->script(command, { reply });

        RemoteFileEngine engine;
        engine.setFileName(QStringLiteral("/x"));
        QVERIFY(engine.isConnectedToServer());
        // The name is sent without waiting for its reply.
        QTRY_COMPARE(fake.server->packets().value(2).first, QByteArray(SetFileName));
        // Two packets go ahead of the name on a new connection, so the name is the third, at index
        // 2. The count is taken after it has arrived; otherwise a late name packet would be
        // mistaken for part of the operation.
        const int before = fake.server->packets().size();

        QByteArray data(100, '.');
        QVariant got;
        if (operation == QLatin1String("open")) {
            got = engine.open(QIODevice::ReadOnly, QFile::ReadOwner | QFile::ExeOther);
        } else if (operation == QLatin1String("mkdir")) {
            got = engine.mkdir(QStringLiteral("/x/d"), true, QFile::ReadOwner);
        } else if (operation == QLatin1String("read")) {
            got = engine.read(data.data(), data.size());
        } else if (operation == QLatin1String("write")) {
            got = engine.write("", 0);
        } else if (operation == QLatin1String("list")) {
            std::unique_ptr<QAbstractFileEngineIterator> it(
                engine.beginEntryList(QDir::Files, { QStringLiteral("*") }));
            // Records the current name before the first next(), after each one, and after one
            // next() too many, so that both ends of the listing are covered.
            QStringList seen { it->currentFileName() };
            while (it->hasNext()) {
                it->next();
                seen.append(it->currentFileName());
            }
            it->next();
            seen.append(it->currentFileName());
            got = seen;
        } else if (operation == QLatin1String("endEntryList")) {
            got = engine.endEntryList() == nullptr;
        } else if (operation == QLatin1String("extensions")) {
            // Both calls have to say no: a yes from either would make the result true.
            got = engine.supportsExtension(QAbstractFileEngine::AtEndExtension)
                || engine.extension(QAbstractFileEngine::AtEndExtension);
        }
        QCOMPARE(got, result);
        if (!buffer.isEmpty())
            QCOMPARE(data, buffer);

        const QList<FakeRemoteServer::Packet> packets = fake.server->packets().mid(before);
        if (command.isEmpty()) {
            QVERIFY(packets.isEmpty());
        } else {
            // Exactly one packet: an extra request, even a harmless one, would cost another round
            // trip and fails the row.
            QCOMPARE(packets.size(), 1);
            QCOMPARE(packets.first().first, command);
            QCOMPARE(packets.first().second, sent);
        }
    }

    void localWhileInactive()
    {
        QTemporaryDir dir;
        // With the client inactive the engine works on the file in this process. Map support at
        // the end is a sign of that, since it comes from Qt's own engine.
        Tavlo::RemoteClient::instance().setActive(false);
        RemoteFileEngine engine;
        engine.setFileName(dir.filePath(QStringLiteral("local")));
        QVERIFY(!engine.isConnectedToServer());
        QVERIFY(engine.open(QIODevice::WriteOnly, std::nullopt));
        QCOMPARE(engine.write("abc", 3), qint64(3));
        QVERIFY(engine.close());
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("local"))).size(), qint64(3));
        QVERIFY(engine.supportsExtension(QAbstractFileEngine::MapExtension));
    }

    // Large blocks are split and joined again; the file is the server's.
    void largeReadAndWrite_data()
    {
        QTest::addColumn<int>("size");
        // The sizes lie below, on and above the block limit. The last one is 2621443 bytes: two
        // blocks of 1048576 and a rest of 524291, so the final piece is neither full nor empty.
        QTest::newRow("one byte") << 1;
        QTest::newRow("exactly one block") << 1024 * 1024;
        QTest::newRow("two and a half blocks") << 5 * 512 * 1024 + 3;
    }
    void largeReadAndWrite()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        RemoteFileEngineHandler handler;
        QByteArray content(size, '\0');
        // i * 7 alone repeats every 256 bytes and would make all blocks alike. The i / 251 term
        // shifts the pattern: bytes one block apart differ by 81 or 82, so swapped or doubled
        // blocks are noticed.
        for (int i = 0; i < size; ++i)
            content[i] = char(i * 7 + i / 251);
        const QString path = dir.filePath(QStringLiteral("large"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(size));
        file.close();
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.size(), qint64(size));
        // Compared as a plain truth value, which keeps megabytes of content out of a failure
        // message.
        QVERIFY(back.readAll() == content);
    }

    void serverSide()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        // No handler is registered in this test, so the plain QFile objects work in this process
        // and check from outside what the engine did.
        QFile seed(source);
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write("copied");
        seed.close();

        RemoteFileEngine engine;
        engine.setFileName(source);
        QVERIFY(engine.isConnectedToServer());
        QVERIFY(engine.copy(dir.filePath(QStringLiteral("copy"))));
        QFile copy(dir.filePath(QStringLiteral("copy")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("copied"));

        engine.setFileName(dir.filePath(QStringLiteral("other")));
        QCOMPARE(engine.fileName(), dir.filePath(QStringLiteral("other")));
        // The name has to be the same on both sides, so a change of the client's state may not
        // show in fileName().
        Tavlo::RemoteClient::instance().setActive(false);
        QCOMPARE(engine.fileName(), dir.filePath(QStringLiteral("other")));
    }

    // One request removes many files; its answer says for each path what the
    // server did, and folders, other kinds of file and what is not there
    // stay.
    void removeFiles_data()
    {
        QTest::addColumn<QString>("entry"); // what "e" is: file, link, folder, fifo or nothing
        QTest::addColumn<QString>("asked"); // "e" or below it; a relative path when not absolute
        QTest::addColumn<char>("code");
        QTest::addColumn<bool>("stays");
        // The codes, as the rows show them: "r" for removed, "d" for a folder, "a" for another
        // kind of file or nothing there, "f" for a path that is not absolute. A link is removed
        // itself and not followed, even when it leads to a folder.
        QTest::newRow("file") << "file" << "/e" << 'r' << false;
        QTest::newRow("link to a folder") << "link" << "/e" << 'r' << false;
        QTest::newRow("folder") << "folder" << "/e" << 'd' << true;
        QTest::newRow("fifo") << "fifo" << "/e" << 'a' << true;
        QTest::newRow("nothing there") << "nothing" << "/e" << 'a' << false;
        QTest::newRow("below a file") << "file" << "/e/x" << 'a' << true;
        QTest::newRow("relative") << "file" << "e" << 'f' << true;
    }
    void removeFiles()
    {
        QFETCH(QString, entry);
        QFETCH(QString, asked);
        QFETCH(char, code);
        QFETCH(bool, stays);

        // The entries are made with the client inactive; it is switched on just for the request,
        // so that the checks afterwards are local too.
        Tavlo::RemoteClient::instance().setActive(false);
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("e"));
        const QString target = dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        if (entry == QLatin1String("file")) {
            QFile file(made);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (entry == QLatin1String("link")) {
            QVERIFY(QFile::link(target, made));
        } else if (entry == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(made));
        } else if (entry == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(made).constData(), 0600), 0);
        }
        // A file beside it shows that one answer covers several paths.
        const QString beside = dir.filePath(QStringLiteral("beside"));
        QFile besideFile(beside);
        QVERIFY(besideFile.open(QIODevice::WriteOnly));
        besideFile.close();

        m_server.activate();
        RemoteFileEngine engine;
        // An asked path such as "/e/x" is put below the temporary folder, while the relative "e"
        // is sent as it stands.
        const QString path = asked.startsWith(QLatin1Char('/')) ? dir.path() + asked : asked;
        // The letters come in the order of the paths: "r" for the file beside, then the code of
        // the row, so "rd" for a folder. A refused path does not stop the others.
        QCOMPARE(engine.removeFiles({ beside, path }), QByteArray("r") + code);
        Tavlo::RemoteClient::instance().setActive(false);
        QVERIFY(!QFileInfo::exists(beside));
        // exists() follows a link and speaks of its target, so the link itself is asked about as
        // well. In the relative row "e" has to survive, because the name was not resolved against
        // this folder.
        QCOMPARE(QFileInfo::exists(made) || QFileInfo(made).isSymLink(), stays);
        // The folder that the link row points to must outlive the link.
        QVERIFY(QFileInfo(target).isDir());
        // Nothing when the client is inactive or the list is too long.
        QVERIFY(engine.removeFiles({ target }).isEmpty());
        m_server.activate();
        // One path above the limit makes the whole request fail with an empty answer; the list is
        // not cut down to what fits.
        QVERIFY(RemoteFileEngine().removeFiles(
            QStringList(Tavlo::Protocol::FileEngineMaxRemovals + 1, target)).isEmpty());
    }

    // An open file stays with the side that opened it until it is closed:
    // a change of the client's state neither breaks it nor sends its writes
    // to another file. Closed, the engine follows the client again, and a
    // fresh twin is given the engine's name.
    void openFileOutlivesChangeOfState_data()
    {
        QTest::addColumn<bool>("openedActive");
        QTest::newRow("opened in the server") << true;
        QTest::newRow("opened here") << false;
    }
    void openFileOutlivesChangeOfState()
    {
        QFETCH(bool, openedActive);
        QTemporaryDir dir;
        // holdsOpen() compares with the resolved paths in /proc; a temporary folder reached
        // through a link would never match otherwise.
        const QString path = QDir(dir.path()).canonicalPath() + QLatin1String("/log");
        // The process expected to hold the descriptor: the server when the file is opened with the
        // client active, else this one.
        const qint64 opener = openedActive ? m_server.pid() : QCoreApplication::applicationPid();
        Tavlo::RemoteClient &client = Tavlo::RemoteClient::instance();
        client.setActive(openedActive);

        RemoteFileEngine engine;
        engine.setFileName(path);
        QVERIFY(engine.open(QIODevice::WriteOnly, std::nullopt));
        QVERIFY(holdsOpen(opener, path));
        QCOMPARE(engine.write("ab", 2), qint64(2));
        // The state changes before each further write and once more before the close. Still "ab",
        // "cd" and "ef" have to go through the first descriptor, so the position is 4 after two
        // writes and the file ends up as "abcdef".
        client.setActive(!openedActive);
        QCOMPARE(engine.write("cd", 2), qint64(2));
        QCOMPARE(engine.pos(), qint64(4));
        client.setActive(openedActive);
        QCOMPARE(engine.write("ef", 2), qint64(2));
        client.setActive(!openedActive);
        QVERIFY(engine.flush());
        QVERIFY(engine.close());
        QTRY_VERIFY(!holdsOpen(opener, path));

        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("abcdef"));
        QCOMPARE(engine.size(), qint64(6));
        // The last change left the client in the state opposite to the one at opening. With the
        // file closed the engine follows it, so size() above was already answered by the other
        // side.
        QCOMPARE(engine.isConnectedToServer(), !openedActive);
        client.setActive(false);
        // Off and on again: the engine has to pass its name on again, or size() would not find the
        // 6 bytes.
        client.setActive(true);
        QCOMPARE(engine.size(), qint64(6));
        QCOMPARE(engine.fileName(), path);
        QVERIFY(engine.isConnectedToServer());
    }

    // Files one after another over the connections that engines hand on:
    // each works on its own name and content only.
    void filesOverHandedOnConnections()
    {
        QTemporaryDir dir;
        RemoteFileEngineHandler handler;
        const auto name = [&dir](int i) { return dir.filePath(QStringLiteral("f%1").arg(i)); };
        for (int i = 0; i < 30; ++i) {
            // The files differ in content, from "0" to "29000", so an engine that worked on the
            // name or data of the one before it would be caught. Every third file is closed by the
            // destructor of QFile and the rest by close(), which covers both ways of letting an
            // engine go.
            QFile file(name(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(QByteArray::number(i * 1000)), qint64(QByteArray::number(i * 1000).size()));
            if (i % 3 == 0)
                continue; // closed as it goes
            file.close();
        }
        {
            // Goes before its replies are read.
            RemoteFileEngine unused;
            // The reply to this name is still on its way when the engine goes. Whoever uses the
            // connection next must not take it for an answer to its own request, which the reads
            // below would show.
            unused.setFileName(name(0));
        }
        for (int i = 0; i < 30; ++i) {
            QFile file(name(i));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray::number(i * 1000));
        }
        for (int i = 0; i < 30; i += 2)
            QVERIFY(QFile::remove(name(i)));
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        // Both lists are sorted as text, where "f11" comes before "f3"; the numeric order of the
        // loop would not match the listing.
        left.sort();
        QStringList expected;
        for (int i = 1; i < 30; i += 2)
            expected.append(QStringLiteral("f%1").arg(i));
        expected.sort();
        QCOMPARE(left, expected);
    }

    void lostConnectionGivesAFreshTwin()
    {
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("restart"));
        RestartableServer server(socket);
        QVERIFY(server.start());
        Tavlo::RemoteClient::instance().init(socket, QLatin1String(ElevatedFixture::Key),
            Tavlo::Protocol::Mode::Debug, Tavlo::Protocol::StartAs::SuperUser);
        Tavlo::RemoteClient::instance().setActive(true);

        RemoteFileEngine engine;
        engine.setFileName(dir.filePath(QStringLiteral("open")));
        QVERIFY(engine.open(QIODevice::WriteOnly, std::nullopt));
        QCOMPARE(engine.write("ab", 2), qint64(2));

        // The file is open in the server when it dies, so the descriptor, the position and the
        // name held there are lost with the process.
        server.kill();
        // Polled, because the engine learns of the loss when the event loop has handled the closed
        // socket.
        QTRY_VERIFY(!engine.isConnectedToServer());
        QVERIFY(server.start());
        // Answered by a live connection: not the local name, not a failure.
        QCOMPARE(engine.fileName(), QString());
        QVERIFY(engine.isConnectedToServer());
        // The file was open when the connection went, so the new twin got no name and no open
        // file. The write has to fail with -1: to carry on as if nothing had happened would put
        // "cd" at a wrong place or into a wrong file.
        QCOMPARE(engine.write("cd", 2), qint64(-1));
        QVERIFY(engine.isConnectedToServer());
    }

    // What the server answers to requests no conforming client sends.
    void rawRequests_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("logged");

        const QByteArray none = ServerTest::defaultReply();
        // The one row without a Create request: a command sent before any engine exists gets the
        // default reply.
        QTest::newRow("no engine yet")
            << false << QByteArray("QAbstractFileEngine::size") << QByteArray() << none << "";
        QTest::newRow("set file name")
            << true << QByteArray(SetFileName) << encode(QStringLiteral("/x")) << none << "";
        QTest::newRow("extension")
            << true << QByteArray("QAbstractFileEngine::extension") << QByteArray() << none << "";
        QTest::newRow("supports extension")
            << true << QByteArray("QAbstractFileEngine::supportsExtension") << encode(qint32(0))
            << none << "";
        QTest::newRow("unknown")
            << true << QByteArray("QAbstractFileEngine::frobnicate") << QByteArray() << none
            << "Unknown QAbstractFileEngine command: \"QAbstractFileEngine::frobnicate\"";
        // A negative length is answered with the count -1 and no data, in the same form as a
        // failed read, so a client can decode it as usual.
        QTest::newRow("negative read length")
            << true << QByteArray("QAbstractFileEngine::read") << encode(qint64(-5))
            << encode(qint64(-1), QByteArray()) << "";
        // One path above the limit, sent without the client's own check, shows that the server
        // counts for itself.
        QTest::newRow("more files to remove than one request takes")
            << true << QByteArray("QAbstractFileEngine::removeFiles")
            << encode(QStringList(Tavlo::Protocol::FileEngineMaxRemovals + 1, QStringLiteral("/x")))
            << encode(QByteArray()) << "";
        // The first four bytes, 00 00 10 00, announce a string of 4096 bytes, but two follow. The
        // size 6 is given because the literal has zero bytes in it, at which it would otherwise
        // end.
        QTest::newRow("name longer than its bytes")
            << true << QByteArray("QAbstractFileEngine::rename") << QByteArray("\0\0\x10\0ab", 6)
            << none << "Malformed arguments for QAbstractFileEngine command:";
    }
    void rawRequests()
    {
        QFETCH(bool, create);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, reply);
        QFETCH(QString, logged);

        // A raw connection goes around RemoteFileEngine, which would not send such requests. The
        // order is fixed: connect, authorize, create the engine, then the command under test.
        ServerTest::RawClient raw;
        QVERIFY(raw.connectTo(m_server.socket()));
        QVERIFY(raw.authorize(QLatin1String(ElevatedFixture::Key)));
        if (create) {
            QCOMPARE(raw.request(Tavlo::Protocol::Create,
                                 encode(QString::fromLatin1(Tavlo::Protocol::QAbstractFileEngine))),
                     ServerTest::defaultReply());
        }
        QCOMPARE(raw.request(command, payload), reply);
        // The log comes from another process and may arrive after the reply, so it is polled.
        if (!logged.isEmpty())
            QTRY_VERIFY(m_server.messages().contains(logged));
    }

    // A client that opens the server's file again, or names another file
    // while one is open, must not leave the root server a descriptor for
    // each request.
    void reopeningLeavesNoDescriptor_data()
    {
        QTest::addColumn<bool>("renameBetween");
        QTest::newRow("open again") << false;
        QTest::newRow("new name while open") << true;
    }
    void reopeningLeavesNoDescriptor()
    {
        QFETCH(bool, renameBetween);
        QTemporaryDir dir;
        // Canonical, because openCount() compares it with the resolved paths in /proc.
        const QString path = QDir(dir.path()).canonicalPath() + QLatin1String("/file");
        ServerTest::RawClient raw;
        QVERIFY(engineOn(&raw, path));
        const QByteArray open("QAbstractFileEngine::open");
        const QByteArray writeOnly = encode(qint32(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(raw.request(open, writeOnly), encode(true));
        // Five more rounds after the first open: a server that kept a descriptor for each would
        // have six. A second open() is refused while the file is open; after a new name it
        // succeeds, and the former descriptor has to be gone.
        for (int i = 0; i < 5; ++i) {
            if (renameBetween) {
                raw.request(SetFileName, encode(path));
                QCOMPARE(raw.request(open, writeOnly), encode(true));
            } else {
                QCOMPARE(raw.request(open, writeOnly), encode(false));
            }
        }
        QCOMPARE(openCount(m_server.pid(), path), 1);
        // The descriptor that is left has to be a working one: it still takes a write after the
        // refused requests, and close() brings the count to 0.
        QCOMPARE(raw.request("QAbstractFileEngine::write", encode(QByteArray("ab"))),
                 encode(qint64(2)));
        QCOMPARE(raw.request("QAbstractFileEngine::close", QByteArray()), encode(true));
        QCOMPARE(openCount(m_server.pid(), path), 0);
    }

    // A read longer than a block is clamped by the server before it
    // allocates.
    void serverClampsReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big"));
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 3 MiB make the file longer than one block, so that the end of the file cannot be the
        // reason for a shorter read.
        QVERIFY(big.resize(3 * 1024 * 1024));
        big.close();

        ServerTest::RawClient raw;
        QVERIFY(engineOn(&raw, path));
        QCOMPARE(raw.request("QAbstractFileEngine::open",
                             encode(qint32(QIODevice::ReadOnly | QIODevice::Unbuffered))),
                 encode(true));
        // Asks for 2 to the power of 40 bytes, one tebibyte, which a server that trusted the
        // number would try to allocate.
        const std::optional<QByteArray> reply
            = raw.request("QAbstractFileEngine::read", encode(qint64(1) << 40));
        QVERIFY(reply);
        QDataStream stream(*reply);
        qint64 count = 0;
        QByteArray bytes;
        stream >> count >> bytes;
        // Both the count and the bytes sent have to be one full block: the request is cut down,
        // not refused.
        QCOMPARE(count, Tavlo::Protocol::FileEngineMaxBlock);
        QCOMPARE(qint64(bytes.size()), Tavlo::Protocol::FileEngineMaxBlock);
    }

    void nobodyActsAsRoot_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("output");
        // Qt's save file fails in this row although the folder can be written through the server,
        // while CommittedFile, which has a route of its own, succeeds.
        QTest::newRow("active") << "active"
            << QByteArray("open yes\nwrite yes\nmkpath yes\nrename yes\nlink yes\n"
                          "list d,d/b,d/e,l yes\nowner 0 yes\nread yes\nremove yes\nqt save file no\ncommit yes\n"
                          "remove files rd yes\n");
        // The same steps without the server. The double blanks in "list  no" and "remove files
        // no" stand around an empty list and an empty answer.
        QTest::newRow("inactive") << "inactive"
            << QByteArray("open no\nwrite no\nmkpath no\nrename no\nlink no\nlist  no\n"
                          "owner 4294967294 yes\nread no\nremove no\nqt save file no\ncommit no\n"
                          "remove files  no\n");
    }
    void nobodyActsAsRoot()
    {
        if (const QString reason = TestSupport::nobodyCannotStart(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, client);
        QFETCH(QByteArray, output);

        // Each row has a folder of its own, so what the active client leaves behind cannot make
        // the inactive row look successful.
        const QString folder = m_server.folder() + QLatin1String("/root-only-") + client;
        QVERIFY(makeRootOnly(folder));
        QCOMPARE(ElevatedFixture::runAsNobody(m_server.socket(), { folder, client }), output);
        if (client == QLatin1String("active")) {
            struct stat info;
            // Asks the system directly instead of Qt. The commit has replaced the content of "d/b"
            // since the child printed its owner, and the file must still belong to root.
            QCOMPARE(::stat(QFile::encodeName(folder + QLatin1String("/d/b")).constData(), &info), 0);
            QCOMPARE(info.st_uid, uid_t(0));
            QVERIFY(!QFileInfo::exists(folder + QLatin1String("/l")));
            QVERIFY(!QFileInfo::exists(folder + QLatin1String("/many")));
            QVERIFY(QFileInfo(folder + QLatin1String("/d/e")).isDir());
            QFile committed(folder + QLatin1String("/d/b"));
            QVERIFY(committed.open(QIODevice::ReadOnly));
            QCOMPARE(committed.readAll(), QByteArray("committed"));
            // The commit may leave no temporary file beside the one it replaced.
            QCOMPARE(QDir(folder + QLatin1String("/d")).entryList(QDir::Files), QStringList { "b" });
        } else {
            // The failed steps may not have left anything half done, hidden files, links and
            // special files included.
            QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
        }
    }

private:
    // A raw connection whose file engine names path.
    bool engineOn(ServerTest::RawClient *raw, const QString &path)
    {
        // Authorization comes first, then the engine, then its name. The last two replies are not
        // checked here; if one of those steps failed, the open request of the caller would show
        // it. The caller owns the connection and must keep it for as long as it needs the engine.
        if (!raw->connectTo(m_server.socket())
            || !raw->authorize(QLatin1String(ElevatedFixture::Key)))
            return false;
        raw->request(Tavlo::Protocol::Create,
                     encode(QString::fromLatin1(Tavlo::Protocol::QAbstractFileEngine)));
        raw->request(SetFileName, encode(path));
        return true;
    }

    ElevatedFixture::Server m_server;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The child started as nobody is this same program, so the option is looked for before any
    // test object exists. The size is checked first, which keeps at(1) in range; nobodyClient()
    // then insists on its exact count.
    if (arguments.size() >= 4 && arguments.at(1) == QLatin1String(ElevatedFixture::NobodyClientOption))
        return nobodyClient(arguments);
    tst_RemoteFileEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remotefileengine.moc"
