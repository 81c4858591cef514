// The core's services for scripts that run programs and single operations,
// called as scripts call them, on real child programs.
#include "packagemanagercore.h"

#include "binarycontent.h"
#include "protocol.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Tavlo;

namespace {

// The path is fixed at build time. The rows below show that the helper takes its arguments as a
// sequence of commands, such as print o and then exit 7.
const QString Helper = QStringLiteral(TAVLO_PROCESS_HELPER);

std::unique_ptr<PackageManagerCore> makeCore(const QString &targetDir)
{
    // The core gets an empty operation list, and its target directory comes in as a start value.
    return std::make_unique<PackageManagerCore>(
        BinaryMarker::Installer, QList<OperationBlob>(), QString(), QString(), QString(),
        Protocol::Mode::Production,
        QHash<QString, QString> { { QStringLiteral("TargetDir"), targetDir } }, false);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure. The file is closed on return, so the data is in place before
// the caller goes on.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// All tests share one core, and values set on it stay: Word, Report, Given and a changed TargetDir
// are still there for whichever test runs next.
class tst_ScriptServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tavlo.installer.installlog.debug=true"));
        QVERIFY(m_home.isValid());
        // Set before the core is made. Child processes started later inherit it, so they see the
        // temporary directory as their home.
        qputenv("HOME", m_home.path().toLocal8Bit());
        // A failure here ends the whole run at once, where otherwise many rows would fail with
        // results that are hard to explain.
        QVERIFY(QFileInfo(Helper).isExecutable());
        m_core = makeCore(m_home.filePath(QStringLiteral("target")));
        // Makes @Helper@ usable in program names and arguments.
        m_core->setValue(QStringLiteral("Helper"), Helper);
    }
    // Releases the core while the temporary home still exists.
    void cleanupTestCase() { m_core.reset(); }

    void executeShell()
    {
        // The result is a list of two: the standard output with its line end kept, then the exit
        // code.
        QCOMPARE(m_core->execute(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("echo hi") }),
                 (QVariantList { QStringLiteral("hi\n"), 0 }));
    }

    void executeResults_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("exit code unchanged") << QStringList { "print", "o", "exit", "7" } << "o" << 7;
        // An exit status keeps eight bits, so -1 arrives as 255.
        QTest::newRow("negative exit code") << QStringList { "exit", "-1" } << "" << 255;
        QTest::newRow("standard error not returned")
            << QStringList { "stderr", "e", "print", "o" } << "o" << 0;
        // Without input the program reads no pipe that stays open.
        QTest::newRow("no input, read only") << QStringList { "cat", "print", "end" } << "end" << 0;
        // The helper prints its own path, which shows that the variable was replaced before the
        // program started.
        QTest::newRow("variables in arguments")
            << QStringList { "print", "@Helper@" } << Helper << 0;
    }
    void executeResults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(int, exitCode);
        QCOMPARE(m_core->execute(QStringLiteral("@Helper@"), arguments),
                 (QVariantList { output, exitCode }));
    }

    // The input text is encoded with one codec and the program's output decoded with the other.
    // Rows where the two differ show which codec is applied on which side.
    void executeCodecs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("inputCodec");
        QTest::addColumn<QString>("outputCodec");
        QTest::addColumn<QByteArray>("bytes");  // what the program received
        QTest::addColumn<QVariantList>("result");
        const QString cafe = QStringLiteral("caf\u00e9");
        QTest::newRow("latin1 both") << cafe << "latin1" << "latin1" << QByteArray("caf\xe9")
                                     << QVariantList { cafe, 0 };
        // The last letter becomes two bytes in UTF-8, and Latin-1 reads each byte as a character
        // of its own. The result is therefore five characters long, not four.
        QTest::newRow("utf-8 in, latin1 out") << cafe << "UTF-8" << "latin1" << QByteArray("caf\xc3\xa9")
                                              << QVariantList { QStringLiteral("caf\u00c3\u00a9"), 0 };
        // A lone e9 at the end is not valid UTF-8, so the decoder puts the replacement character
        // U+FFFD there.
        QTest::newRow("latin1 in, utf-8 out") << cafe << "latin1" << "UTF-8" << QByteArray("caf\xe9")
                                              << QVariantList { QStringLiteral("caf\ufffd"), 0 };
        const QString japanese = QStringLiteral("\u65e5\u672c");
        // Two characters become four bytes, so a codec that works byte by byte could not bring
        // them back.
        QTest::newRow("Shift_JIS") << japanese << "Shift_JIS" << "Shift_JIS" << QByteArray("\x93\xfa\x96\x7b")
                                   << QVariantList { japanese, 0 };
        QTest::newRow("CP850") << cafe << "CP850" << "CP850" << QByteArray("caf\x82")
                               << QVariantList { cafe, 0 };
        // Refused before any input reaches a program: no bytes are received, and the result is
        // empty, without even an exit code.
        QTest::newRow("unknown input codec") << cafe << "no-such-codec" << "latin1" << QByteArray()
                                             << QVariantList();
        // The program ran and wrote its copy; only the result is refused.
        QTest::newRow("unknown output codec") << cafe << "latin1" << "no-such-codec" << QByteArray("caf\xe9")
                                              << QVariantList();
        // Variables are replaced before the text is encoded, so the program receives the value and
        // not the name.
        QTest::newRow("variables in input") << QStringLiteral("@Word@") << "latin1" << "latin1"
                                            << QByteArray("word") << QVariantList { "word", 0 };
    }
    void executeCodecs()
    {
        QFETCH(QString, input);
        QFETCH(QString, inputCodec);
        QFETCH(QString, outputCodec);
        QFETCH(QByteArray, bytes);
        QFETCH(QVariantList, result);

        // A new directory for each row, so a copy left by one row cannot pass for the bytes of the
        // next.
        QTemporaryDir dir;
        // This path follows the -c text in the argument list, so the shell sees it as $0 and it
        // needs no quoting inside the script. There tee writes its input both to this file and to
        // standard output.
        const QString copy = dir.filePath(QStringLiteral("received"));
        m_core->setValue(QStringLiteral("Word"), QStringLiteral("word"));
        // The shell keeps what the program read, so the encoding is seen as bytes.
        const QVariantList actual = m_core->execute(
            QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("tee \"$0\""), copy },
            input, inputCodec, outputCodec);
        QCOMPARE(actual, result);
        QCOMPARE(readAll(copy), bytes);
    }

    // A program that cannot start gives an empty list, which differs from one that ran and failed:
    // that one still has an exit code.
    void executeMissingProgram()
    {
        QCOMPARE(m_core->execute(m_home.filePath(QStringLiteral("no-such-program"))), QVariantList());
    }

    void executeDetached_data()
    {
        QTest::addColumn<bool>("withDirectory");
        QTest::newRow("given directory") << true;
        QTest::newRow("current directory") << false;
    }
    void executeDetached()
    {
        QFETCH(bool, withDirectory);
        QTemporaryDir current;
        QTemporaryDir given;
        const QString report = m_home.filePath(QStringLiteral("detached.out"));
        // Both rows use the same path in the shared home. A report left by the first would end the
        // second row's wait at once, with the wrong directory in it.
        QFile::remove(report);
        m_core->setValue(QStringLiteral("Report"), report);
        m_core->setValue(QStringLiteral("Given"), given.path());

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
            QStringLiteral("^run application as detached process: \"/bin/sh\"")));
        // The current directory belongs to the whole process. It is restored before started is
        // checked, because a failing QVERIFY returns from the function and would leave the change
        // in place.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        const bool started = m_core->executeDetached(
            QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("pwd > \"$0.tmp\" && mv \"$0.tmp\" \"$0\""),
              QStringLiteral("@Report@") },
            withDirectory ? QStringLiteral("@Given@") : QString());
        QDir::setCurrent(previous);
        QVERIFY(started);
        // The program is detached, so the test can only poll for its file. The script writes to a
        // .tmp name and then renames it, so once the report exists it is complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
        // Temporary paths can lead through links, so the expected side is resolved to its
        // canonical form. Trimming removes the line end that pwd prints.
        QCOMPARE(QString::fromLocal8Bit(readAll(report)).trimmed(),
                 QDir(withDirectory ? given.path() : current.path()).canonicalPath());

        QVERIFY(!m_core->executeDetached(m_home.filePath(QStringLiteral("no-such-program"))));
    }

    void performOperationRunsOnce()
    {
        QTemporaryDir dir;
        m_core->setValue(QStringLiteral("TargetDir"), dir.path());
        // Both levels are made by one operation, although x does not exist yet.
        QVERIFY(m_core->performOperation(QStringLiteral("Mkdir"), { QStringLiteral("@TargetDir@/x/y") }));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("x/y"))).isDir());

        // An unknown name creates nothing; names are exact.
        QVERIFY(!m_core->performOperation(QStringLiteral("mkdir"), { QStringLiteral("@TargetDir@/z") }));
        QVERIFY(!m_core->performOperation(QStringLiteral("NoSuchOperation"), { QStringLiteral("@TargetDir@/z") }));
        // One check covers both failed calls, since they were given the same path.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("z"))));
    }

    void performOperationUndoesFailure()
    {
        // Copy's backup moves the existing file away; only its undo brings it back.
        QTemporaryDir dir;
        const QString destination = dir.filePath(QStringLiteral("kept.txt"));
        QVERIFY(writeFile(destination, "old"));
        // The source file was never created, so the copy itself must fail after the backup has
        // been made.
        QVERIFY(!m_core->performOperation(QStringLiteral("Copy"),
            { dir.filePath(QStringLiteral("missing.txt")), destination }));
        QCOMPARE(readAll(destination), QByteArray("old"));
        // The listing also shows that the backup left no second file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("kept.txt") });
    }

    void readFileDecodesWithCodec_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("text");
        QTest::newRow("latin1 file") << QByteArray("caf\xe9") << "ISO-8859-1" << QStringLiteral("caf\u00e9");
        // The line end in the file is kept in the text.
        QTest::newRow("utf-8 file") << QByteArray("caf\xc3\xa9\n") << "UTF-8" << QStringLiteral("caf\u00e9\n");
        QTest::newRow("Shift_JIS file") << QByteArray("\x93\xfa\x96\x7b") << "Shift_JIS"
                                        << QStringLiteral("\u65e5\u672c");
        // The content is plain ASCII, so the empty result is due to the codec name and not to the
        // bytes.
        QTest::newRow("unknown codec") << QByteArray("abc") << "no-such-codec" << QString();
    }
    void readFileDecodesWithCodec()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, codec);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(m_core->readFile(path, codec), text);
    }

private:
    // Declared before the core, so it is destroyed after it and the directory outlasts the core.
    QTemporaryDir m_home;
    std::unique_ptr<PackageManagerCore> m_core;
};

QTEST_MAIN(tst_ScriptServices)
#include "tst_scriptservices.moc"
