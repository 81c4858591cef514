
/*
 * Starts the installer executable as a separate process and checks its exit code and what it
 * prints. Three subjects are covered: a table of command lines with expected and forbidden texts,
 * the lines of the version output, and the start without a usable display. The first two run the
 * bare executable, which has no content, so a command line that passes the argument checks still
 * ends with an error from the start-up. The last runs the sample installer in a controlled
 * environment and also checks that its folders stay empty. The folder of the test is reset before
 * each function and row.
 */
#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace EntryTest;

namespace {

// Whether an X server serves display n: its socket file or lock file in
// /tmp, or its abstract socket of the same name, which an X client tries
// first and which every chroot of the machine reaches without the file.
bool xServerServes(int display)
{
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(display);
    // A file left by a server that is gone also counts as serving. That costs no more than one
    // display number, since the caller moves on to the next.
    if (QFileInfo::exists(QString::fromLatin1(path))
        || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))) {
        return true;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    // The braces clear the structure, which supplies the leading zero byte that marks an abstract
    // name.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Abstract: a leading zero byte, then the name without a terminator.
    memcpy(address.sun_path + 1, path.constData(), size_t(path.size()));
    // An abstract name is as long as the length says, zero bytes included, so sizeof(address)
    // would ask for a different name. For display 90 the path "/tmp/.X11-unix/X90" has 18
    // characters, which gives 19 bytes after the offset of sun_path.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(path.size()));
    // An abstract socket leaves no file to look for, so a connection that succeeds is the proof of
    // a listening server.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    ::close(fd);
    return connected;
}

} // namespace

// The executable as a user starts it: its arguments, their errors, its version.
class tst_Entry : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(resetDirectory()); }
    void argumentErrors_data();
    void argumentErrors();
    void versionLines();
    void noDisplay_data();
    void noDisplay();
};

// An empty out or err demands nothing, because every string contains the empty one. An empty
// absent would for the same reason fail each row, so argumentErrors() skips it.
void tst_Entry::argumentErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a text standard output holds
    QTest::addColumn<QString>("err"); // a text standard error holds
    QTest::addColumn<QString>("absent"); // a text neither of them holds

    const QString help = QStringLiteral("  -t, --root <directory>");
    // Without a command word the wizard's start-up reads the content, which
    // the bare executable lacks.
    const QString wizard = QStringLiteral("No marker found, stopped after");
    const QString wrongServer = QStringLiteral("Wrong argument(s) for option --start-server");
    QTest::newRow("help") << QStringList{ "--help" } << 0 << help << QString() << QString();
    QTest::newRow("help with Qt's options") << QStringList{ "--help-all" } << 0 << "--qmljsdebugger <value>"
                                            << QString() << QString();
    // Exit code 0 shows that the help is served before the unknown word is judged; the same word
    // alone gives 1 in the next row.
    QTest::newRow("help wins over a command") << QStringList{ "frobnicate", "-h" } << 0 << "Commands:"
                                              << QString() << QString();
    QTest::newRow("unknown word") << QStringList{ "frobnicate" } << 1 << QString()
                                  << "Unknown command: frobnicate. Run with --help to see the commands." << wizard;
    // The option -d takes no value, so frobnicate remains the first positional word and is the one
    // reported.
    QTest::newRow("unknown word after -d") << QStringList{ "-d", "frobnicate", "x" } << 1 << QString()
                                           << "Unknown command: frobnicate." << QString();
    // The message names the options in an order of its own, not in that of the command line.
    QTest::newRow("run modes") << QStringList{ "--updater", "--start-updater" } << 1 << help
                               << "The following options are mutually exclusive: start-updater, updater.\n"
                               << QString();
    // Two groups conflict, and the proxy group is reported although a message option comes first
    // on the command line. The comma in the absent text matters: the help is printed as well and
    // may name that option, but the list of a conflict would put a comma after it.
    QTest::newRow("first group that conflicts")
        << QStringList{ "--reject-messages", "--no-proxy", "--accept-messages", "--system-proxy" } << 1 << help
        << "The following options are mutually exclusive: system-proxy, no-proxy." << "accept-messages,";
    // Three command words give a count of 2, because the repeated install counts once.
    QTest::newRow("two commands") << QStringList{ "install", "list", "install" } << 1 << help
                                  << "2 commands provided, only one can be used at a time." << QString();
    QTest::newRow("command not first")
        << QStringList{ "foo", "install" } << 1 << help
        << "Found command but it is not given as the first positional argument. \"foo\" given." << QString();
    // Help turns the exit code to 0 but, unlike --version below, leaves the error on standard
    // error.
    QTest::newRow("help with an error") << QStringList{ "--help", "--updater", "--start-updater" } << 0 << help
                                        << "mutually exclusive: start-updater, updater." << QString();
    QTest::newRow("version hides errors") << QStringList{ "--version", "install", "list" } << 0
                                          << "TAVLO Version: " << QString() << "commands provided";
    // The value consists of mode, socket and key. This row lacks the key, the next has an unknown
    // mode and the one after it an empty mode; the three get the same message.
    QTest::newRow("production server without key") << QStringList{ "--start-server", "PRODUCTION,sock" } << 1
                                                    << help << wrongServer << QString();
    QTest::newRow("other server mode") << QStringList{ "--start-server", "other,sock,key" } << 1 << help
                                       << wrongServer << QString();
    QTest::newRow("server without mode") << QStringList{ "--start-server", ",sock,key" } << 1 << help
                                         << wrongServer << QString();
    QTest::newRow("no command word") << QStringList{} << 1 << QString() << wizard << QString();
    // A word of the form key=value is not taken for an unknown command, so the start-up goes on as
    // if no word had been given.
    QTest::newRow("installer value only") << QStringList{ "key=value" } << 1 << QString() << wizard
                                          << QString();
    // For list the unknown option is reported but does not stop the run, which is why the refusal
    // text must be absent. The commands that change something, further down, are expected to do
    // the opposite.
    QTest::newRow("a command reads the content")
        << QStringList{ "list", "--frobnicate" } << 1 << QString() << "Unknown option: frobnicate\n"
        << "Nothing was done";
    QTest::newRow("a read-only command goes on") << QStringList{ "check-updates", "--frobnicate" } << 1
                                                 << QString() << "Unknown option: frobnicate\n" << "Nothing was done";
    QTest::newRow("the wizard goes on") << QStringList{ "--frobnicate" } << 1 << QString()
                                        << "Unknown option: frobnicate\n" << "Nothing was done";

    // A command that changes the machine stops before it reads anything.
    const auto refused = [](const char *command, const char *unknown) {
        // The text names the option first and the command second, the reverse of the lambda's
        // parameters. refused("in", "rot") yields "Unknown option: rot" and then "Nothing was
        // done: in runs only with the options it knows."
        return QStringLiteral("Unknown option: %1\nNothing was done: %2 runs only with the options it "
                              "knows. Run with --help to see the options.\n").arg(QLatin1String(unknown),
                                                                                   QLatin1String(command));
    };
    // Were the option merely ignored, --confirm-command would let a run meant as a trial remove
    // the package for real.
    QTest::newRow("remove, a dry run") << QStringList{ "remove", "x", "--dry-run", "--confirm-command" } << 1
                                       << QString() << refused("remove", "dry-run") << wizard;
    // The message repeats the short command word as typed, and of the option it gives the name
    // without dashes or value.
    QTest::newRow("in, a mistyped root") << QStringList{ "in", "--rot=/tmp/typo/SDK", "--accept-licenses" } << 1
                                         << QString() << refused("in", "rot") << wizard;
    // Options before and after the command word are gathered into one message, in the order given.
    QTest::newRow("update, two unknown") << QStringList{ "-x", "update", "--frobnicate" } << 1 << QString()
                                         << refused("update", "x, frobnicate") << wizard;
    QTest::newRow("purge") << QStringList{ "purge", "--keep-files" } << 1 << QString()
                           << refused("purge", "keep-files") << wizard;
    QTest::newRow("create-offline") << QStringList{ "co", "a", "--output", "/tmp/x" } << 1 << QString()
                                    << refused("co", "output") << wizard;
    QTest::newRow("clear-cache") << QStringList{ "clear-cache", "--only", "old" } << 1 << QString()
                                 << refused("clear-cache", "only") << wizard;
    // What Qt's application classes take is no unknown option.
    QTest::newRow("Qt's own options") << QStringList{ "clear-cache", "-platform", "offscreen", "-style", "fusion",
                                                      "--reverse", "-qwindowtitle", "Title" }
                                      << 1 << QString() << wizard << "Unknown option";

    // A value left out: the option took the next option in its place, and
    // that option's value became a package name.
    const auto optionAsValue = [](const char *option, const char *word, const char *equalsForm) {
        QString text = QStringLiteral("Nothing was done: %1 takes a value, and the word after it, \"%2\", is "
                                      "an option.").arg(QLatin1String(option), QLatin1String(word));
        // Tests for an empty text, so the lambda must be given "" and not a null pointer where no
        // such form exists. The sentence is then left out and the newline still ends the message.
        if (*equalsForm)
            text += QStringLiteral(" Write %1 for a value that begins with \"-\".").arg(QLatin1String(equalsForm));
        return text + QLatin1Char('\n');
    };
    // Taken literally, --accept-licenses would become the root and "a" the package. The expected
    // message names both words and suggests --root=VALUE.
    QTest::newRow("install, a root left out") << QStringList{ "install", "--root", "--accept-licenses", "a" } << 1
        << QString() << optionAsValue("--root", "--accept-licenses", "--root=VALUE") << wizard;
    // For Qt's own option no form with an equals sign is suggested, hence the empty last argument.
    QTest::newRow("install, Qt's title") << QStringList{ "install", "-title", "--root", "/tmp/SDK", "a" } << 1
        << QString() << optionAsValue("-title", "--root", "") << wizard;
    // The option is named as it was typed, -q, while the suggestion uses its long name.
    QTest::newRow("install, the hook's port") << QStringList{ "install", "-q", "--root", "/tmp/SDK" } << 1
        << QString() << optionAsValue("-q", "--root", "--wexel-port=VALUE") << wizard;
    // In -dt the letter t is the one that takes a value, so the message speaks of -t although that
    // word is not on the command line.
    QTest::newRow("update, compacted letters") << QStringList{ "up", "-dt", "-c" } << 1
        << QString() << optionAsValue("-t", "-c", "--root=VALUE") << wizard;
    QTest::newRow("purge, a script left out") << QStringList{ "purge", "--script", "--confirm-command" } << 1
        << QString() << optionAsValue("--script", "--confirm-command", "--script=VALUE") << wizard;
    // Here -v stands where a value belongs. The absent text makes sure it is not acted on as a
    // request for the version.
    QTest::newRow("create-offline, a name left out") << QStringList{ "co", "--oi", "-v", "a" } << 1
        << QString() << optionAsValue("--oi", "-v", "--offline-installer-name=VALUE") << "TAVLO Version";
    QTest::newRow("clear-cache, a path left out") << QStringList{ "cc", "--cache-path", "--accept-messages" } << 1
        << QString() << optionAsValue("--cache-path", "--accept-messages", "--cache-path=VALUE") << wizard;
    // The word after -q does not begin with a dash, so the rule of the rows above does not apply.
    // It is refused because it is not a number; otherwise the package name would be swallowed as
    // the port.
    QTest::newRow("remove, a package as the port") << QStringList{ "remove", "-q", "sample.docs" } << 1 << QString()
        << "Nothing was done: --wexel-port takes a port number, and \"sample.docs\" is none.\n" << wizard;
    // Given on purpose, a negative number, or for a command that only reads:
    // the start-up goes on.
    QTest::newRow("a value after equals") << QStringList{ "install", "--root=-SDK", "-style=-x" } << 1 << QString()
                                          << wizard << "Nothing was done";
    // A word that begins with a dash is accepted as a value here because -1 is a number.
    QTest::newRow("a negative number") << QStringList{ "install", "--mco", "-1", "a" } << 1 << QString()
                                       << wizard << "Nothing was done";
    QTest::newRow("search") << QStringList{ "search", "--q", "-d", "sample" } << 1 << QString()
                            << wizard << "Nothing was done";
}

// Exit code 1 alone does not tell a refused command line from an accepted one that failed for lack
// of content. The texts in err and absent make that difference, so a new row needs at least one of
// them.
void tst_Entry::argumentErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, absent);
    const Outcome outcome = runProgram(QStringLiteral(TAVLO_INSTALLER), arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.out.contains(out), qPrintable(outcome.out.left(300)));
    QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
    if (!absent.isEmpty())
        QVERIFY2(!outcome.all().contains(absent), qPrintable(outcome.all().left(500)));
}

// Checks the executable as built first and then a copy whose slot has been filled, so both forms
// of the output are covered without touching the built file.
void tst_Entry::versionLines()
{
    Outcome outcome = runProgram(QStringLiteral(TAVLO_INSTALLER), { QStringLiteral("--version") });
    QCOMPARE(outcome.exitCode, 0);
    // Dropping empty parts removes the one after the final newline, which would otherwise add to
    // the count.
    QStringList lines = outcome.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4); // the creation-time slot holds no date
    // QT_VERSION_STR is the Qt version this test was compiled with, so test and installer have to
    // be built against the same one.
    QVERIFY2(QRegularExpression(QStringLiteral("^TAVLO Version: \\d+\\.\\d+\\.\\d+, built with Qt "
                                               QT_VERSION_STR "\\.$")).match(lines.at(0)).hasMatch(),
             qPrintable(lines.at(0)));
    // The class with the blank accepts a one-digit day, which __DATE__ pads with a blank instead
    // of a zero.
    QVERIFY(QRegularExpression(QStringLiteral("^Build date: [A-Z][a-z]{2} [ \\d]\\d \\d{4}$"))
                .match(lines.at(1)).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^Tavlo SHA1: [0-9a-f]{40}$")).match(lines.at(2)).hasMatch());
    QVERIFY2(lines.at(3).startsWith(QLatin1String("Libarchive version: libarchive ")), qPrintable(lines.at(3)));

    // An installer generator writes the creation time into the slot.
    QFile original(QStringLiteral(TAVLO_INSTALLER));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    const QByteArray slotText("TavloInstallerCreationTimeSlot");
    const int at = bytes.indexOf(slotText);
    // indexOf() gives -1 if the text is missing. Position 0 is refused too, as an executable
    // begins with its header.
    QVERIFY(at > 0);
    QByteArray stamp("2026-12-17 - 03:04:05");
    // The stamp has 21 characters, so 11 zero bytes fill it up to 32. Exactly 32 bytes are then
    // replaced by 32; a different length would shift everything behind the slot and ruin the
    // executable.
    stamp.append(QByteArray(32 - stamp.size(), '\0'));
    bytes.replace(at, 32, stamp);
    QFile patched(m_dir->filePath(QStringLiteral("stamped")));
    QVERIFY(patched.open(QIODevice::WriteOnly));
    QCOMPARE(patched.write(bytes), qint64(bytes.size()));
    // Closing flushes the buffered bytes, and Linux refuses to run a file that is still open for
    // writing.
    patched.close();
    // A newly created file carries no execute permission.
    QVERIFY(patched.setPermissions(patched.permissions() | QFileDevice::ExeOwner));
    outcome = runProgram(patched.fileName(), { QStringLiteral("-v") });
    lines = outcome.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The filled slot adds a fifth line. Its exact comparison below also shows that the padding is
    // not printed.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(4), QStringLiteral("Installer creation time: 2026-12-17 - 03:04:05"));
}

void tst_Entry::noDisplay_data()
{
    QTest::addColumn<QString>("display"); // empty: none
    QTest::addColumn<QString>("platform"); // empty: Qt's own choice
    // A display number no X server of this machine listens on.
    int unused = 90;
    // Counts up from 90 past the numbers in use, because a real server behind the display would
    // let the wizard open and wait.
    while (xServerServes(unused))
        ++unused;
    // The rows cover a missing DISPLAY, a DISPLAY such as ":90" that leads nowhere, and the X
    // plug-in requested with no display at all.
    QTest::newRow("no display") << QString() << QString();
    QTest::newRow("no X server behind the display") << QStringLiteral(":%1").arg(unused) << QString();
    QTest::newRow("the X plug-in asked for") << QString() << QStringLiteral("xcb");
}

// The sample installer started without a command where no display can be
// opened says so in one line and what else there is, instead of dying in
// Qt's platform plug-in, and writes nothing.
void tst_Entry::noDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);

    const QString home = m_dir->filePath(QStringLiteral("home"));
    const QString temporary = m_dir->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(temporary));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing variables inside the loop does not disturb it.
    for (const QString &name : environment.keys()) {
        // Besides the display variables, those beginning with XDG_ go too: they can lead Qt to a
        // running Wayland session, or send settings and cache files to folders that the checks at
        // the end do not look into.
        if (name.startsWith(QLatin1String("XDG_")) || name == QLatin1String("DISPLAY")
            || name == QLatin1String("WAYLAND_DISPLAY") || name == QLatin1String("QT_QPA_PLATFORM")) {
            environment.remove(name);
        }
    }
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    // An empty column leaves the variable unset, which is not the same as setting it to an empty
    // text.
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);

    QProcess installer;
    installer.setProcessEnvironment(environment);
    // A file written under a relative name lands in home as well, where the check at the end finds
    // it.
    installer.setWorkingDirectory(home);
    installer.start(QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer"), QStringList());
    // A wizard that did open would wait for its user, so it would run into this limit and fail the
    // row.
    QVERIFY(installer.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(installer.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(installer.readAllStandardError());
    // Qt aborts the process when it can load no platform plug-in, which would show here as a crash
    // and not as an exit code.
    QVERIFY2(installer.exitStatus() == QProcess::NormalExit, qPrintable(err));
    QCOMPARE(installer.exitCode(), 1);
    QCOMPARE(out, QString());
    // Standard error is compared in full, so a warning from Qt before or after the message fails
    // the row too.
    QCOMPARE(err, QStringLiteral(
        "No display is available for the graphical installer. Run it with --help to see the "
        "options, give one of the commands install, update, remove, purge, check-updates, list, "
        "search, create-offline or clear-cache to work without a display, or set "
        "QT_QPA_PLATFORM=offscreen to run the wizard without a screen.\n"));
    // Both folders were created empty for this row, so an entry in either was left by the
    // installer.
    QCOMPARE(entriesBelow(home), QStringList());
    QCOMPARE(entriesBelow(temporary), QStringList());
}

QTEST_GUILESS_MAIN(tst_Entry)
#include "tst_entry.moc"
