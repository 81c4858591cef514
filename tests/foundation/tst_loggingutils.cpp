/*
 * Checks what reaches the console and what reaches the log file, and when. Since part of the
 * output happens while a process exits, the program starts child processes with special arguments:
 * main() then runs logHelper() or fatalHelper() instead of the tests, and the parent inspects the
 * output and the log file. Verbosity and the buffering of the writer are tested directly in the
 * parent process. The LoggingHandler is one object per process, so a case that changes its level
 * has to bring it back to Silent.
 */
#include "globals.h"
#include "loggingutils.h"
#include "verbosewriter.h"

#include "childprocess.h"
#include "testfiles.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdlib>
#include <cstring>

using namespace Tavlo;

using TestFiles::readFile;

namespace {

// Each block in a log file starts with this text. Counting it tells how many blocks were written.
const QByteArray header = QByteArray(37, '*') + " Invoked: ";

// qInstallMessageHandler() takes a plain function pointer, so this passes the message on to the
// member function.
void forwardMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LoggingHandler::instance().messageHandler(type, context, message);
}

void logLate()
{
    qCWarning(lcInstallerInstallLog) << "late-line";
}

// Logs one message of each kind; the writer flushes into the log file at exit.
int logHelper(const QString &logFile, int verboseCount)
{
    // This call builds the handler before logLate() is registered. Exit work runs in reverse
    // order, so the handler is still alive when logLate() runs, while static objects first built
    // after the registration are already destroyed. Swapping the two lines would break that.
    LoggingHandler::instance();
    std::atexit(logLate); // runs after the writer is gone, before the handler is
    qInstallMessageHandler(forwardMessage);
    for (int i = 0; i < verboseCount; ++i)
        LoggingHandler::instance().setVerbose(true);

    qCDebug(lcInstallerInstallLog) << "debug-line";
    qCWarning(lcInstallerInstallLog) << "warning-line";
    // The quotes are part of the message, since noquote() adds none. The handler is expected to
    // strip them and the trailing blank.
    qCCritical(lcServer).noquote() << "\"quoted\" ";
    qCInfo(lcDeveloperBuild).noquote() << "info-line";
    qCInfo(lcProgressIndicator).noquote() << "progress 50%";
    qCWarning(lcInstallerInstallLog) << "This plugin does not support propagateSizeHints()";
    // The name is set after all messages, so they must have been buffered until now to appear in
    // the file at all.
    VerboseWriter::instance()->setFileName(logFile);
    return 0;
}

// qFatal() ends the process once the handler has returned. Exit code 0 would mean that it did not,
// which the parent treats as a failure.
int fatalHelper()
{
    qInstallMessageHandler(forwardMessage);
    qFatal("boom");
    return 0;
}

// Refuses every write and counts the attempts, to show that the writer keeps its lines after a
// failed flush.
class FailingOutput : public VerboseWriterOutput
{
public:
    bool write(const QString &, QIODevice::OpenMode, const QByteArray &) override
    {
        ++calls;
        return false;
    }
    int calls = 0;
};

} // namespace

class tst_LoggingUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Debug output on the console depends on the verbosity alone. Whether the output is a terminal
    // matters for the progress line.
    void console_data()
    {
        QTest::addColumn<bool>("onTerminal");
        QTest::addColumn<int>("verboseCount");
        QTest::addColumn<bool>("debugOnConsole");
        QTest::newRow("redirected, silent") << false << 0 << false;
        QTest::newRow("redirected, verbose") << false << 1 << true;
        QTest::newRow("terminal, silent") << true << 0 << false;
        QTest::newRow("terminal, detailed") << true << 2 << true;
    }
    void console()
    {
        QFETCH(bool, onTerminal);
        QFETCH(int, verboseCount);
        QFETCH(bool, debugOnConsole);

        QTemporaryDir dir;
        const QString logFile = dir.filePath(QStringLiteral("InstallationLog.txt"));
        const QStringList args = { QStringLiteral("--log-helper"), logFile, QString::number(verboseCount) };
        QByteArray console;
        // A terminal buffers little, so its output is read before waiting; a child blocked on a
        // full terminal would never finish. For the redirected case QProcess collects the output
        // while it waits.
        if (onTerminal) {
            TestChild::PtyChild child(args);
            QVERIFY(child.isValid());
            console = child.readAll();
            QVERIFY(child.process().waitForFinished());
        } else {
            QScopedPointer<QProcess> child(TestChild::start(args));
            QVERIFY(child->waitForFinished());
            console = child->readAllStandardOutput();
        }

        QCOMPARE(console.contains("debug-line"), debugOnConsole);
        QVERIFY(console.contains("] Warning: warning-line"));
        QVERIFY(console.contains("] Critical: quoted"));
        QVERIFY(!console.contains("\"quoted"));
        QVERIFY(console.contains("] info-line"));
        // Logged during exit: the console still gets it, but the log file was written before and
        // must not contain it.
        QVERIFY(console.contains("late-line"));
        QVERIFY(!console.contains("propagateSizeHints"));
        // The progress line overwrites itself on a terminal and is left out otherwise.
        QCOMPARE(console.contains("progress 50%\r"), onTerminal);
        QCOMPARE(console.count("progress 50%"), onTerminal ? 1 : 0);
        // A terminal turns "\n" into "\r\n", so this shows that no line break follows the progress
        // text.
        QVERIFY(!console.contains("progress 50%\r\n"));

        const QByteArray log = readFile(logFile);
        QVERIFY(log.startsWith(header));
        QCOMPARE(log.count(header), 1);
        const QList<QByteArray> lines = log.split('\n');
        QCOMPARE(lines.first().size() > header.size(), true);
        // Expected in all rows, also the silent ones: the file gets debug messages whatever the
        // verbosity is.
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d+\\] debug-line$"))
                    .match(QString::fromLocal8Bit(lines.value(1))).hasMatch());
        // The part in brackets holds file, line and function. Qt leaves these out in release
        // builds unless told otherwise, so it is optional.
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d+\\] Warning: warning-line( \\(.+:\\d+, .*\\))?$"))
                    .match(QString::fromLocal8Bit(lines.value(2))).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d+\\] Critical: quoted( \\(.+\\))?$"))
                    .match(QString::fromLocal8Bit(lines.value(3))).hasMatch());
        QVERIFY(log.contains("] info-line"));
        QVERIFY(!log.contains("progress"));
        QVERIFY(!log.contains("propagateSizeHints"));
        QVERIFY(!log.contains("late-line"));
    }

    // Both children write to the same file, so the second must append a block with its own header
    // and not replace the first.
    void twoRunsAppendTwoBlocks()
    {
        QTemporaryDir dir;
        const QString logFile = dir.filePath(QStringLiteral("log.txt"));
        for (int run = 0; run < 2; ++run) {
            QScopedPointer<QProcess> child(TestChild::start({ QStringLiteral("--log-helper"), logFile,
                                                             QStringLiteral("0") }));
            QVERIFY(child->waitForFinished());
            QCOMPARE(child->exitCode(), 0);
        }
        const QByteArray log = readFile(logFile);
        QCOMPARE(log.count(header), 2);
        QCOMPARE(log.count("warning-line"), 2);
        // The hexadecimal digits stand for owner, user, group and others: 6 is read and write, 4
        // is read only.
        QCOMPARE(QFile(logFile).permissions(), QFileDevice::Permissions(0x6644));
    }

    void fatalReachesConsoleAndEnds()
    {
        QScopedPointer<QProcess> child(TestChild::start({ QStringLiteral("--fatal-helper") }));
        QVERIFY(child->waitForFinished());
        // How an abort shows depends on the platform, so either a crash or a nonzero exit code
        // will do.
        QVERIFY(child->exitStatus() == QProcess::CrashExit || child->exitCode() != 0);
        QVERIFY(child->readAllStandardOutput().contains("] Fatal: boom"));
    }

    // Calls beyond Silent or Detailed have no effect. Were they counted, three calls down after
    // three up would not be enough to tell the level apart from a plain counter, hence the extra
    // call at the lower end first.
    void verbosityStopsAtBothEnds()
    {
        LoggingHandler &handler = LoggingHandler::instance();
        QCOMPARE(handler.verboseLevel(), LoggingHandler::Silent);
        handler.setVerbose(false);
        QCOMPARE(handler.verboseLevel(), LoggingHandler::Silent);
        QVERIFY(!handler.isVerbose());
        for (int i = 0; i < 3; ++i)
            handler.setVerbose(true);
        QCOMPARE(handler.verboseLevel(), LoggingHandler::Detailed);
        QVERIFY(handler.isVerbose());
        for (int i = 0; i < 3; ++i)
            handler.setVerbose(false);
        QCOMPARE(handler.verboseLevel(), LoggingHandler::Silent);
    }

    // Follows one buffer through flushes that cannot write, one that fails and one that succeeds.
    // The return value is false only where the output reported a failure; having no name or no
    // directory counts as success but still keeps the lines.
    void flushKeepsBufferUntilWritten()
    {
        QTemporaryDir dir;
        const QString logFile = dir.filePath(QStringLiteral("log.txt"));
        VerboseWriter writer;
        PlainVerboseWriterOutput plain;

        writer.appendLine(QStringLiteral("first"));
        QVERIFY(writer.flush(&plain)); // no name yet: nothing written, all kept

        writer.setFileName(dir.filePath(QStringLiteral("missing/log.txt")));
        QVERIFY(writer.flush(&plain)); // a missing directory is not an error
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/log.txt"))));

        writer.setFileName(logFile);
        FailingOutput failing;
        QVERIFY(!writer.flush(&failing));
        QCOMPARE(failing.calls, 1);

        // This flush writes "first" and "second" together, as the failed one lost nothing. After
        // one successful write the writer is done: flushing "third" returns true but leaves the
        // file as it is.
        writer.appendLine(QStringLiteral("second"));
        QVERIFY(writer.flush(&plain));
        writer.appendLine(QStringLiteral("third"));
        QVERIFY(writer.flush(&plain));

        const QByteArray log = readFile(logFile);
        QCOMPARE(log.count(header), 1);
        QVERIFY(log.endsWith("\nfirst\nsecond\n"));
        QVERIFY(!log.contains("third"));
    }

    void plainOutputReportsOpenFailure()
    {
        QTemporaryDir dir;
        PlainVerboseWriterOutput plain;
        // A directory cannot be opened as a file.
        QVERIFY(!plain.write(dir.path(), QIODevice::ReadWrite | QIODevice::Append, "x"));
        // Two writes to one path have to add up, so the output must not truncate the file when it
        // opens it again.
        const QString file = dir.filePath(QStringLiteral("out.txt"));
        QVERIFY(plain.write(file, QIODevice::ReadWrite | QIODevice::Append, "abc"));
        QVERIFY(plain.write(file, QIODevice::ReadWrite | QIODevice::Append, "def"));
        QCOMPARE(readFile(file), QByteArray("abcdef"));
    }
};

// The helper modes are handled before QtTest sees the arguments, as it would reject them as
// unknown options. The argument count has to match too, so ordinary test options fall through to
// the test run.
int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--log-helper") == 0)
        return logHelper(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 2 && std::strcmp(argv[1], "--fatal-helper") == 0)
        return fatalHelper();

    QCoreApplication app(argc, argv);
    tst_LoggingUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loggingutils.moc"
