#include "lockfile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
    QString all() const { return out + err; }
};

Outcome runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

const QString scMarkerInstaller = QStringLiteral("12023233");
const QString scMarkerMaintenance = QStringLiteral("12023234");
const QString scCookieDat = QStringLiteral("c2630a1c99d668f9");

} // namespace

// The executable as a user starts it: what it prints and how it ends.
class tst_Entry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void argumentErrors_data();
    void argumentErrors();
    void versionLines();
    void startUp_data();
    void startUp();
    void singleInstance();
    void targetDirectory_data();
    void targetDirectory();
    void consoleQuestion_data();
    void consoleQuestion();

private:
    // A copy of the executable with a binary content appended, in dir/name.
    QString makeInstaller(const QString &dir, const QString &name, const QString &config,
                          const QString &marker = scMarkerInstaller,
                          const QString &executable = QStringLiteral(TAVLO_INSTALLER),
                          const QString &cookie = QString());
    QString m_error;
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_Entry::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString tst_Entry::makeInstaller(const QString &dir, const QString &name, const QString &config,
                                 const QString &marker, const QString &executable,
                                 const QString &cookie)
{
    QDir().mkpath(m_dir->filePath(dir));
    const QString path = m_dir->filePath(dir + QLatin1Char('/') + name);
    QStringList arguments{ executable, path,
                           QStringLiteral(TAVLO_ENTRY_RCC_DIR "/entry-%1.rcc").arg(config),
                           QStringLiteral("--marker"), marker };
    if (!cookie.isEmpty())
        arguments << QStringLiteral("--cookie") << cookie;
    const Outcome made = runProgram(QStringLiteral(TAVLO_MAKE_INSTALLER), arguments);
    m_error = made.exitCode == 0 ? QString() : made.all();
    return path;
}

void tst_Entry::argumentErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a text standard output holds
    QTest::addColumn<QString>("err"); // a text standard error holds
    QTest::addColumn<QString>("absent"); // a text neither of them holds

    const QString help = QStringLiteral("  -t, --root <directory>");
    const QString wizard = QStringLiteral("The graphical installer is not available in this build.");
    const QString wrongServer = QStringLiteral("Wrong argument(s) for option --start-server");
    QTest::newRow("help") << QStringList{ "--help" } << 0 << help << QString() << QString();
    QTest::newRow("help with Qt's options") << QStringList{ "--help-all" } << 0 << "--qmljsdebugger <value>"
                                            << QString() << QString();
    QTest::newRow("help wins over a command") << QStringList{ "frobnicate", "-h" } << 0 << "Commands:"
                                              << QString() << QString();
    QTest::newRow("unknown word") << QStringList{ "frobnicate" } << 1 << QString()
                                  << "Unknown command: frobnicate. Run with --help to see the commands." << wizard;
    QTest::newRow("unknown word after -d") << QStringList{ "-d", "frobnicate", "x" } << 1 << QString()
                                           << "Unknown command: frobnicate." << QString();
    QTest::newRow("run modes") << QStringList{ "--updater", "--start-updater" } << 1 << help
                               << "The following options are mutually exclusive: start-updater, updater.\n"
                               << QString();
    QTest::newRow("first group that conflicts")
        << QStringList{ "--reject-messages", "--no-proxy", "--accept-messages", "--system-proxy" } << 1 << help
        << "The following options are mutually exclusive: system-proxy, no-proxy." << "accept-messages,";
    QTest::newRow("two commands") << QStringList{ "install", "list", "install" } << 1 << help
                                  << "2 commands provided, only one can be used at a time." << QString();
    QTest::newRow("command not first")
        << QStringList{ "foo", "install" } << 1 << help
        << "Found command but it is not given as the first positional argument. \"foo\" given." << QString();
    QTest::newRow("help with an error") << QStringList{ "--help", "--updater", "--start-updater" } << 0 << help
                                        << "mutually exclusive: start-updater, updater." << QString();
    QTest::newRow("version hides errors") << QStringList{ "--version", "install", "list" } << 0
                                          << "TAVLO Version: " << QString() << "commands provided";
    QTest::newRow("production server without key") << QStringList{ "--start-server", "PRODUCTION,sock" } << 1
                                                    << help << wrongServer << QString();
    QTest::newRow("other server mode") << QStringList{ "--start-server", "other,sock,key" } << 1 << help
                                       << wrongServer << QString();
    QTest::newRow("debug server") << QStringList{ "--start-server", "debug" } << 1 << QString()
                                  << "The elevated-rights server is not available in this build." << help;
    QTest::newRow("no command word") << QStringList{} << 1 << QString() << wizard << QString();
    QTest::newRow("installer value only") << QStringList{ "key=value" } << 1 << QString() << wizard
                                          << QString();
    QTest::newRow("a command reads the content")
        << QStringList{ "list", "--frobnicate" } << 1 << QString() << "Unknown option: frobnicate\n"
        << QString();
}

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

void tst_Entry::versionLines()
{
    Outcome outcome = runProgram(QStringLiteral(TAVLO_INSTALLER), { QStringLiteral("--version") });
    QCOMPARE(outcome.exitCode, 0);
    QStringList lines = outcome.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4); // the creation-time slot holds no date
    QVERIFY2(QRegularExpression(QStringLiteral("^TAVLO Version: \\d+\\.\\d+\\.\\d+, built with Qt "
                                               QT_VERSION_STR "\\.$")).match(lines.at(0)).hasMatch(),
             qPrintable(lines.at(0)));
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
    QVERIFY(at > 0);
    QByteArray stamp("2026-12-17 - 03:04:05");
    stamp.append(QByteArray(32 - stamp.size(), '\0'));
    bytes.replace(at, 32, stamp);
    QFile patched(m_dir->filePath(QStringLiteral("stamped")));
    QVERIFY(patched.open(QIODevice::WriteOnly));
    QCOMPARE(patched.write(bytes), qint64(bytes.size()));
    patched.close();
    QVERIFY(patched.setPermissions(patched.permissions() | QFileDevice::ExeOwner));
    outcome = runProgram(patched.fileName(), { QStringLiteral("-v") });
    lines = outcome.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(4), QStringLiteral("Installer creation time: 2026-12-17 - 03:04:05"));
}

void tst_Entry::startUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text"); // in standard output or error
    QTest::addColumn<QString>("absent");

    const QString refusedList = QStringLiteral("Cannot list installed packages with installer.");
    QTest::newRow("installer refuses list") << "installer" << QStringList{ "list" } << 1 << refusedList
                                            << "Resource tree:";
    QTest::newRow("empty cache path") << "installer" << QStringList{ "list", "--cache-path", "" } << 1
                                      << "Empty value for option 'cache-path'." << refusedList;
    QTest::newRow("updater from an installer") << "installer" << QStringList{ "list", "--start-updater" } << 1
                                               << "Cannot start installer binary as updater." << refusedList;
    QTest::newRow("thread count") << "installer" << QStringList{ "li", "--max-concurrent-operations", "four" }
                                  << 1 << "Invalid value for 'max-concurrent-operations'." << QString();
    QTest::newRow("only commas") << "installer" << QStringList{ "list", "--add-repository", ",," } << 1
                                 << "Empty repository list for option 'addRepository'." << QString();
    QTest::newRow("missing compressed repository")
        << "installer" << QStringList{ "list", "--install-compressed-repository", "/nonexistent/r.7z" } << 1
        << "The file /nonexistent/r.7z does not exist." << QString();
    QTest::newRow("button name") << "installer"
                                 << QStringList{ "list", "--auto-answer", "OverwriteTargetDirectory=yes" } << 1
                                 << "Invalid button value QMessageBox::yes " << refusedList;
    QTest::newRow("answer syntax") << "installer"
                                   << QStringList{ "list", "--auto-answer", "a=Yes,OverwriteTargetDirectory" }
                                   << 1 << "Incorrect arguments for auto-answer" << refusedList;
    QTest::newRow("valid answers") << "installer"
                                   << QStringList{ "list", "--auto-answer", "a=Yes,,b=Cancel=x" } << 1
                                   << refusedList << QString();
    QTest::newRow("secret values masked")
        << "installer" << QStringList{ "list", "--start-client", "sock,topsecretkey" } << 1
        << "Arguments: " << "topsecretkey";
    QTest::newRow("credentials never logged")
        << "installer" << QStringList{ "list", "--add-repository", "http://user:pw@127.0.0.1:1/repo,," } << 1
        << "Adding custom repository: \"http://127.0.0.1:1/repo\"" << "pw@";
    QTest::newRow("logging rules replace the headless filter")
        << "installer" << QStringList{ "list", "--logging-rules", "tavlo.server=true" } << 1 << QString()
        << "Arguments:";
    QTest::newRow("developer log at level two") << "installer" << QStringList{ "list", "-d" } << 1
                                                << "Resource tree:\n" << QString();
    QTest::newRow("no content") << "bare" << QStringList{ "list" } << 1 << "No marker found, stopped after"
                                << refusedList;
    QTest::newRow("installer.dat takes the program's place")
        << "beside" << QStringList{ "list" } << 1 << refusedList << QString();
    QTest::newRow("disabled by the vendor") << "nocli" << QStringList{ "list" } << 1
        << "Command line interface support disabled from installer configuration by vendor!" << refusedList;
    QTest::newRow("disabled for clear-cache too") << "nocli" << QStringList{ "clear-cache" } << 1
        << "Command line interface support disabled from installer configuration by vendor!" << QString();
    QTest::newRow("maintenance tool lists") << "tool" << QStringList{ "list" } << 0 << QString()
                                            << refusedList;
    QTest::newRow("maintenance tool as updater") << "tool" << QStringList{ "list", "--start-updater" } << 0
                                                 << QString() << "Cannot start";
    QTest::newRow("maintenance tool without names")
        << "tool" << QStringList{ "install", "x=y" } << 1
        << "Cannot perform default installation with maintenance tool." << QString();
    QTest::newRow("content found by its marker") << "moved" << QStringList{ "list" } << 0 << QString()
                                                 << "No marker found";
}

void tst_Entry::startUp()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QFETCH(QString, absent);

    QString program;
    if (kind == QLatin1String("installer") || kind == QLatin1String("nocli")) {
        program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("setup"),
                                kind == QLatin1String("nocli") ? QStringLiteral("nocli") : QStringLiteral("plain"));
    } else if (kind == QLatin1String("bare")) {
        program = QStringLiteral(TAVLO_INSTALLER);
    } else if (kind == QLatin1String("beside")) {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("sdk"))));
        program = m_dir->filePath(QStringLiteral("sdk/setup"));
        QVERIFY(QFile::copy(QStringLiteral(TAVLO_INSTALLER), program));
        makeInstaller(QStringLiteral("sdk"), QStringLiteral("installer.dat"), QStringLiteral("plain"));
    } else {
        // A maintenance tool: a small content block with its marker, the real
        // content in a .dat file beside it.
        program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("maintenancetool"),
                                QStringLiteral("plain"), scMarkerMaintenance);
        QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
        const QString dat = kind == QLatin1String("moved") ? QStringLiteral("tool.dat")
                                                            : QStringLiteral("maintenancetool.dat");
        makeInstaller(QStringLiteral("sdk"), dat, QStringLiteral("plain"), scMarkerMaintenance,
                      QStringLiteral("/dev/null"), scCookieDat);
    }
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    if (!arguments.contains(QStringLiteral("--cache-path")))
        arguments << QStringLiteral("--cache-path") << m_dir->filePath(QStringLiteral("cache"));
    const Outcome outcome = runProgram(program, arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.all().contains(text), qPrintable(outcome.all().left(2000)));
    if (!absent.isEmpty())
        QVERIFY2(!outcome.all().contains(absent), qPrintable(outcome.all().left(2000)));
}

void tst_Entry::singleInstance()
{
    const QString program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("setup"), QStringLiteral("plain"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const QStringList arguments{ QStringLiteral("list"), QStringLiteral("--cache-path"),
                                 m_dir->filePath(QStringLiteral("cache")) };
    const QString busy = QStringLiteral("Another setup instance is already running. Wait until it finishes, "
                                        "close it, or restart your system.");

    LumoUpdater::LockFile lock(QDir::tempPath() + QStringLiteral("/setup1234865.lock"));
    QVERIFY2(lock.lock(), qPrintable(lock.errorString()));

    // Only the lock is held elsewhere: the start-up goes on.
    Outcome outcome = runProgram(program, arguments);
    QVERIFY2(outcome.all().contains(QLatin1String("Cannot list installed packages with installer.")),
             qPrintable(outcome.all()));
    QVERIFY(!outcome.all().contains(busy));

    // A second process of this executable runs as well, waiting at a console
    // question on a terminal: refused.
    const QString full = m_dir->filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(full + QStringLiteral("/sub")));
    QProcess first;
    first.start(QStringLiteral("script"),
                { QStringLiteral("-qfec"),
                  QStringLiteral("'%1' install sample.base --root '%2' --cache-path '%3'")
                      .arg(program, full, m_dir->filePath(QStringLiteral("cache"))),
                  QStringLiteral("/dev/null") });
    QVERIFY(first.waitForStarted());
    QByteArray firstOutput;
    while (!firstOutput.contains("Do you want to continue?") && first.waitForReadyRead(20000))
        firstOutput += first.readAllStandardOutput();
    QVERIFY2(firstOutput.contains("Do you want to continue?"), firstOutput.constData());
    outcome = runProgram(program, arguments);
    first.write("No\n");
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.all().contains(busy), qPrintable(outcome.all()));
    QVERIFY(lock.unlock());

    // Neither: the lock is taken and given back.
    outcome = runProgram(program, arguments);
    QVERIFY(!outcome.all().contains(busy));
    QVERIFY(!QFile::exists(QDir::tempPath() + QStringLiteral("/setup1234865.lock")));
}

void tst_Entry::targetDirectory_data()
{
    QTest::addColumn<QString>("root"); // relative to the fixture; "~" the home folder, "/" the root
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("text");

    const QString notAllowed = QStringLiteral("The installation path must not contain \"%1\", please specify a "
                                              "valid directory.");
    const QString forbidden = QStringLiteral("As the install directory is completely deleted on uninstall, "
                                             "installing in %1 is forbidden.");
    // Accepted directories reach the search for the packages, which finds
    // nothing in this installer's configuration (it names no repository).
    const QString accepted = QStringLiteral("No components available with the current selection.");
    QTest::newRow("space") << "a b" << QStringList() << notAllowed.arg(" ");
    QTest::newRow("colon") << "a:b" << QStringList() << notAllowed.arg(":");
    QTest::newRow("hash") << "a#b" << QStringList() << notAllowed.arg("#");
    QTest::newRow("dot and underscore") << "a.b_c" << QStringList() << accepted;
    // Both exist and are not empty: the overwrite question comes first.
    const QStringList overwrite{ "--auto-answer", "OverwriteTargetDirectory=Yes" };
    QTest::newRow("root") << "/" << overwrite << forbidden.arg("/");
    QTest::newRow("home") << "~" << overwrite << forbidden.arg(QDir::homePath());
    QTest::newRow("relative") << "./rel" << QStringList()
                              << "The installation path cannot be relative, please specify an absolute path.";
    QTest::newRow("a file") << "file" << QStringList()
        << "WrongTargetDirectory : Error : You have selected an existing file or symlink, please choose a "
           "different target for installation.";
    QTest::newRow("an installation") << "installed" << QStringList{ "--accept-messages" }
        << "TargetDirectoryInUse : Error : The directory you selected already exists and contains an "
           "installation. Choose a different target for installation.";
    QTest::newRow("not empty, refused") << "full" << QStringList() << "OverwriteTargetDirectory : Warning : ";
    QTest::newRow("not empty, accepted") << "full"
                                         << QStringList{ "--auto-answer", "OverwriteTargetDirectory=Yes" }
                                         << "Automatic answer for \"OverwriteTargetDirectory\": \"Yes\"";
    QTest::newRow("only hidden files") << "hidden" << QStringList() << accepted;
}

void tst_Entry::targetDirectory()
{
    QFETCH(QString, root);
    QFETCH(QStringList, options);
    QFETCH(QString, text);
    const QString program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("setup"), QStringLiteral("plain"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));

    QDir base(m_dir->path());
    QVERIFY(base.mkpath(QStringLiteral("full/sub")) && base.mkpath(QStringLiteral("installed"))
            && base.mkpath(QStringLiteral("hidden/.cache")));
    for (const char *file : { "file", "installed/maintenancetool" }) {
        QFile f(base.filePath(QLatin1String(file)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (root == QLatin1String("~"))
        root = QDir::homePath();
    else if (root != QLatin1String("/") && !root.startsWith(QLatin1Char('.')))
        root = base.filePath(root);

    const QStringList arguments = QStringList{ QStringLiteral("install"), QStringLiteral("sample.base"),
                                               QStringLiteral("--root"), root, QStringLiteral("--cache-path"),
                                               base.filePath(QStringLiteral("cache")) } + options;
    const Outcome outcome = runProgram(program, arguments);
    const QString searched = QStringLiteral("No components available with the current selection.");
    const bool accepted = text == searched || text.startsWith(QLatin1String("Automatic"));
    QCOMPARE(outcome.exitCode, accepted ? 3 : 1); // 3: canceled, nothing to install
    QVERIFY2(outcome.all().contains(text), qPrintable(outcome.all().left(3000)));
    QCOMPARE(outcome.all().contains(searched), accepted);
}

void tst_Entry::consoleQuestion_data()
{
    QTest::addColumn<QByteArray>("input"); // typed on a terminal; null: no terminal, input ended
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("aborted");

    QTest::newRow("unknown, then YES") << QByteArray("maybe\nYES\n") << QStringList()
                                       << "Unknown answer: \"maybe\"" << false;
    QTest::newRow("y") << QByteArray("y\n") << QStringList() << "Yes|No: " << false;
    QTest::newRow("empty line, then No") << QByteArray("\nNo\n") << QStringList() << "Unknown answer: \"\""
                                         << true;
    QTest::newRow("end of input refuses") << QByteArray() << QStringList()
                                          << "No answer can be read, end of input." << true;
    QTest::newRow("confirmed by option") << QByteArray() << QStringList{ "--confirm-command" }
                                         << "Complete uninstallation was chosen." << false;
}

// The question before removing the whole installation, on a terminal.
void tst_Entry::consoleQuestion()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, text);
    QFETCH(bool, aborted);
    const QString program = makeInstaller(QStringLiteral("sdk"), QStringLiteral("maintenancetool"),
                                          QStringLiteral("plain"), scMarkerMaintenance);
    makeInstaller(QStringLiteral("sdk"), QStringLiteral("maintenancetool.dat"), QStringLiteral("plain"),
                  scMarkerMaintenance, QStringLiteral("/dev/null"), scCookieDat);
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const QStringList arguments = QStringList{ QStringLiteral("purge"), QStringLiteral("--cache-path"),
                                               m_dir->filePath(QStringLiteral("cache")) } + options;
    QProcess process;
    if (input.isNull()) {
        process.start(program, arguments);
        QVERIFY(process.waitForStarted());
        process.closeWriteChannel();
    } else {
        process.start(QStringLiteral("script"),
                      { QStringLiteral("-qfec"), program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')),
                        QStringLiteral("/dev/null") });
        QVERIFY(process.waitForStarted());
        process.write(input);
    }
    QVERIFY(process.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(output.contains(text), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("Do you want to continue?")) == !options.contains("--confirm-command"),
             qPrintable(output));
    QCOMPARE(output.contains(QLatin1String("Uninstallation aborted.")), aborted);
}

QTEST_GUILESS_MAIN(tst_Entry)
#include "tst_entry.moc"
