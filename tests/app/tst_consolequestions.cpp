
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

void tst_ConsoleQuestions::consoleQuestion_data()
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
void tst_ConsoleQuestions::consoleQuestion()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, text);
    QFETCH(bool, aborted);
    const QString program = makeMaintenanceTool(QStringLiteral("sdk"));
    QVERIFY2(m_error.isEmpty(), qPrintable(m_error));
    const QStringList arguments = QStringList{ QStringLiteral("purge"), QStringLiteral("--cache-path"),
                                               m_dir->filePath(QStringLiteral("cache")) } + options;
    QProcess process;
    startWithInput(&process, program, arguments, input);
    QVERIFY(process.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    QVERIFY2(output.contains(text), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("Do you want to continue?")) == !options.contains("--confirm-command"),
             qPrintable(output));
    QCOMPARE(output.contains(QLatin1String("Uninstallation aborted.")), aborted);
}

void tst_ConsoleQuestions::installQuestions_data()
{
    QTest::addColumn<QByteArray>("input"); // typed on a terminal; null: no terminal, input ended
    QTest::addColumn<QStringList>("texts"); // in this order
    QTest::addColumn<bool>("installed");

    const QString show = QStringLiteral("You may use the sample as you like.");
    const QString accepted = QStringLiteral("License \"Sample Licence\" accepted by user.");
    const QString refused = QStringLiteral("License \"Sample Licence\" not accepted by user. Aborting.");
    const QString confirm = QStringLiteral("Yes|No: ");
    QTest::newRow("show, accept, y") << QByteArray("Show\nA\ny\n")
        << QStringList{ "Accept|Reject|Show: ", show, accepted, confirm, "Components installed successfully" }
        << true;
    QTest::newRow("unknown, accept, YES") << QByteArray("maybe\naccept\nYES\n")
        << QStringList{ "Unknown answer: \"maybe\"", accepted, confirm, "Components installed successfully" }
        << true;
    QTest::newRow("reject") << QByteArray("r\n") << QStringList{ refused } << false;
    QTest::newRow("accept, then no") << QByteArray("a\nn\n")
        << QStringList{ accepted, confirm, "Installation aborted." } << false;
    QTest::newRow("accept, then end of input") << QByteArray("a\n\x04")
        << QStringList{ accepted, confirm, "No answer can be read, end of input.", "Installation aborted." }
        << false;
    QTest::newRow("end of input at the licence") << QByteArray()
        << QStringList{ "No answer can be read, end of input.", refused } << false;
}

// The licence and the confirmation before the sample installs.
void tst_ConsoleQuestions::installQuestions()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, texts);
    QFETCH(bool, installed);
    const QString root = m_dir->filePath(QStringLiteral("SampleSDK"));
    const QStringList arguments{ QStringLiteral("install"), QStringLiteral("sample.base"), QStringLiteral("--root"),
                                 root, QStringLiteral("--cache-path"), m_dir->filePath(QStringLiteral("cache")) };
    const QString program = QStringLiteral(TAVLO_SAMPLE_DIR "/sample-installer");
    QProcess process;
    startWithInput(&process, program, arguments, input);
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    qsizetype at = 0;
    for (const QString &text : texts) {
        const qsizetype found = output.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QLatin1String(" missing after ") + output.mid(at)));
        at = found + text.size();
    }
    QCOMPARE(process.exitCode(), installed ? 0 : 3); // 3: canceled
    QCOMPARE(QFileInfo::exists(root + QLatin1String("/bin/hello")), installed);
    QCOMPARE(output.contains(QLatin1String("You may use the sample as you like.")),
             texts.contains(QLatin1String("You may use the sample as you like.")));
}

QTEST_GUILESS_MAIN(tst_ConsoleQuestions)
#include "tst_consolequestions.moc"
