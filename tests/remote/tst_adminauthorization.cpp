/*
 * Checks how admin rights are gained, used and given up, with an executable that is both the test
 * and its own subject. A test case hands PolkitFixture this program's path, a mode option and
 * arguments; in the new process main() sees the option and calls the matching run function instead
 * of the tests. The subject reports in lines that start with RESULT, and the case searches the
 * captured output for them, then looks at the files and server processes left behind. The cases
 * share one temporary folder, but use sockets, keys and targets of their own.
 */
#include "adminauthorization.h"
#include "binarycontent.h"
#include "errors.h"
#include "globals.h"
#include "loggingutils.h"
#include "longwait.h"
#include "messageboxhandler.h"
#include "packagemanagercore.h"
#include "packagemanagercore_p.h"
#include "polkitfixture.h"
#include "qprocesswrapper.h"
#include "qsettingswrapper.h"
#include "remoteclient.h"
#include "utils.h"
#include "verbosewriter.h"
#include "verbosewriteradminoutput.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace Tavlo;

namespace {

// An option takes effect only where main() compares it with the first argument; the argument order
// behind it is agreed between the test case and the run function, by position.
const char ExecuteOption[] = "--execute";
const char ExecuteGuiOption[] = "--execute-gui";
const char CoreOption[] = "--core";
const char ClientOption[] = "--client";
const char LogOption[] = "--log";

QString word(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Goes to standard error because execute() compares the subject's standard output exactly, and a
// report line there would spoil that. The flush keeps the lines in order with other output and
// saves them if the subject ends early.
void say(const QString &line)
{
    std::fprintf(stderr, "RESULT %s\n", qPrintable(line));
    std::fflush(stderr);
}

// Subject: execute(program, arguments) headless; its printed error goes to
// standard output.
int runExecute(const QStringList &arguments)
{
    // For "--execute /bin/sh -c 'exit 3'" the list holds three entries: /bin/sh is the program,
    // and "-c" and "exit 3" are its arguments.
    const bool ok = AdminAuthorization::execute(nullptr, arguments.first(), arguments.mid(1));
    say(QStringLiteral("execute %1").arg(word(ok)));
    // The exit code says that the subject ran to its end, not that execute succeeded; the outcome
    // is in the RESULT line. The test cases can therefore demand exit code 0 even where a refusal
    // is expected.
    return 0;
}

// Subject: execute in the graphical front end; the error box is saved to
// the PNG file given first, described and closed.
int runExecuteGui(const QStringList &arguments)
{
    // The call to execute below blocks while its box is open, so the box has to be handled from
    // inside its own event loop. The timer repeats every 200 ms, and ticks that find no message
    // box as the active modal widget do nothing.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&arguments]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        say(QStringLiteral("box %1: %2").arg(box->windowTitle(), box->text()));
        // Grabbed before accept(), which closes the box and lets execute return.
        box->grab().save(arguments.first());
        box->accept();
    });
    timer.start(200);
    const bool ok = AdminAuthorization::execute(nullptr, arguments.at(1), arguments.mid(2));
    say(QStringLiteral("execute %1").arg(word(ok)));
    return 0;
}

void logThroughHandler()
{
    // The handler must be a plain function pointer, so the lambda captures nothing and reaches the
    // logging object through its instance.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                              const QString &message) {
        LoggingHandler::instance().messageHandler(type, context, message);
    });
    LoggingHandler::instance().setVerbose(true);
}

// Subject: a core that is not a command-line instance gains, drops, gains
// again, writes a file through the server and is destroyed.
// Arguments: socket, key, box answer (a button number or 0), target folder,
// file to write (empty: none), command line instance (0/1).
int runCore(const QStringList &a)
{
    logThroughHandler();
    // A 0 sets no automatic answer, for the cases that expect no box. fallbackAbort passes the
    // number of QMessageBox::Abort instead.
    if (a.at(2).toInt() != 0)
        MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("AuthorizationError"),
            QMessageBox::StandardButton(a.at(2).toInt()));
    {
        // The block ends the core's life before "destroyed" is printed, so that line shows that
        // the destructor has returned.
        QHash<QString, QString> params { { QStringLiteral("TargetDir"), a.at(3) } };
        PackageManagerCore core(BinaryMarker::Installer, {}, QString(), a.at(0), a.at(1),
                                Protocol::Mode::Production, params, a.at(5) == QLatin1String("1"));
        RemoteClient::instance().setServerCommand(QLatin1String(TAVLO_INSTALLER));
        // Gaining can throw, as it does for a command line instance or after Abort in the box. The
        // return still destroys the core, which the log checks in fallbackAbort count on, but
        // "destroyed" is then not printed.
        try {
            say(QStringLiteral("gain %1").arg(word(core.gainAdminRights())));
        } catch (const Error &error) {
            say(QStringLiteral("error %1").arg(error.message()));
            return 0;
        }
        say(QStringLiteral("rights %1").arg(word(core.hasAdminRights())));
        // Dropping makes hasAdminRights() false, yet the second gain is expected to reuse the
        // running server: gainThroughTool finds a single "Fallback:" line for both gains.
        core.dropAdminRights();
        say(QStringLiteral("dropped %1").arg(word(core.hasAdminRights())));
        say(QStringLiteral("gain %1").arg(word(core.gainAdminRights())));
        if (!a.at(4).isEmpty()) {
            QSettingsWrapper settings(a.at(4), QSettings::IniFormat);
            settings.setValue(QStringLiteral("written"), QStringLiteral("by the server"));
            settings.sync();
            say(QStringLiteral("remote %1").arg(word(settings.isConnectedToServer())));
            // Qt's own file classes, through the core's file engine.
            QFile plain(QFileInfo(a.at(4)).absolutePath() + QStringLiteral("/plain.txt"));
            // "by the file engine" has 18 characters, so this is true only if the file opened and
            // the whole text was taken. The write is not tried when the open fails.
            say(QStringLiteral("file %1").arg(word(plain.open(QIODevice::WriteOnly)
                                                   && plain.write("by the file engine") == 18)));
            plain.close();
            QProcessWrapper id;
            // The id program prints the user it runs as. Started through the server it reports 0,
            // although the subject itself runs as nobody.
            id.start(QStringLiteral("/usr/bin/id"), { QStringLiteral("-u") });
            id.waitForFinished(30000);
            say(QStringLiteral("uid %1").arg(QString::fromLatin1(id.readAllStandardOutput().trimmed())));
        }
    }
    say(QStringLiteral("destroyed"));
    return 0;
}

// Subject: a core that logs a line and is destroyed, so that its log writer
// flushes into the target. Arguments: socket, key, target folder, line,
// client already active (0/1): then the core gains rights first and the
// elevated output writes the log while they are held, and says whether
// they still are.
int runLog(const QStringList &a)
{
    logThroughHandler();
    {
        QHash<QString, QString> params { { QStringLiteral("TargetDir"), a.at(2) } };
        PackageManagerCore core(BinaryMarker::Installer, {}, QString(), a.at(0), a.at(1),
                                Protocol::Mode::Production, params, false);
        RemoteClient::instance().setServerCommand(QLatin1String(TAVLO_INSTALLER));
        const bool active = a.at(4) == QLatin1String("1");
        if (active) {
            try {
                say(QStringLiteral("gain %1").arg(word(core.gainAdminRights())));
            } catch (const Error &error) {
                say(QStringLiteral("error %1").arg(error.message()));
                return 0;
            }
        }
        // Without noquote() the string would be logged in quotes and with escapes, and the test
        // could miss the line it looks for.
        qCDebug(lcInstallerInstallLog).noquote() << a.at(3);
        // Read before the core is destroyed. In the inactive case this must still be false, which
        // shows that the rights were gained later, by the log writer.
        say(QStringLiteral("rights %1").arg(word(core.hasAdminRights())));
        if (active) {
            // Flushed here by hand, while the core still holds its rights, because what matters is
            // whether the output leaves them alone. Waiting for the core's destructor would leave
            // nobody to ask.
            VerboseWriter *writer = VerboseWriter::instance();
            writer->setFileName(a.at(2) + QStringLiteral("/InstallationLog.txt"));
            VerboseWriterAdminOutput output(&core);
            say(QStringLiteral("written %1").arg(word(writer->flush(&output))));
            say(QStringLiteral("rights after the write %1").arg(word(core.hasAdminRights())));
        }
    }
    say(QStringLiteral("destroyed"));
    return 0;
}

// Subject: the client driven directly. Arguments: socket, key, fallback
// disabled (0/1), box answer, start the server by hand after ms (-1: no),
// start timeout in ms.
int runClient(const QStringList &a)
{
    logThroughHandler();
    // Set before setActive(), since the box comes up inside that call and would otherwise wait for
    // a user.
    MessageBoxHandler::instance()->setAutomaticAnswer(QStringLiteral("AuthorizationError"),
                                                      QMessageBox::StandardButton(a.at(3).toInt()));
    RemoteClient &client = RemoteClient::instance();
    client.init(a.at(0), a.at(1), Protocol::Mode::Production, Protocol::StartAs::SuperUser);
    client.setServerCommand(QLatin1String(TAVLO_INSTALLER));
    client.setAuthorizationFallbackDisabled(a.at(2) == QLatin1String("1"));
    client.setServerStartTimeout(a.at(5).toInt());
    const int byHand = a.at(4).toInt();
    if (byHand >= 0) {
        // setActive() below does not return while it waits, but it runs an event loop, and this
        // timer fires there. With 500 the server appears half a second into the wait; with -1 no
        // timer is set and the wait runs out. The command and arguments come from the client, so
        // socket and key match what it expects.
        QTimer::singleShot(byHand, [&client]() {
            say(QStringLiteral("started by hand %1").arg(word(Tavlo::startDetached(
                client.serverCommand(), client.serverArguments(), QString(), nullptr))));
        });
    }
    // Asked again from the start's own event loop: no second start, and
    // not active before the server answers.
    QTimer::singleShot(100, [&client]() {
        client.setActive(true);
        say(QStringLiteral("reentered %1").arg(word(client.isActive())));
    });
    QElapsedTimer clock;
    clock.start();
    client.setActive(true);
    // Integer division gives whole seconds: 3200 ms is printed as 3. fallbackOk reads this number
    // back, so the wording in front of it must match the marker there.
    say(QStringLiteral("active %1 after %2").arg(word(client.isActive())).arg(clock.elapsed() / 1000));
    // Destroying the client ends the server it used; the cases that follow up with serversOn()
    // wait for that.
    RemoteClient::destroy();
    return 0;
}

// The key is "k" and up to 16 hexadecimal digits without padding, so a value of 255 would give
// "kff". A new random key for each case means that a search for it in logs does not hit other text
// by chance.
QString newKey()
{
    return QStringLiteral("k%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
}

// Counts the server processes that listen on socket.
int serversOn(const QString &socket)
{
    // The server's option reads mode, socket, key with commas between, so the comma ties the match
    // to the full path: "/x/gain" is not found in "/x/gain2,k1". It also leaves out the subject,
    // which has the socket as an argument of its own, followed by a zero byte.
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // Names such as "self" convert to 0 and are passed over, which also avoids counting a
        // process twice. A process that ended since the listing cannot be opened and is not
        // counted.
        if (pid.toInt() > 0 && file.open(QIODevice::ReadOnly)
            && file.readAll().contains(socket.toUtf8() + ',')) {
            ++count;
        }
    }
    return count;
}

} // namespace

// Cases that need the fixture start with a check of a skip text filled in by initTestCase; an
// empty text means that the case can run.
class tst_AdminAuthorization : public QObject
{
    Q_OBJECT

private:
    // The reason why the fixture cannot be used here at all, or empty. It covers the case whose
    // subject does not run as nobody.
    QString m_skip;
    QString m_skipAsNobody; // the cases whose subject runs as nobody
    QTemporaryDir m_dir; // open to nobody: its socket and target folders

    QString self() const { return QCoreApplication::applicationFilePath(); }

    // The executable goes in twice: on its own for the fixture, and as the first word of the
    // subject's command line, so that the mode option becomes the first argument that main()
    // compares.
    PolkitFixture::Result run(const QString &rule, bool hideTool, bool asNobody,
                              const QStringList &subject)
    {
        return PolkitFixture::run(self(), rule, hideTool, asNobody,
                                  QStringList(self()) + subject);
    }

    QString socketPath(const QString &name) const { return m_dir.filePath(name); }

    // A failed check returns from this helper alone and the calling case goes on to its next line,
    // though it is already marked as failed. Do not rely on it to stop a case.
    static void checkKeyAbsent(const PolkitFixture::Result &result, const QString &key)
    {
        QVERIFY2(!result.output.contains(key.toUtf8()), result.output.constData());
        QVERIFY2(!result.errors.contains(key.toUtf8()), result.errors.constData());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_skip = PolkitFixture::missingRequirement();
        // Whether nobody can start this program is asked only if the general requirements hold;
        // otherwise their reason is taken over, so checking this one text covers both.
        m_skipAsNobody = m_skip.isEmpty() ? PolkitFixture::nobodyCannotStart(self()) : m_skip;
        // QTemporaryDir creates its folder for the owner alone. Without the wider mode set next, a
        // subject running as nobody could not create its socket or reach its target folder.
        QVERIFY(m_dir.isValid());
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0777);
    }

    void hasAdminRights()
    {
        // Runs in the test process itself without the fixture, so it holds both for root and for
        // an ordinary user.
        QCOMPARE(AdminAuthorization::hasAdminRights(), ::getuid() == 0);
    }

    void execute_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("hideTool");
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QByteArray>("printed"); // the whole standard output

        const QString yes = PolkitFixture::ruleFor(QStringLiteral("polkit.Result.YES"));
        const QString no = PolkitFixture::ruleFor(QStringLiteral("polkit.Result.NO"));
        // This program prints two lines and succeeds, so the empty expectation shows that its
        // output is swallowed.
        QTest::newRow("exit 0 with output") << yes << false
            << QStringList { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                             QStringLiteral("echo some output; id -u") }
            << true << QByteArray();
        // A program that fails without a word still yields one line break: the error message is
        // empty, but it is printed as a line.
        QTest::newRow("exit 3 without output") << yes << false
            << QStringList { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                             QStringLiteral("exit 3") }
            << false << QByteArray("\n");
        // In sh, $$ is the shell's own process id, so the shell kills itself and there is no
        // ordinary exit code to report.
        QTest::newRow("killed by a signal") << yes << false
            << QStringList { QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                             QStringLiteral("kill -9 $$") }
            << false << QByteArray("\n");
        QTest::newRow("refused") << no << false << QStringList(QStringLiteral("/usr/bin/id"))
            << false
            << QByteArray("Error executing command as another user: Not authorized");
        // No rule is needed, because the hidden tool does not get as far as asking for
        // authorization.
        QTest::newRow("tool cannot start") << QString() << true
            << QStringList(QStringLiteral("/usr/bin/id")) << false
            << QByteArray("Permission denied");
    }

    void execute()
    {
        if (!m_skipAsNobody.isEmpty())
            QSKIP(qPrintable(m_skipAsNobody));
        QFETCH(QString, rule);
        QFETCH(bool, hideTool);
        QFETCH(QStringList, program);
        QFETCH(bool, expected);
        QFETCH(QByteArray, printed);

        const PolkitFixture::Result result =
            run(rule, hideTool, true, QStringList(QLatin1String(ExecuteOption)) + program);
        QVERIFY2(result.exitCode == 0, result.errors.constData());
        QVERIFY2(result.errors.contains(expected ? "RESULT execute true" : "RESULT execute false"),
                 result.errors.constData());
        // Nothing of a successful program is shown; a failure prints one message.
        if (printed.size() > 1)
            QVERIFY2(result.output.contains(printed), result.output.constData());
        else
            QCOMPARE(result.output, printed);
    }

    // The graphical front end shows the refusal in a box instead.
    void executeShowsBox()
    {
        if (!m_skipAsNobody.isEmpty())
            QSKIP(qPrintable(m_skipAsNobody));
        const QString png = m_dir.filePath(QStringLiteral("error.png"));
        const PolkitFixture::Result result =
            run(PolkitFixture::ruleFor(QStringLiteral("polkit.Result.NO")), false, true,
                { QLatin1String(ExecuteGuiOption), png, QStringLiteral("/usr/bin/id") });
        QVERIFY2(result.errors.contains("RESULT box Error acquiring admin rights: Error executing "
                                        "command as another user: Not authorized"),
                 result.errors.constData());
        QVERIFY2(result.errors.contains("RESULT execute false"), result.errors.constData());
        // The message belongs in the box alone; it must not be printed as well.
        QVERIFY(!result.output.contains("Not authorized"));
        const QString saved = QCoreApplication::applicationDirPath()
            + QStringLiteral("/adminauthorization-error.png");
        // QFile::copy does not overwrite, so a picture from an earlier run has to go first. The
        // result is not checked, since there may be none. The copy outlives the temporary folder,
        // which is removed with the test object.
        QFile::remove(saved);
        QVERIFY(QFile::copy(png, saved));
    }

    // Follows one core through its whole life as nobody: the tool starts the server, settings,
    // file and process calls go through it, and destruction ends it. What it wrote is then checked
    // from this process for content and owner.
    void gainThroughTool()
    {
        if (!m_skipAsNobody.isEmpty())
            QSKIP(qPrintable(m_skipAsNobody));
        const QString key = newKey();
        const QString socket = socketPath(QStringLiteral("gain"));
        const QString target = m_dir.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        ::chmod(QFile::encodeName(target).constData(), 0777);
        // Only root can write in this folder.
        const QString rootOnly = m_dir.filePath(QStringLiteral("rootonly"));
        QVERIFY(QDir().mkpath(rootOnly));
        ::chmod(QFile::encodeName(rootOnly).constData(), 0700);
        const QString file = rootOnly + QStringLiteral("/written.ini");

        const PolkitFixture::Result result = run(
            PolkitFixture::ruleFor(QStringLiteral("polkit.Result.YES")), false, true,
            { QLatin1String(CoreOption), socket, key, QStringLiteral("0"), target, file,
              QStringLiteral("0") });
        // Joined, so that the checks do not depend on which stream a message was written to.
        const QByteArray log = result.output + result.errors;
        QVERIFY2(result.exitCode == 0, log.constData());
        for (const char *line : { "RESULT gain true", "RESULT rights true", "RESULT dropped false",
                                  "RESULT remote true", "RESULT file true", "RESULT uid 0",
                                  "RESULT destroyed" }) {
            QVERIFY2(log.contains(line), log.constData());
        }
        // Gaining again starts no second server through the tool.
        QCOMPARE(log.count("Fallback:"), 1);
        QVERIFY(log.contains("Fallback: \"" TAVLO_INSTALLER "\""));
        // Files made by the subject's own process would belong to nobody; owner 0 shows that the
        // server made this one.
        QCOMPARE(QFileInfo(file).ownerId(), 0u);
        QFile plain(rootOnly + QStringLiteral("/plain.txt"));
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("by the file engine"));
        QCOMPARE(QFileInfo(plain).ownerId(), 0u);
        QSettings written(file, QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("written")).toString(), QStringLiteral("by the server"));
        // Destroying the core shut the server down.
        QTRY_COMPARE_WITH_TIMEOUT(serversOn(socket), 0, 5000);
        checkKeyAbsent(result, key);
        QFile installationLog(target + QStringLiteral("/InstallationLog.txt"));
        QVERIFY(installationLog.open(QIODevice::ReadOnly));
        QVERIFY(!installationLog.readAll().contains(key.toUtf8()));
    }

    void logThroughServer_data()
    {
        // Two rows block the log in different ways: a folder of mode 0755 in which nobody cannot
        // create the file, or an open folder with an existing file that nobody cannot write.
        QTest::addColumn<bool>("existingLog"); // else the folder is root's alone
        QTest::addColumn<bool>("clientActive");
        QTest::newRow("folder only root may write") << false << false;
        QTest::newRow("read-only log file") << true << false;
        QTest::newRow("client already active") << false << true;
    }

    // The log writer cannot write the installation log in the process's own
    // rights: it gains them, and the lines reach the file through the server.
    // With the client active already, the elevated output neither gains nor
    // drops them.
    void logThroughServer()
    {
        if (!m_skipAsNobody.isEmpty())
            QSKIP(qPrintable(m_skipAsNobody));
        QFETCH(bool, existingLog);
        QFETCH(bool, clientActive);
        // Gives a row a target folder of its own: "read-only log file" becomes
        // "read-only-log-file". Leftovers of one row then cannot affect the next.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString key = newKey();
        const QString socket = socketPath(QStringLiteral("log%1%2").arg(int(existingLog)).arg(int(clientActive)));
        const QString target = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(target));
        ::chmod(QFile::encodeName(target).constData(), existingLog ? 0777 : 0755);
        QFile log(target + QStringLiteral("/InstallationLog.txt"));
        // The folder is open to nobody here, so the file's own mode, 0644, is what stands in the
        // way. Its text must survive: the check further down wants it at the start, ahead of the
        // new header.
        if (existingLog) {
            QVERIFY(log.open(QIODevice::WriteOnly));
            log.write("an earlier run\n");
            log.close();
            QVERIFY(log.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                       | QFile::ReadOther));
        }
        // Part of the key makes the line differ from run to run. Six characters are used and not
        // the whole key, because the log is later searched for the full key, which must be absent.
        const QString line = QStringLiteral("a line for the log %1").arg(key.right(6));

        const PolkitFixture::Result result = run(
            PolkitFixture::ruleFor(QStringLiteral("polkit.Result.YES")), false, true,
            { QLatin1String(LogOption), socket, key, target, line, clientActive ? QStringLiteral("1")
                                                                                : QStringLiteral("0") });
        const QByteArray output = result.output + result.errors;
        QVERIFY2(result.exitCode == 0, output.constData());
        // The rights are reported before the core is destroyed, so they are still false when the
        // writer is the one to gain them later.
        QVERIFY2(output.contains(clientActive ? "RESULT rights true" : "RESULT rights false")
                     && output.contains("RESULT destroyed"),
                 output.constData());
        if (clientActive) {
            QVERIFY2(output.contains("RESULT written true") && output.contains("RESULT rights after the write true"),
                     output.constData());
        }
        // The rights were gained once, through the tool: by the writer, or
        // before it when the client was active.
        QCOMPARE(output.count("Fallback:"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(serversOn(socket), 0, 5000);
        checkKeyAbsent(result, key);

        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray written = log.readAll();
        QCOMPARE(QFileInfo(log).ownerId(), 0u);
        QVERIFY2(written.startsWith(existingLog ? "an earlier run\n************************************* Invoked: "
                                                : "************************************* Invoked: "),
                 written.constData());
        QVERIFY2(written.contains(line.toUtf8()), written.constData());
        QVERIFY(!written.contains(key.toUtf8()));
    }

    // The last argument "1" makes the core a command line instance. Even though the rule would
    // grant the rights, gaining must throw before the tool is started, hence no "Fallback:" line.
    void commandLineInstance()
    {
        if (!m_skipAsNobody.isEmpty())
            QSKIP(qPrintable(m_skipAsNobody));
        const QString key = newKey();
        const QString target = m_dir.filePath(QStringLiteral("cli"));
        QVERIFY(QDir().mkpath(target));
        ::chmod(QFile::encodeName(target).constData(), 0777);
        const PolkitFixture::Result result = run(
            PolkitFixture::ruleFor(QStringLiteral("polkit.Result.YES")), false, true,
            { QLatin1String(CoreOption), socketPath(QStringLiteral("cli")), key,
              QStringLiteral("0"), target, QString(), QStringLiteral("1") });
        const QByteArray log = result.output + result.errors;
        QVERIFY2(log.contains("RESULT error Cannot elevate access rights while running from "
                              "command line. Please restart the application as administrator."),
                 log.constData());
        QVERIFY(!log.contains("Fallback:"));
        checkKeyAbsent(result, key);
    }

    // The rule refuses the tool, the automatic answer picks Abort in the box that follows, and
    // gaining then throws. No server may be left at the end.
    void fallbackAbort()
    {
        if (!m_skipAsNobody.isEmpty())
            QSKIP(qPrintable(m_skipAsNobody));
        const QString key = newKey();
        const QString socket = socketPath(QStringLiteral("abort"));
        const QString target = m_dir.filePath(QStringLiteral("abort"));
        QVERIFY(QDir().mkpath(target));
        ::chmod(QFile::encodeName(target).constData(), 0777);
        const PolkitFixture::Result result = run(
            PolkitFixture::ruleFor(QStringLiteral("polkit.Result.NO")), false, true,
            { QLatin1String(CoreOption), socket, key, QString::number(QMessageBox::Abort),
              target, QString(), QStringLiteral("0") });
        const QByteArray log = result.output + result.errors;
        QVERIFY2(log.contains("Error executing command as another user: Not authorized"),
                 log.constData());
        // Checked in two pieces because the socket path stands between them. The offered command
        // shows "<key>" in place of the real key.
        QVERIFY2(log.contains("AuthorizationError : Cannot get authorization. : Cannot get "
                              "authorization that is needed for continuing the installation.\n "
                              "Either abort the installation or use the fallback solution by "
                              "running\n\n" TAVLO_INSTALLER " --start-server PRODUCTION,")
                     && log.contains(",<key>\n\nas a user with the appropriate rights and then "
                                     "clicking OK. "),
                 log.constData());
        QVERIFY2(log.contains("RESULT error Error while elevating access rights."), log.constData());
        QCOMPARE(serversOn(socket), 0);
        checkKeyAbsent(result, key);
        // Here the folder is open to nobody, so the log is written although no rights were gained.
        // It must carry the same placeholder.
        QFile installationLog(target + QStringLiteral("/InstallationLog.txt"));
        QVERIFY(installationLog.open(QIODevice::ReadOnly));
        const QByteArray written = installationLog.readAll();
        QVERIFY(written.contains("<key>"));
        QVERIFY(!written.contains(key.toUtf8()));
    }

    // The "1" after the key disables the fallback, so the box offers Abort and Retry and no
    // command to run by hand. The rule refuses the first request and the automatic answer is
    // Retry, so a second run of the tool gets through.
    void retry()
    {
        if (!m_skipAsNobody.isEmpty())
            QSKIP(qPrintable(m_skipAsNobody));
        const QString key = newKey();
        const PolkitFixture::Result result = run(PolkitFixture::ruleRefusingFirst(), false, true,
            { QLatin1String(ClientOption), socketPath(QStringLiteral("retry")), key,
              QStringLiteral("1"), QString::number(QMessageBox::Retry), QStringLiteral("-1"),
              QStringLiteral("20000") });
        const QByteArray log = result.output + result.errors;
        QVERIFY2(log.contains("RESULT active true"), log.constData());
        // One refusal, one retry box, and the second run of the tool started the server.
        QCOMPARE(log.count("Not authorized"), 1);
        QCOMPARE(log.count("Fallback:"), 2);
        QVERIFY2(log.contains("AuthorizationError : Cannot get authorization. : Cannot get "
                              "authorization that is needed for continuing the installation.\n\n"
                              "Please start the setup program as a user with the appropriate "
                              "rights,\nor accept the elevation of access rights if being asked. "
                              "Abort|Retry"),
                 log.constData());
        QVERIFY(log.contains("Automatic answer for \"AuthorizationError\": \"Retry\""));
        QTRY_COMPARE_WITH_TIMEOUT(serversOn(socketPath(QStringLiteral("retry"))), 0, 5000);
        checkKeyAbsent(result, key);
    }

    // The first number is when the subject starts the server itself, -1 for not at all; the second
    // is how long the client waits for it.
    void fallbackOk_data()
    {
        QTest::addColumn<int>("byHandMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("active");
        QTest::newRow("server started by hand") << 500 << 30000 << true;
        // The full wait without a server, shortened (the default is 30 s).
        QTest::newRow("no server") << -1 << 3000 << false;
    }

    // As root with the tool hidden: the box offers the command to run by hand.
    void fallbackOk()
    {
        // Checks m_skip and not m_skipAsNobody, because this subject does not run as nobody.
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        QFETCH(int, byHandMs);
        QFETCH(int, timeoutMs);
        QFETCH(bool, active);
        // The row without a server spends its whole timeout waiting, so it is left out when the
        // long waits have a test run of their own.
        if (byHandMs < 0 && longWaitRunsApart())
            QSKIP("runs as remote_tst_adminauthorization_fallbackwait");
        const QString key = newKey();
        const QString socket = socketPath(QStringLiteral("ok%1").arg(byHandMs));
        const PolkitFixture::Result result = run(QString(), true, false,
            { QLatin1String(ClientOption), socket, key, QStringLiteral("0"),
              QString::number(QMessageBox::Ok), QString::number(byHandMs),
              QString::number(timeoutMs) });
        const QByteArray log = result.output + result.errors;
        QVERIFY2(log.contains(active ? "RESULT active true" : "RESULT active false"), log.constData());
        QVERIFY2(log.contains("clicking OK. "), log.constData());
        QVERIFY(log.contains("Automatic answer for \"AuthorizationError\": \"Ok\""));
        // The subject asks again after 100 ms, ahead of the start by hand at 500 ms, so the client
        // cannot be active yet in either row.
        QVERIFY2(log.contains("RESULT reentered false"), log.constData());
        QCOMPARE(log.count("Fallback:"), 1);
        if (!active) {
            // It waited the whole time it was given, and not the default.
            const QByteArray marker("RESULT active false after ");
            const qsizetype at = log.indexOf(marker);
            QVERIFY2(at >= 0, log.constData());
            bool ok = false;
            // Takes the rest of that line as a number: "RESULT active false after 3" gives 3. With
            // a timeout of 3000 the range is 3 to 17 seconds, which allows for a slow machine but
            // stays below the default of 30.
            const int seconds = log.mid(at + marker.size()).split('\n').first().trimmed().toInt(&ok);
            QVERIFY2(ok && seconds >= timeoutMs / 1000 && seconds < timeoutMs / 1000 + 15,
                     log.constData());
        }
        QTRY_COMPARE_WITH_TIMEOUT(serversOn(socket), 0, 5000);
        checkKeyAbsent(result, key);
    }
};

// The fixture is asked first, as it starts this executable for purposes of its own; a negative
// result means that this is not such a start. After that an option with the right number of
// arguments selects a subject, and anything else runs the tests.
int main(int argc, char **argv)
{
    const int fixture = PolkitFixture::fixtureMain(argc, argv);
    if (fixture >= 0)
        return fixture;
    if (argc > 2 && qstrcmp(argv[1], ExecuteOption) == 0) {
        QCoreApplication app(argc, argv);
        return runExecute(app.arguments().mid(2));
    }
    if (argc > 3 && qstrcmp(argv[1], ExecuteGuiOption) == 0) {
        // A QApplication, since the message box is a widget. The other subjects get a
        // QCoreApplication, which is what makes runExecute the headless counterpart.
        QApplication app(argc, argv);
        return runExecuteGui(app.arguments().mid(2));
    }
    // Program name, option and six arguments make 8, so runCore can read positions 0 to 5 without
    // checking. runLog takes five, hence 7 below. A new argument means changing the count here as
    // well.
    if (argc == 8 && qstrcmp(argv[1], CoreOption) == 0) {
        QCoreApplication app(argc, argv);
        return runCore(app.arguments().mid(2));
    }
    if (argc == 7 && qstrcmp(argv[1], LogOption) == 0) {
        QCoreApplication app(argc, argv);
        return runLog(app.arguments().mid(2));
    }
    if (argc == 8 && qstrcmp(argv[1], ClientOption) == 0) {
        QCoreApplication app(argc, argv);
        return runClient(app.arguments().mid(2));
    }
    // No option matched, so this is the test run itself, and the arguments are left for Qt Test to
    // read.
    QCoreApplication app(argc, argv);
    tst_AdminAuthorization test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_adminauthorization.moc"
