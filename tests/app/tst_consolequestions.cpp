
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
    void init() { QVERIFY(resetDirectory()); }
    void consoleQuestion_data();
    void consoleQuestion();
    void installQuestions_data();
    void installQuestions();
};

// Starts the program with input typed on a terminal, or piped in without one.
static void startAsked(QProcess *process, const QString &program, const QStringList &arguments,
                       const QByteArray &input, bool terminal)
{
    if (terminal) {
        startWithInput(process, program, arguments, input);
        return;
    }
    process->start(program, arguments);
    process->waitForStarted();
    process->write(input);
    process->closeWriteChannel();
}

static void verifyInOrder(const QString &output, const QStringList &texts)
{
    qsizetype at = 0;
    for (const QString &text : texts) {
        const qsizetype found = output.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QLatin1String(" missing after ") + output.mid(at)));
        at = found + text.size();
    }
}

static const char NoTerminal[] = "User input is required but the output device is not associated with a terminal.";

void tst_ConsoleQuestions::consoleQuestion_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts"); // in this order
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<int>("exitCode");

    const QString hint = QStringLiteral("To answer this question without input, use --confirm-command.");
    QTest::newRow("unknown, then YES") << QByteArray("maybe\nYES\n") << true << QStringList()
                                       << QStringList{ "Unknown answer: \"maybe\"" } << false << 0;
    QTest::newRow("y") << QByteArray("y\n") << true << QStringList() << QStringList{ "Yes|No: " } << false << 0;
    // A refusal keeps the status the start-up left, a failure for this tool
    // without an installation.
    QTest::newRow("empty line, then No") << QByteArray("\nNo\n") << true << QStringList()
                                         << QStringList{ "Unknown answer: \"\"" } << true << 1;
    QTest::newRow("end of input refuses") << QByteArray("\x04") << true << QStringList()
        << QStringList{ "No answer can be read, end of input.", hint } << true << 1;
    // Nobody can answer without a terminal.
    QTest::newRow("no terminal") << QByteArray() << false << QStringList()
        << QStringList{ hint, NoTerminal } << false << 1;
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
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    verifyInOrder(output, texts);
    QVERIFY2(output.contains(QLatin1String("Do you want to continue?")) == !options.contains("--confirm-command"),
             qPrintable(output));
    QCOMPARE(output.contains(QLatin1String("Uninstallation aborted.")), aborted);
    QCOMPARE(process.exitCode(), exitCode);
}

void tst_ConsoleQuestions::installQuestions_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("texts"); // in this order
    QTest::addColumn<int>("exitCode");

    const QString show = QStringLiteral("You may use the sample as you like.");
    const QString accepted = QStringLiteral("License \"Sample Licence\" accepted by user.");
    const QString refused = QStringLiteral("License \"Sample Licence\" not accepted by user. Aborting.");
    const QString confirm = QStringLiteral("Yes|No: ");
    const QString licenceHint = QStringLiteral("To answer this question without input, use --accept-licenses.");
    const QString confirmHint = QStringLiteral("To answer this question without input, use --confirm-command.");
    QTest::newRow("show, accept, y") << QByteArray("Show\nA\ny\n") << true << QStringList()
        << QStringList{ "Accept|Reject|Show: ", show, accepted, confirm, "Components installed successfully" }
        << 0;
    QTest::newRow("unknown, accept, YES") << QByteArray("maybe\naccept\nYES\n") << true << QStringList()
        << QStringList{ "Unknown answer: \"maybe\"", accepted, confirm, "Components installed successfully" }
        << 0;
    // 3: canceled
    QTest::newRow("reject") << QByteArray("r\n") << true << QStringList() << QStringList{ refused } << 3;
    QTest::newRow("accept, then no") << QByteArray("a\nn\n") << true << QStringList()
        << QStringList{ accepted, confirm, "Installation aborted." } << 3;
    QTest::newRow("accept, then end of input") << QByteArray("a\n\x04") << true << QStringList()
        << QStringList{ accepted, confirm, "No answer can be read, end of input.", confirmHint,
                        "Installation aborted." }
        << 3;
    QTest::newRow("end of input at the licence") << QByteArray("\x04") << true << QStringList()
        << QStringList{ "No answer can be read, end of input.", licenceHint, refused } << 3;
    // Nobody can answer without a terminal, even with answers piped in.
    QTest::newRow("no terminal, answers piped in") << QByteArray("a\ny\n") << false << QStringList()
        << QStringList{ "Accept|Reject|Show", licenceHint, NoTerminal } << 1;
    QTest::newRow("no terminal, licences accepted") << QByteArray() << false
        << QStringList{ "--accept-licenses" }
        << QStringList{ accepted, confirmHint, NoTerminal } << 1;
}

// The licence and the confirmation before the sample installs.
void tst_ConsoleQuestions::installQuestions()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, terminal);
    QFETCH(QStringList, options);
    QFETCH(QStringList, texts);
    QFETCH(int, exitCode);
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QStringList arguments = QStringList{ QStringLiteral("install"), QStringLiteral("sample.base"),
        QStringLiteral("--root"), root, QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) }
        + options;
    const QString program = QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer");
    QProcess process;
    startAsked(&process, program, arguments, input, terminal);
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    verifyInOrder(output, texts);
    QCOMPARE(process.exitCode(), exitCode);
    QCOMPARE(QFileInfo::exists(root + QLatin1String("/bin/hello")), exitCode == 0);
    QCOMPARE(output.contains(QLatin1String("You may use the sample as you like.")),
             texts.contains(QLatin1String("You may use the sample as you like.")));
}

QTEST_GUILESS_MAIN(tst_ConsoleQuestions)
#include "tst_consolequestions.moc"
