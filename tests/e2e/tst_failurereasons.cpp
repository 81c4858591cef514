/*
 * Runs an installer and the maintenance tool it installs as child processes, and compares exit
 * codes and output lines with the text a user should see. initTestCase builds the shared ground
 * once: a finished installation, a refused URL, a repository copy that lacks an archive and a
 * folder that is not empty. The test functions all work on that one installation, so a test that
 * alters it has to put it back before the next row runs. Tables hold placeholders such as @root,
 * which are filled in per run because the paths and the port are not known earlier.
 */
#include "samplesite.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

#include <cerrno>

#include <unistd.h>

namespace {

// What one run left behind. The exit code stays -1 unless the process ended normally, and no test
// here expects -1, so a hang, a crash or a failed start cannot pass for a result.
struct Streams {
    int exitCode = -1;
    QString out;
    QString err;
    // Both texts go into a single arg() call so that a "%3" inside the program's output is not
    // taken for a placeholder. Standard output is cut to its last 1500 characters, standard error
    // is kept whole.
    QString report() const { return QStringLiteral("exit %1\n-- out:\n%2\n-- err:\n%3").arg(exitCode).arg(out.right(1500), err); }
};

// The installer as a user's script starts it: no terminal, its two streams
// apart, or into one file (2>&1) when merged.
Streams runCommand(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                   bool merged = false)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // With the null device as input, a question put to the user meets end of file at once instead
    // of waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    if (merged)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Streams streams;
    // Also true when the program could not be started. The child gets 60 seconds; after that it is
    // killed and reaped, and the default Streams is returned without whatever output had arrived.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return streams;
    }
    streams.exitCode = process.exitCode();
    streams.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // In merged mode both streams arrive through standard output, so err stays empty and callers
    // must look in out.
    if (!merged)
        streams.err = QString::fromLocal8Bit(process.readAllStandardError());
    return streams;
}

// A Qt logging rule that turns off the categories whose names begin with "tavlo.".
const QString quiet = QStringLiteral("tavlo.*=false");

} // namespace

// Why a headless command failed, and which repository it could not read,
// reach standard error whatever the logging rules say; the log stays on
// standard output. A word that an option would take as its value although it
// is an option stops a command that changes the machine before it starts.
class tst_FailureReasons : public QObject
{
    Q_OBJECT

private:
    SampleSite m_site;
    QString m_refused; // a URL nobody listens at
    QTemporaryDir m_scratch;
    // Counts the runs of reasons(), so that each gets a target path of its own that does not exist
    // yet.
    int m_roots = 0;

    // Arguments and expected lines both pass through here with the same root, so they name the
    // same paths. With the installer at /tmp/s/inst, "@file/sub/target" becomes
    // "/tmp/s/inst/sub/target". The replacements run one after another over the growing text, so
    // no placeholder may be the beginning of another.
    QString expanded(const QString &text, const QString &root) const
    {
        QString result = text;
        return result.replace(QLatin1String("@refused"), m_refused)
            .replace(QLatin1String("@root"), root)
            .replace(QLatin1String("@file"), m_site.installer())
            .replace(QLatin1String("@nonempty"), m_scratch.filePath(QStringLiteral("nonempty")))
            .replace(QLatin1String("@target"), m_site.target())
            .replace(QLatin1String("@broken"), m_scratch.filePath(QStringLiteral("broken")));
    }

private Q_SLOTS:
    // Qt Test calls this once before the test functions, and a failed check here keeps them from
    // running. The order matters: the site must be prepared before the installer is made, and the
    // installer must exist before it is run.
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
        // Listening without a port number lets the system choose a free one. The port must be read
        // before close(), as a closed server reports 0. Once closed, a connection to it is refused
        // as long as no other process takes the port.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        m_refused = QStringLiteral("http://127.0.0.1:%1/repository").arg(closed.serverPort());
        closed.close();
        QVERIFY2(m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository())), qPrintable(m_site.errorString()));
        // A real installation: it supplies the maintenance tool, the target that already holds an
        // installation, and the bin/hello file that later checks look for.
        const Streams install = runCommand(m_site.installer(),
            QStringList { QStringLiteral("install"), QStringLiteral("sample.base") } + m_site.installArguments(),
            m_site.environment());
        QVERIFY2(install.exitCode == 0, qPrintable(install.report()));
        // A repository that lost an archive.
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-r"), m_site.repository(),
                                                           m_scratch.filePath(QStringLiteral("broken")) }), 0);
        // remove() returns false for a file that is not there, so a change of the archive's name
        // or version in the sample is noticed here and not in a row that depends on the gap.
        QVERIFY(QFile::remove(m_scratch.filePath(QStringLiteral("broken/sample.docs/1.0.0share.7z"))));
        // A folder of the user's with a file in it.
        QVERIFY(QDir().mkpath(m_scratch.filePath(QStringLiteral("nonempty"))));
        QFile notes(m_scratch.filePath(QStringLiteral("nonempty/notes.txt")));
        // Opening for writing creates the file; it may stay empty, since its presence is enough to
        // make the folder non-empty.
        QVERIFY(notes.open(QIODevice::WriteOnly));
    }

    void reasons_data()
    {
        QTest::addColumn<QString>("tool"); // "installer" or "maintenance"
        QTest::addColumn<QStringList>("arguments"); // @refused, @root (a fresh target), @file
        // In these rows 0 means the command went on despite the reason, 1 that it failed, and 3
        // that there was nothing to do or no such component.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines"); // whole lines of standard error, in this order

        const QStringList fetchFailure { "Failure to fetch repositories.", "@refused: Connection refused" };
        // The refused repository is added to the usual ones here, so the command still succeeds
        // but must name the one it could not read. In the next row it is the only one, and the
        // same refusal ends in exit code 1.
        QTest::newRow("check-updates, one repository refused")
            << "maintenance" << QStringList { "check-updates", "--add-repository", "@refused" } << 0
            << QStringList { "Cannot read the repository @refused: Connection refused" };
        QTest::newRow("check-updates, the only repository refused")
            << "maintenance" << QStringList { "check-updates", "--set-temp-repository", "@refused" } << 1
            << fetchFailure;
        QTest::newRow("install, a name not found")
            << "installer" << QStringList { "install", "sample.nosuch", "--root", "@root" } << 3
            << QStringList { "Cannot select sample.nosuch. Component(s) not found." };
        QTest::newRow("install, the repository refused")
            << "installer" << QStringList { "install", "sample.base", "--set-temp-repository", "@refused", "--root", "@root" }
            << 1 << fetchFailure;
        // The installer's own path serves as the existing file.
        QTest::newRow("install, a file as the target")
            << "installer" << QStringList { "install", "sample.base", "--root", "@file" } << 1
            << QStringList { "You have selected an existing file or symlink, please choose a different target "
                             "for installation.",
                             "Nothing was installed: the target directory @file was not accepted." };
        // The reason, and the option that answers the question.
        QTest::newRow("install, a folder not empty")
            << "installer" << QStringList { "install", "sample.base", "--root", "@nonempty" } << 1
            << QStringList { "You have selected an existing, non-empty directory for installation.",
                             "To install there without the question, use --auto-answer OverwriteTargetDirectory=Yes.",
                             "Nothing was installed: the target directory @nonempty was not accepted." };
        QTest::newRow("install, a folder with an installation")
            << "installer" << QStringList { "install", "sample.base", "--root", "@target" } << 1
            << QStringList { "The directory you selected already exists and contains an installation. "
                             "Choose a different target for installation.",
                             "Nothing was installed: the target directory @target was not accepted." };
        // The system's reason and the path it concerns.
        QTest::newRow("install, below a file")
            << "installer" << QStringList { "install", "sample.base", "--root", "@file/sub/target" } << 1
            << QStringList { "Cannot create directory \"@file/sub\": \"@file\": Not a directory." };
        QTest::newRow("install with the maintenance tool, nothing new")
            << "maintenance" << QStringList { "install", "sample.base" } << 3
            << QStringList { "Components already installed." };
        // The copy still describes sample.docs, so the component can be selected and the failure
        // comes when its archive is opened. The placeholder expands to an absolute path, which
        // gives the URL its third slash.
        QTest::newRow("install with the maintenance tool, an archive missing")
            << "maintenance" << QStringList { "install", "sample.docs", "--set-temp-repository", "file://@broken" } << 1
            << QStringList { "Cannot open file \"@broken/sample.docs/1.0.0share.7z\" for reading: No such file or directory" };
        QTest::newRow("update, nothing to update") << "maintenance" << QStringList { "update" } << 3
                                                   << QStringList { "No updates available." };
        QTest::newRow("search, the repository refused")
            << "installer" << QStringList { "search", "sample", "--set-temp-repository", "@refused" } << 1
            << fetchFailure;
        QTest::newRow("the installer's refusal") << "installer" << QStringList { "check-updates" } << 1
                                                 << QStringList { "Cannot check updates with installer." };
        // Split at the commas, the value holds nothing but empty entries.
        QTest::newRow("a start-up failure")
            << "maintenance" << QStringList { "remove", "sample.base", "--add-repository", ",," } << 1
            << QStringList { "Empty repository list for option 'addRepository'." };
        // A value left out, with the next option taken in its place.
        QTest::newRow("install, Qt's title")
            << "installer" << QStringList { "install", "-title", "--root", "@root", "sample.base" } << 1
            << QStringList { "Nothing was done: -title takes a value, and the word after it, \"--root\", is an option." };
        // The expected line shows -q being read as the port option, which takes the component's
        // name as its value. The bin/hello check in reasons() then proves that nothing was
        // removed.
        QTest::newRow("remove, the hook's port")
            << "maintenance" << QStringList { "remove", "-q", "sample.base" } << 1
            << QStringList { "Nothing was done: --wexel-port takes a port number, and \"sample.base\" is none." };
    }

    // Runs each row twice, with the log on and with it silenced, and expects the same exit code
    // and the same reasons. A failed check returns at once, so the silenced run is reached only
    // after the first has passed.
    void reasons()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);

        for (const bool silenced : { false, true }) {
            const QString root = m_scratch.filePath(QStringLiteral("root-%1").arg(++m_roots));
            QStringList given;
            for (const QString &argument : arguments)
                given.append(expanded(argument, root));
            given << QStringLiteral("--cache-path") << m_site.cache() << QStringLiteral("--accept-licenses")
                  << QStringLiteral("--confirm-command");
            if (silenced)
                given << QStringLiteral("--logging-rules") << quiet;
            // Any other word in the tool column than "installer" selects the maintenance tool.
            const QString program = tool == QLatin1String("installer") ? m_site.installer() : m_site.maintenanceTool();
            const Streams run = runCommand(program, given, m_site.environment());

            QCOMPARE(run.exitCode, exitCode);
            // Each reason once, as a line of its own, in order.
            const QStringList errLines = run.err.split(QLatin1Char('\n'));
            // The search resumes behind the last match, which enforces the order but allows other
            // lines in between. With matches at indexes 0 and 2, from goes 0, 1, 3.
            qsizetype from = 0;
            for (const QString &line : lines) {
                const QString wanted = expanded(line, root);
                const qsizetype at = errLines.indexOf(wanted, from);
                QVERIFY2(at >= 0, qPrintable(wanted + QLatin1Char('\n') + run.report()));
                // Counted over the whole of standard error, not just from the current position, so
                // a repeat before or after the match fails too.
                QCOMPARE(errLines.count(wanted), 1);
                from = at + 1;
            }
            // The log where the rules put it: on standard output, or nowhere.
            QVERIFY2(!run.err.contains(QLatin1String("] ")), qPrintable(run.report()));
            if (silenced)
                QVERIFY2(run.out.isEmpty(), qPrintable(run.report()));
            // What the refused ones would have changed.
            QVERIFY(!QFileInfo::exists(root));
            // Guards the shared installation: a remove command that went ahead would take this
            // file away.
            QVERIFY(QFileInfo::exists(m_site.target() + QStringLiteral("/bin/hello")));
        }
    }

    // Below a folder nothing may be made in, even by root: the system's
    // reason and the folder.
    void belowAnImmutableFolder()
    {
        const QString folder = m_scratch.filePath(QStringLiteral("immutable"));
        QVERIFY(QDir().mkpath(folder));
        QProcess chattr;
        chattr.start(QStringLiteral("chattr"), { QStringLiteral("+i"), folder });
        // chattr may be missing, lack the privilege or meet a file system without the flag. Each
        // of these skips the test instead of failing it.
        if (!chattr.waitForFinished() || chattr.exitStatus() != QProcess::NormalExit || chattr.exitCode() != 0) {
            QSKIP(qPrintable(QStringLiteral("no immutable folder here: %1")
                                 .arg(QString::fromLocal8Bit(chattr.readAllStandardError()).trimmed())));
        }
        // Made only after the flag was set. It has to be a guard because a failed check returns
        // early, and a folder left immutable could not be deleted with the scratch directory.
        const auto mutableAgain = qScopeGuard([&folder] {
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), folder });
        });
        const Streams run = runCommand(m_site.installer(),
            { QStringLiteral("install"), QStringLiteral("sample.base"), QStringLiteral("--root"),
              folder + QStringLiteral("/sub"), QStringLiteral("--cache-path"), m_site.cache(),
              QStringLiteral("--accept-licenses"), QStringLiteral("--confirm-command") },
            m_site.environment());
        QCOMPARE(run.exitCode, 1);
        // The message names the folder that could not be made and its parent. The error text
        // depends on the effective user and comes from qt_error_string, so the wording of the
        // system's reason is not written out here.
        const QString reason = QStringLiteral("Cannot create directory \"%1/sub\" in \"%1\": %2.")
            .arg(folder, qt_error_string(::geteuid() == 0 ? EPERM : EACCES));
        QVERIFY2(run.err.split(QLatin1Char('\n')).contains(reason), qPrintable(reason + QLatin1Char('\n') + run.report()));
    }

    // A registry that cannot be read fails every command, with the reason
    // on standard error; list lists nothing.
    void unreadableRegistry_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("list") << QStringList { "list" };
        QTest::newRow("search") << QStringList { "search", "sample" };
        QTest::newRow("check-updates") << QStringList { "check-updates" };
        QTest::newRow("remove") << QStringList { "remove", "sample.base" };
    }

    // Damages the registry of the shared installation for the length of one row, then checks that
    // the command fails with the reason and leaves the installed files alone.
    void unreadableRegistry()
    {
        QFETCH(QStringList, arguments);
        const QString registry = m_site.target() + QStringLiteral("/components.xml");
        const QString kept = m_scratch.filePath(QStringLiteral("components.xml"));
        // QFile::copy does not overwrite, so it succeeds in the next row only because the guard
        // below has moved the kept file back.
        QVERIFY(QFile::copy(registry, kept));
        // The damaged file has to go first, since QFile::rename refuses a name that is taken. This
        // also runs when a check fails, so later rows find a readable registry.
        const auto restore = qScopeGuard([&registry, &kept] {
            QFile::remove(registry);
            QFile::rename(kept, registry);
        });
        QFile corrupt(registry);
        QVERIFY(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Two elements are opened and never closed, so an XML parser meets the end of the document
        // too early.
        corrupt.write("<Packages><Package>");
        // Closing flushes the text to disk before the child process reads it.
        corrupt.close();

        const Streams run = runCommand(m_site.maintenanceTool(),
            arguments + QStringList { QStringLiteral("--cache-path"), m_site.cache(), QStringLiteral("--confirm-command") },
            m_site.environment());
        QCOMPARE(run.exitCode, 1);
        const QString reason = QStringLiteral("Failure to read packages from %1.").arg(registry);
        QVERIFY2(run.err.split(QLatin1Char('\n')).contains(reason), qPrintable(run.report()));
        QVERIFY2(!run.out.contains(QLatin1String("<package ")), qPrintable(run.report()));
        // Only the list row asks for the parser's message as well; the others are held to the
        // general reason alone.
        if (arguments.constFirst() == QLatin1String("list"))
            QVERIFY2(run.err.contains(QStringLiteral("Parse error in %1 at ").arg(registry)), qPrintable(run.report()));
        QVERIFY(QFileInfo::exists(m_site.target() + QStringLiteral("/bin/hello")));
    }

    // With standard error in the same file as standard output (2>&1, a
    // terminal), a reason the log wrote there already is not said twice.
    void reasonOnceInOneFile_data()
    {
        QTest::addColumn<bool>("silenced");
        QTest::newRow("log on") << false;
        QTest::newRow("log off") << true;
    }

    void reasonOnceInOneFile()
    {
        QFETCH(bool, silenced);
        QStringList arguments { QStringLiteral("install"), QStringLiteral("sample.nosuch"), QStringLiteral("--root"),
                                m_scratch.filePath(QStringLiteral("once")), QStringLiteral("--confirm-command") };
        // The short form of the option that reasons() passes as --logging-rules.
        if (silenced)
            arguments << QStringLiteral("-g") << quiet;
        const Streams run = runCommand(m_site.installer(), arguments, m_site.environment(), true);
        QCOMPARE(run.exitCode, 3);
        // Counts the text anywhere in the output, so a log line that contains it counts as well.
        // With the log on, that line is the single one allowed; with it off, the plain reason must
        // be there instead.
        QCOMPARE(run.out.count(QLatin1String("Cannot select sample.nosuch. Component(s) not found.")), 1);
        // A "] " before the text marks it as coming from the log. The comparison works both ways:
        // the prefix must be there with the log on and absent with it off.
        QCOMPARE(run.out.contains(QLatin1String("] Cannot select")), !silenced);
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_FailureReasons)

#include "tst_failurereasons.moc"
