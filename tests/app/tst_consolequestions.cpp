
/*
 * Runs the installer and the maintenance tool as child processes, answers their questions and
 * checks what they print, their exit codes and, for installing and removing, what is on disk
 * afterwards. The _data slots give the answers, the options and the expected texts. A test starts
 * the program through startAsked, waits for it to finish and only then reads its output, which
 * goes to verifyInOrder. The rows pin down three outcomes: a question answered, a question
 * refused, and a question nobody can answer for lack of a terminal.
 */
#include "entrytestutils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace EntryTest;

// The questions a headless run asks on the console.
class tst_ConsoleQuestions : public Fixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before every data row and skips the row if it fails. The rows reuse the
    // same names under m_dir, cache and SampleSDK, and installQuestions checks that a refused run
    // leaves no bin/hello, so a tree left by an earlier row would spoil the result.
    void init() { QVERIFY(resetDirectory()); }
    void consoleQuestion_data();
    void consoleQuestion();
    void installQuestions_data();
    void installQuestions();
    void removalQuestion_data();
    void removalQuestion();
};

// Starts the program with input typed on a terminal, or piped in without one.
static void startAsked(QProcess *process, const QString &program, const QStringList &arguments,
                       const QByteArray &input, bool terminal)
{
    // Returns with the program still running in both cases; the caller has to wait for it to
    // finish before it reads output or the exit code.
    if (terminal) {
        startWithInput(process, program, arguments, input);
        return;
    }
    process->start(program, arguments);
    process->waitForStarted();
    process->write(input);
    // Closing the channel gives the program an end of input after the piped bytes, or at once when
    // input is empty. Left open, a program that reads its standard input would block until the
    // caller's wait times out.
    process->closeWriteChannel();
}

// Checks that the texts occur one after the other, with anything in between. QVERIFY2 returns from
// this helper only: a missing text fails the test, but the calling function still runs its later
// checks.
static void verifyInOrder(const QString &output, const QStringList &texts)
{
    qsizetype at = 0;
    for (const QString &text : texts) {
        const qsizetype found = output.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QLatin1String(" missing after ") + output.mid(at)));
        // The search goes on behind the match, so a text listed twice has to be printed twice. An
        // empty list passes.
        at = found + text.size();
    }
}

static const char NoTerminal[] = "User input is required but the output device is not associated with a terminal.";

// Builds the sentence that names the options replacing an answer. A space in options means more
// than one option and selects the plural: "--accept-licenses" gives "this question",
// "--accept-licenses and --confirm-command" gives "these questions".
static QString hint(const QString &options = QStringLiteral("--confirm-command"))
{
    return (options.contains(QLatin1Char(' ')) ? QStringLiteral("To answer these questions without input, use %1.")
                                               : QStringLiteral("To answer this question without input, use %1."))
        .arg(options);
}

void tst_ConsoleQuestions::consoleQuestion_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts"); // in this order
    // Whether "Uninstallation aborted." is printed. The exit code can't tell this, as 1 stands
    // both for a refusal and for a run without a terminal.
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<int>("exitCode");

    // An unknown answer doesn't refuse: the program reads on, takes YES and ends with 0. Together
    // with the next row this shows that case and the short form make no difference.
    QTest::newRow("unknown, then YES") << QByteArray("maybe\nYES\n") << true << QStringList()
                                       << QStringList{ "Unknown answer: \"maybe\"" } << false << 0;
    QTest::newRow("y") << QByteArray("y\n") << true << QStringList() << QStringList{ "Yes|No: " } << false << 0;
    // A refusal keeps the status the start-up left, a failure for this tool
    // without an installation.
    QTest::newRow("empty line, then No") << QByteArray("\nNo\n") << true << QStringList()
                                         << QStringList{ "Unknown answer: \"\"" } << true << 1;
    // Byte 4 is Ctrl+D. A terminal turns it into an end of input when it comes at the start of a
    // line; through a pipe it would be an ordinary byte, so this works only in rows with a
    // terminal.
    QTest::newRow("end of input refuses") << QByteArray("\x04") << true << QStringList()
        << QStringList{ "No answer can be read, end of input.", hint() } << true << 1;
    // Nobody can answer without a terminal.
    QTest::newRow("no terminal") << QByteArray() << false << QStringList()
        << QStringList{ hint(), NoTerminal } << false << 1;
    // The question says what it asks, whatever the logging rules.
    QTest::newRow("log off, n") << QByteArray("n\n") << true << QStringList{ "-g", "tavlo.*=false" }
        << QStringList{ "Complete uninstallation was chosen.", "Do you want to continue?", "Yes|No: ",
                        "Uninstallation aborted." }
        << true << 1;
    QTest::newRow("log off, no terminal") << QByteArray() << false << QStringList{ "-g", "tavlo.*=false" }
        << QStringList{ "Complete uninstallation was chosen.", "Do you want to continue?", NoTerminal, hint() }
        << false << 1;
    // With the option the run needs neither a terminal nor input, and it still says what it is
    // about to do.
    QTest::newRow("confirmed by option") << QByteArray() << false << QStringList{ "--confirm-command" }
                                         << QStringList{ "Complete uninstallation was chosen." } << false << 0;
}

// The question before removing the whole installation.
void tst_ConsoleQuestions::consoleQuestion()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, terminal);
    QFETCH(QStringList, options);
    QFETCH(QStringList, texts);
    QFETCH(bool, aborted);
    QFETCH(int, exitCode);
    const QString program = makeMaintenanceTool(QStringLiteral("sdk"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const QStringList arguments = QStringList{ QStringLiteral("purge"), QStringLiteral("--cache-path"),
                                               m_dir->filePath(QStringLiteral("cache")) } + options;
    QProcess process;
    startAsked(&process, program, arguments, input, terminal);
    QVERIFY(process.waitForFinished(30000));
    // Standard error is kept apart for the check on it alone, then appended to standard output.
    // The joined text is therefore not in the order of printing: whatever went to standard error
    // comes last.
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()) + error;
    verifyInOrder(output, texts);
    // The question has to appear in every row but the confirmed one, even where nobody can answer
    // it.
    QVERIFY2(output.contains(QLatin1String("Do you want to continue?")) == !options.contains("--confirm-command"),
             qPrintable(output));
    // Standard error names the option that answers without input.
    if (!terminal && !options.contains("--confirm-command"))
        verifyInOrder(error, { NoTerminal, hint() });
    QCOMPARE(output.contains(QLatin1String("Uninstallation aborted.")), aborted);
    QCOMPARE(process.exitCode(), exitCode);
}

void tst_ConsoleQuestions::installQuestions_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts"); // in this order
    // Checked against standard error alone, while texts is checked against standard output
    // followed by standard error. An empty list leaves standard error unchecked for order.
    QTest::addColumn<QStringList>("errors"); // on standard error, in this order
    QTest::addColumn<int>("exitCode");

    const QString show = QStringLiteral("You may use the sample as you like.");
    const QString accepted = QStringLiteral("License \"Sample Licence\" accepted by user.");
    const QString refused = QStringLiteral("License \"Sample Licence\" not accepted by user. Aborting.");
    const QString confirm = QStringLiteral("Yes|No: ");
    const QString licenceHint = hint(QStringLiteral("--accept-licenses"));
    const QString bothHint = hint(QStringLiteral("--accept-licenses and --confirm-command"));
    const QString confirmHint = hint();
    const QString licenceQuestion = QStringLiteral("You must accept the terms contained in the following license "
                                                   "agreement before continuing with the installation: "
                                                   "\"Sample Licence\"");
    const QStringList logOff{ QStringLiteral("-g"), QStringLiteral("tavlo.*=false") };
    // Show prints the licence and the question comes again, A accepts it, and y answers the
    // confirmation that follows. Each line of input answers one question.
    QTest::newRow("show, accept, y") << QByteArray("Show\nA\ny\n") << true << QStringList()
        << QStringList{ "Accept|Reject|Show: ", show, accepted, confirm, "Components installed successfully" }
        << QStringList() << 0;
    QTest::newRow("unknown, accept, YES") << QByteArray("maybe\naccept\nYES\n") << true << QStringList()
        << QStringList{ "Unknown answer: \"maybe\"", accepted, confirm, "Components installed successfully" }
        << QStringList() << 0;
    // 3: canceled
    QTest::newRow("reject") << QByteArray("r\n") << true << QStringList() << QStringList{ refused }
                            << QStringList() << 3;
    QTest::newRow("accept, then no") << QByteArray("a\nn\n") << true << QStringList()
        << QStringList{ accepted, confirm, "Installation aborted." } << QStringList() << 3;
    // The byte follows a line break, so it ends the input at the confirmation. The hint names only
    // the option for that question, since the licence is already accepted, and the run ends like a
    // refusal, with 3.
    QTest::newRow("accept, then end of input") << QByteArray("a\n\x04") << true << QStringList()
        << QStringList{ accepted, confirm, "No answer can be read, end of input.", confirmHint,
                        "Installation aborted." }
        << QStringList() << 3;
    // At a terminal the hint covers just the question being asked, here the licence, although the
    // confirmation would still follow. Without a terminal it names both options.
    QTest::newRow("end of input at the licence") << QByteArray("\x04") << true << QStringList()
        << QStringList{ "No answer can be read, end of input.", licenceHint, refused } << QStringList() << 3;
    // With the log off the questions still say what they ask and what they
    // concern: the licence, its text, what the run installs.
    QTest::newRow("log off: show, accept, y") << QByteArray("s\na\ny\n") << true << logOff
        << QStringList{ licenceQuestion, "Accept|Reject|Show: ", show, "Accept|Reject|Show: ",
                        "Selected components without dependencies:", "sample.base",
                        "Installation will use", "Do you want to continue?", confirm }
        << QStringList() << 0;
    QTest::newRow("log off: end of input") << QByteArray("\x04") << true << logOff
        << QStringList{ licenceQuestion, "Accept|Reject|Show: ", licenceHint } << QStringList() << 3;
    // Nobody can answer without a terminal, even with answers piped in;
    // standard error names every option the run needs, once.
    QTest::newRow("no terminal, answers piped in") << QByteArray("a\ny\n") << false << QStringList()
        << QStringList{ "Accept|Reject|Show", bothHint, NoTerminal } << QStringList{ NoTerminal, bothHint } << 1;
    QTest::newRow("no terminal, log off") << QByteArray() << false << logOff
        << QStringList{ licenceQuestion } << QStringList{ NoTerminal, bothHint } << 1;
    QTest::newRow("no terminal, licences accepted") << QByteArray() << false
        << QStringList{ "--accept-licenses" }
        << QStringList{ accepted, confirmHint, NoTerminal } << QStringList{ NoTerminal, confirmHint } << 1;
    // The confirmation is settled by its option, so the hint names only the one for the licence.
    // The row with --accept-licenses is the reverse case.
    QTest::newRow("no terminal, confirmed, log off") << QByteArray() << false
        << QStringList{ "--confirm-command", "-g", "tavlo.*=false" }
        << QStringList{ licenceQuestion } << QStringList{ NoTerminal, licenceHint } << 1;
}

// The licence and the confirmation before the sample installs.
void tst_ConsoleQuestions::installQuestions()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, terminal);
    QFETCH(QStringList, options);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, errors);
    QFETCH(int, exitCode);
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QStringList arguments = QStringList{ QStringLiteral("install"), QStringLiteral("sample.base"),
        QStringLiteral("--root"), root, QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) }
        + options;
    QProcess process;
    startAsked(&process, InstallerUnderTest::sampleInstaller(), arguments, input, terminal);
    QVERIFY(process.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(process.readAllStandardError());
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()) + error;
    verifyInOrder(output, texts);
    verifyInOrder(error, errors);
    // Each option is named once.
    QVERIFY2(error.count(QLatin1String("To answer")) <= 1, qPrintable(error));
    QCOMPARE(process.exitCode(), exitCode);
    // The sample's file exists exactly when the run succeeded, so a refusal or a missing terminal
    // must not leave it behind.
    QCOMPARE(QFileInfo::exists(root + QLatin1String("/bin/hello")), exitCode == 0);
    // The licence text may appear only in rows that list it, those that answer with Show. This
    // catches a run that prints it unasked.
    QCOMPARE(output.contains(QLatin1String("You may use the sample as you like.")),
             texts.contains(QLatin1String("You may use the sample as you like.")));
}

void tst_ConsoleQuestions::removalQuestion_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("log on") << QStringList();
    QTest::newRow("log off") << QStringList{ QStringLiteral("-g"), QStringLiteral("tavlo.*=false") };
}

// Removing a package asks with the list of what goes: the package and the
// one that depends on it.
void tst_ConsoleQuestions::removalQuestion()
{
    QFETCH(QStringList, options);
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QString cache = m_dir->filePath(QStringLiteral("cache"));
    // Both options are given so that this preparing run asks nothing. Only the removal below is
    // under test.
    const Outcome installed = runProgram(InstallerUnderTest::sampleInstaller(),
        { QStringLiteral("install"), QStringLiteral("sample.tools"), QStringLiteral("--root"), root,
          QStringLiteral("--cache-path"), cache, QStringLiteral("--accept-licenses"),
          QStringLiteral("--confirm-command") }, 60000);
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.all().right(3000)));

    QProcess process;
    // Asks to remove sample.base alone. The list must still name sample.tools, and before
    // sample.base, because it depends on it.
    startAsked(&process, root + QLatin1String("/maintenancetool"),
               QStringList{ QStringLiteral("remove"), QStringLiteral("sample.base"), QStringLiteral("--cache-path"),
                            cache } + options,
               "n\n", true);
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAll());
    verifyInOrder(output, { "Components about to be removed:", "sample.tools", "sample.base",
                            "Do you want to continue?", "Yes|No: ", "Installation aborted." });
    // Refusing a removal gives the same 3 and the same "Installation aborted." as refusing an
    // installation, and the installed file stays.
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(QFileInfo::exists(root + QLatin1String("/bin/hello")));
}

QTEST_GUILESS_MAIN(tst_ConsoleQuestions)
#include "tst_consolequestions.moc"
