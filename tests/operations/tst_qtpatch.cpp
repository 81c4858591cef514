/*
 * Tests the QtPatch functions that rewrite paths in binary and text files and that read the values
 * a qmake reports. Tests that touch files work in a fresh directory under one shared temporary
 * directory: they write the input, call the function, then compare the bytes left on disk and the
 * warnings printed. The qmake tests run a generated shell script that logs its runs, so the number
 * of attempts can be checked too. main() runs the tests or, when an environment variable is set,
 * acts as a helper process that patches one text file, so that a write failure can be provoked
 * outside the test process.
 */
#include "qtpatch.h"
#include "storedoperation.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdio>

using namespace StoredOperation;

namespace {

using Values = QHash<QString, QByteArray>;

// Builds NUL padding explicitly, because a QByteArray made from a plain C string stops at the
// first NUL.
QByteArray nul(int count)
{
    return QByteArray(count, '\0');
}

// A stand-in for a build's qmake: counts its runs in a file beside it, prints
// the given output and exits with the given code.
QString writeFakeQmake(const QString &dir, const QByteArray &output, int exitCode,
                       QFile::Permissions permissions = QFile::Permissions(0x7755))
{
    const QString path = dir + QStringLiteral("/qmake");
    const QString outputPath = dir + QStringLiteral("/output.txt");
    writeFile(outputPath, output);
    // The run is logged before the argument check, so a call without -query still counts and then
    // exits with 9. The "problem" line goes to stderr, which lets the tests tell whether error
    // output gets mixed into the collected standard output.
    writeFile(path, QStringLiteral("#!/bin/sh\necho run >> '%1/runs'\n[ \"$1\" = -query ] || exit 9\n"
                                   "cat '%2'\necho problem >&2\nexit %3\n")
                        .arg(dir, outputPath).arg(exitCode).toUtf8());
    // Qt permission flags use one hex digit per class, so 0x7755 is executable for everyone, while
    // the 0x6644 passed by one test has no execute bit at all.
    QFile::setPermissions(path, permissions);
    return path;
}

// Counts the "run" lines the script has appended. The log is never reset, so the count is only
// meaningful in a directory used for a single script.
int runsOf(const QString &dir)
{
    return contentOf(dir + QStringLiteral("/runs")).count("run");
}

} // namespace

class tst_QtPatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_environment;
    int m_case = 0;

    // The counter goes up before use, giving case1, case2 and so on. Each call makes another
    // directory, so data rows of one test don't see each other's files; keep the result in a
    // variable when several paths must share a directory.
    QString caseDir()
    {
        const QString dir = m_environment.filePath(QStringLiteral("case%1").arg(++m_case));
        QDir().mkpath(dir);
        return dir;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        isolateEnvironment(m_environment);
    }

    // The rows fix the rule for lengths: the total size never changes. A shorter value is filled
    // up with NUL, and a longer one may only grow into NUL bytes that directly follow the match.
    // In "longer value over padding" the old 14 bytes plus 10 NUL hold the new 19 bytes and leave
    // 5 NUL.
    void patchBinaryDevice_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("oldValue");
        QTest::addColumn<QByteArray>("newValue");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("result");

        QTest::newRow("shorter value padded with NUL")
            << QByteArray("abcdef--abcdef") << QByteArray("abcdef") << QByteArray("xyz")
            << QByteArray("xyz") + nul(3) + "--xyz" + nul(3) << true;
        QTest::newRow("same length date")
            << QByteArray("built 2024-01-01 - 10:00:00 here") << QByteArray("2024-01-01 - 10:00:00")
            << QByteArray("2026-12-17 - 04:35:06") << QByteArray("built 2026-12-17 - 04:35:06 here")
            << true;
        QTest::newRow("nothing matches")
            << QByteArray("abc") << QByteArray("zzz") << QByteArray("y") << QByteArray("abc") << true;
        QTest::newRow("longer value over padding")
            << QByteArray("qt_prfxpath=/a") + nul(10) + "next"
            << QByteArray("qt_prfxpath=/a") << QByteArray("qt_prfxpath=/opt/qt")
            << QByteArray("qt_prfxpath=/opt/qt") + nul(5) + "next" << true;
        // A longer value must not run over the bytes of the next field.
        QTest::newRow("longer value without room")
            << QByteArray("qt_prfxpath=/home/build/qt") + nul(2)
            << QByteArray("qt_prfxpath=") << QByteArray("qt_prfxpath=/opt/qt/")
            << QByteArray("qt_prfxpath=/home/build/qt") + nul(2) << false;
        // The new value has 8 bytes but the content only 7, so NUL padding alone is not enough:
        // the data must not grow at its end either.
        QTest::newRow("longer value past the end")
            << QByteArray("xx=/a") + nul(2) << QByteArray("xx=/a") << QByteArray("xx=/abcd")
            << QByteArray("xx=/a") + nul(2) << false;
        // A false result does not mean that nothing was changed. The first match takes 3 of its 4
        // NUL bytes and is patched, the second is followed by "|" and stays, and the call reports
        // false.
        QTest::newRow("only the match with room")
            << QByteArray("k=1") + nul(4) + "|k=1|"
            << QByteArray("k=1") << QByteArray("k=1234")
            << QByteArray("k=1234") + nul(1) + "|k=1|" << false;
    }

    void patchBinaryDevice()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, oldValue);
        QFETCH(QByteArray, newValue);
        QFETCH(QByteArray, expected);
        QFETCH(bool, result);

        const QString path = caseDir() + "/binary";
        writeFile(path, content);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (!result)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^qpatch: warning: no room for"));
        // An expected message that never arrives fails the test, so the rows with a false result
        // also require the warning.
        QCOMPARE(QtPatch::patchBinaryFile(&file, oldValue, newValue), result);
        QCOMPARE(file.pos(), qint64(0));
        // Closing flushes buffered writes, which must happen before the file is read again through
        // its path.
        file.close();
        QCOMPARE(contentOf(path), expected);
    }

    // The same replacements on bytes in memory.
    void patchBinaryData_data() { patchBinaryDevice_data(); }

    // Shares its rows with the device test, so a new row there has to hold for both functions.
    void patchBinaryData()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, oldValue);
        QFETCH(QByteArray, newValue);
        QFETCH(QByteArray, expected);
        QFETCH(bool, result);

        if (!result)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^qpatch: warning: no room for"));
        QByteArray data = content;
        QCOMPARE(QtPatch::patchBinaryData(&data, oldValue, newValue), result);
        QCOMPARE(data, expected);
    }

    void patchBinaryRefusesDevice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only") << int(QIODevice::ReadOnly);
        // Append keeps the existing content on opening; plain WriteOnly would truncate the file
        // and break the final check that the bytes are untouched.
        QTest::newRow("write-only, appending") << int(QIODevice::WriteOnly | QIODevice::Append);
        QTest::newRow("read-write and unbuffered") << int(QIODevice::ReadWrite | QIODevice::Unbuffered);
        QTest::newRow("not open") << int(QIODevice::NotOpen);
    }

    void patchBinaryRefusesDevice()
    {
        QFETCH(int, mode);
        const QString path = caseDir() + "/binary";
        writeFile(path, "abcdef");
        QFile file(path);
        if (mode != QIODevice::NotOpen)
            QVERIFY(file.open(QIODevice::OpenMode(mode)));
        QTest::ignoreMessage(QtWarningMsg,
                             "qpatch: warning: This function needs an open device for writing.");
        QVERIFY(!QtPatch::patchBinaryFile(&file, "abc", "x"));
        file.close();
        QCOMPARE(contentOf(path), QByteArray("abcdef"));
    }

    void patchBinaryFileByName()
    {
        const QString dir = caseDir();
        const QString path = dir + "/lib.so";
        // The 16 matched bytes and 8 NUL make 24; the new value takes 19 and leaves 5, so " tail"
        // keeps its offset.
        writeFile(path, "head qt_prfxpath=/old" + nul(8) + " tail");
        QVERIFY(QtPatch::patchBinaryFile(path, "qt_prfxpath=/old", "qt_prfxpath=/new/qt"));
        QCOMPARE(contentOf(path), "head qt_prfxpath=/new/qt" + nul(5) + " tail");

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^qpatch: warning: file \".*/missing\" not found$"));
        QVERIFY(!QtPatch::patchBinaryFile(dir + "/missing", "a", "b"));
    }

    void openFileForPatchingRefusesOpenFile()
    {
        const QString path = caseDir() + "/file";
        writeFile(path, "x");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^File \".*/file\" is open, so it cannot be opened again\\.$"));
        QVERIFY(!QtPatch::openFileForPatching(&file));
        // The refusal must leave the caller's file as it was, still open and in its old mode.
        QVERIFY(file.isOpen());
        QCOMPARE(file.openMode(), QIODevice::ReadOnly);
    }

    // A program that is running cannot be opened for writing, not even by
    // root: the open is retried until the program has ended.
    void openFileForPatchingWaitsForRunningProgram()
    {
        const QString sleep = QStandardPaths::findExecutable("sleep");
        if (sleep.isEmpty())
            QSKIP("No sleep program to run");
        // Runs a private copy, so that the file opened for writing is never the system's own
        // program.
        const QString copy = caseDir() + "/busy";
        QVERIFY(QFile::copy(sleep, copy));
        QProcess process;
        process.start(copy, { "30" });
        QVERIFY(process.waitForStarted());

        // Checks the precondition first: if a running program could be opened for writing here,
        // the test below would prove nothing.
        QFile probe(copy);
        QVERIFY2(!probe.open(QIODevice::ReadWrite), "a running program could be opened for writing");
        // The timer fires only while events are processed, so openFileForPatching() has to run the
        // event loop as it waits. If it just blocked, the kill would come too late and the program
        // would end by itself after 30 seconds.
        QTimer::singleShot(1200, &process, [&process] { process.kill(); });

        QFile file(copy);
        QVERIFY(QtPatch::openFileForPatching(&file));
        QCOMPARE(file.openMode(), QIODevice::ReadWrite);
        // It was opened once the program had been ended, not before.
        if (process.state() != QProcess::NotRunning)
            QVERIFY(process.waitForFinished(5000));
        // CrashExit shows that the kill ended the program; running out its 30 seconds would give a
        // normal exit.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }

    void readQmakeOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<Values>("expected");

        QTest::newRow("one value") << QByteArray("QT_INSTALL_PREFIX:/opt/qt\n")
                                   << Values{ { "QT_INSTALL_PREFIX", "/opt/qt" } };
        QTest::newRow("split at the first colon") << QByteArray("X:C:/y\n")
                                                  << Values{ { "X", "C:/y" } };
        QTest::newRow("unknown values dropped")
            << QByteArray("QT_INSTALL_DEMOS:**Unknown**\nQT_INSTALL_LIBS:/l\n")
            << Values{ { "QT_INSTALL_LIBS", "/l" } };
        QTest::newRow("lines without colon skipped, value kept as is")
            << QByteArray("garbage\nA: spaced \n\nB:\n")
            << Values{ { "A", " spaced " }, { "B", "" } };
        QTest::newRow("later value wins, suffixes are keys of their own")
            << QByteArray("P:/a\nP/get:/g\nP:/b\n") << Values{ { "P", "/b" }, { "P/get", "/g" } };
        QTest::newRow("CRLF lines") << QByteArray("P:/a\r\nQ:/b\r\n")
                                    << Values{ { "P", "/a" }, { "Q", "/b" } };
    }

    void readQmakeOutput()
    {
        QFETCH(QByteArray, output);
        // The alias is needed in this macro, since the comma in QHash<QString, QByteArray> would
        // split the argument.
        QFETCH(Values, expected);
        QCOMPARE(QtPatch::readQmakeOutput(output), expected);
    }

    void qmakeValuesParsesQuery()
    {
        const QString dir = caseDir();
        const QByteArray output = "QT_INSTALL_PREFIX:/home/build/qt\nQT_INSTALL_DOCS:**Unknown**\n";
        const QString qmake = writeFakeQmake(dir, output, 0);
        QByteArray collected;
        QCOMPARE(QtPatch::qmakeValues(qmake, &collected),
                 Values({ { "QT_INSTALL_PREFIX", "/home/build/qt" } }));
        // The collected text is the raw output, including the **Unknown** line that the parsed
        // values leave out, and without the script's stderr line.
        QCOMPARE(collected, output);
        QCOMPARE(runsOf(dir), 1);
    }

    // A qmake that reports a failure is run once and its report passed on.
    void qmakeValuesReportsExitCode()
    {
        const QString dir = caseDir();
        const QString qmake = writeFakeQmake(dir, "QT_INSTALL_PREFIX:/x\n", 2);
        QByteArray collected;
        // The output holds a valid value, yet a non-zero exit code makes the result empty.
        QVERIFY(QtPatch::qmakeValues(qmake, &collected).isEmpty());
        QCOMPARE(runsOf(dir), 1);
        QCOMPARE(QString::fromUtf8(collected),
                 QString("%1 -query returned with exit code: \"2\".\n"
                         "Standard output: \"QT_INSTALL_PREFIX:/x\n\".\n"
                         "Error output: \"problem\n\".").arg(qmake));
    }

    void qmakeValuesWithoutProgram_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("missing") << false << " is not existing";
        QTest::newRow("not executable") << true << " is not executable";
    }

    void qmakeValuesWithoutProgram()
    {
        QFETCH(bool, exists);
        QFETCH(QString, suffix);
        const QString dir = caseDir();
        QString qmake = dir + "/qmake";
        if (exists)
            qmake = writeFakeQmake(dir, "QT_INSTALL_PREFIX:/x\n", 0, QFile::Permissions(0x6644));
        // Starts with some text to show that reports are appended to the buffer and do not replace
        // it.
        QByteArray collected = "before ";
        QVERIFY(QtPatch::qmakeValues(qmake, &collected).isEmpty());
        QCOMPARE(QString::fromUtf8(collected), "before " + qmake + suffix);
        QCOMPARE(runsOf(dir), 0);
    }

    // An exit code of 0 with no parsable line is retried, unlike a failing exit code. The output
    // of all three attempts stays in the buffer, one after the other.
    void qmakeValuesGivesUpAfterThreeEmptyRuns()
    {
        const QString dir = caseDir();
        const QString qmake = writeFakeQmake(dir, "no values here\n", 0);
        QByteArray collected;
        QTest::ignoreMessage(QtWarningMsg, "Cannot get any query output from qmake.");
        QVERIFY(QtPatch::qmakeValues(qmake, &collected).isEmpty());
        QCOMPARE(runsOf(dir), 3);
        QCOMPARE(collected, QByteArray("no values here\n").repeated(3));
    }

    void patchTextFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A flat list of old and new values in turn: entries 0 and 1 form the first pair, 2 and 3
        // the second.
        QTest::addColumn<QList<QByteArray>>("pairs");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("every occurrence")
            << QByteArray("prefix=/home/build/qt\nlibdir=/home/build/qt/lib\n")
            << QList<QByteArray>{ "/home/build/qt", "/opt/qt" }
            << QByteArray("prefix=/opt/qt\nlibdir=/opt/qt/lib\n");
        // The two spellings of the path are separate pairs, as each one is matched byte for byte.
        QTest::newRow("backslash spelling")
            << QByteArray("a=C:\\build\\qt b=C:/build/qt")
            << QList<QByteArray>{ "C:\\build\\qt", "/opt/qt", "C:/build/qt", "/opt/qt" }
            << QByteArray("a=/opt/qt b=/opt/qt");
        QTest::newRow("no pairs") << QByteArray("unchanged\n") << QList<QByteArray>()
                                  << QByteArray("unchanged\n");
    }

    void patchTextFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<QByteArray>, pairs);
        QFETCH(QByteArray, expected);
        const QString path = caseDir() + "/file.pc";
        writeFile(path, content);
        QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x6440)));
        // Read back instead of compared with 0x6440, because the flags Qt reports for the current
        // user depend on who runs the test.
        const QFile::Permissions permissions = QFile::permissions(path);
        QHash<QByteArray, QByteArray> hash;
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            hash.insert(pairs.at(i), pairs.at(i + 1));
        QVERIFY(QtPatch::patchTextFile(path, hash));
        QCOMPARE(contentOf(path), expected);
        QCOMPARE(QFile::permissions(path), permissions);
    }

    void patchTextFileMissing()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot open file \".*/missing.pc\" for patching:"));
        QVERIFY(!QtPatch::patchTextFile(caseDir() + "/missing.pc", {}));
    }

    // A write that fails half-way must leave the old file, not a cut one.
    void patchTextFileKeepsFileWhenWriteFails()
    {
        const QString path = caseDir() + "/big.pc";
        // The content is 300 * 3 = 900 bytes and would become 300 * 18 = 5400 once patched, so the
        // new text passes the limit of 2000 while the old one stays below it.
        const QByteArray content = QByteArray("/b\n").repeated(300);
        writeFile(path, content);
        const QStringList lines = runWithFileSizeLimit(2000, { "patch-text", path, "/b", "/much/longer/path" });
        if (lines.isEmpty())
            QSKIP("Cannot run with a file size limit");
        // This is the line printed by the helper mode in main(), so the wording in both places
        // must stay the same.
        QCOMPARE(lines.last(), QString("patch-text 0"));
        QCOMPARE(contentOf(path), content);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!qEnvironmentVariableIsEmpty("TAVLO_TEST_HELPER")) {
        // Helper mode: patch a text file with one pair and print the result.
        std::signal(SIGXFSZ, SIG_IGN);
        const QStringList args = app.arguments().mid(1);
        if (args.value(0) != QLatin1String("patch-text"))
            return 2;
        const bool result = QtPatch::patchTextFile(args.value(1),
            { { args.value(2).toUtf8(), args.value(3).toUtf8() } });
        std::printf("patch-text %d\n", int(result));
        std::fflush(stdout);
        // The exit code is 0 even when patching failed; the result is carried by the printed line,
        // and 2 stands for an unknown command.
        return 0;
    }
    // Created only after the helper branch, so a helper process does not set up a temporary
    // directory of its own.
    tst_QtPatch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtpatch.moc"
