#include "appendfileoperation.h"
#include "prependfileoperation.h"
#include "storedoperation.h"

#include <QtTest/QtTest>

using namespace LumoUpdater;
using namespace OperationFixture;
using namespace StoredOperation;

namespace {
const QByteArray scMissing; // null: the file does not exist
}

class tst_TextFileOperations : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_environment;

    std::unique_ptr<UpdateOperation> performed(const QString &name, const QStringList &arguments)
    {
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        operation->setArguments(arguments);
        operation->backup();
        if (!operation->performOperation())
            qWarning() << "perform failed:" << operation->errorString();
        return operation;
    }

    static QStringList entries(const QString &dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        isolateEnvironment(m_environment);
    }

    void factoryNames()
    {
        for (const QString &name : {QStringLiteral("AppendFile"), QStringLiteral("PrependFile")}) {
            std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
            QVERIFY(operation);
            QCOMPARE(operation->name(), name);
            QVERIFY(operation->testOperation());
        }
    }

    // Bytes before, after perform, and after undo in this process and in a
    // later one from the stored form (both give the original back).
    void performAndUndo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("afterPerform");

        QTest::newRow("append, no final line feed") << "AppendFile" << QByteArray("one") << QStringList{"two"}
            << QByteArray("onetwo");
        QTest::newRow("append to a missing file") << "AppendFile" << scMissing << QStringList{"text"}
            << QByteArray("text");
        QTest::newRow("append to an empty file") << "AppendFile" << QByteArray("") << QStringList{"x\n"}
            << QByteArray("x\n");
        QTest::newRow("append UTF-8 to Latin-1") << "AppendFile" << QByteArray("caf\xE9") << QStringList{"\u00e9"}
            << QByteArray("caf\xE9\xC3\xA9");
        QTest::newRow("append, extra arguments ignored") << "AppendFile" << QByteArray("a\r\n")
            << QStringList{"b", "c", "d"} << QByteArray("a\r\nb");
        QTest::newRow("prepend keeps UTF-8 content") << "PrependFile" << QByteArray("gr\xC3\xBC\xC3\x9F\n")
            << QStringList{"# "} << QByteArray("# gr\xC3\xBC\xC3\x9F\n");
        QTest::newRow("prepend to UTF-16 with a mark") << "PrependFile" << QByteArray("\xFF\xFE" "a\0", 4)
            << QStringList{"x"} << QByteArray("x\xFF\xFE" "a\0", 5);
        QTest::newRow("prepend to an empty file") << "PrependFile" << QByteArray("") << QStringList{"only"}
            << QByteArray("only");
        QTest::newRow("prepend, kept at uninstallation") << "PrependFile" << QByteArray("b")
            << QStringList{"a", "UNDOOPERATION", ""} << QByteArray("ab");
    }

    void performAndUndo()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, afterPerform);

        for (const bool later : {false, true}) {
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const QString path = dir.filePath("settings.conf");
            if (!before.isNull())
                writeFile(path, before);
            std::unique_ptr<UpdateOperation> operation = performed(name, QStringList{path} + extra);
            QCOMPARE(operation->error(), 0);
            QCOMPARE(contentOf(path), afterPerform);
            const bool kept = extra.contains("UNDOOPERATION");
            if (!before.isNull())
                QCOMPARE(entries(dir.path()).count(), 2);

            if (later) {
                // The backup outlives the operation object, for the later process.
                std::unique_ptr<UpdateOperation> stored = rebuilt(*operation);
                operation.reset();
                QCOMPARE(entries(dir.path()).count(), before.isNull() || kept ? 1 : 2);
                const QString out = undoInChild(*stored);
                QVERIFY2(out.contains("undo 1 0"), qPrintable(out));
            } else {
                QVERIFY2(operation->undoOperation(), qPrintable(operation->errorString()));
                operation.reset();
            }
            if (kept) {
                QCOMPARE(contentOf(path), afterPerform);
                QCOMPARE(entries(dir.path()), QStringList{"settings.conf"});
                continue;
            }
            QCOMPARE(QFile::exists(path), !before.isNull());
            QCOMPARE(contentOf(path), before);
            QCOMPARE(entries(dir.path()), before.isNull() ? QStringList() : QStringList{"settings.conf"});
        }
    }

    void appendTwiceAndUndoBoth()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("f");
        writeFile(path, "line\n");
        std::unique_ptr<UpdateOperation> first = performed("AppendFile", {path, "a"});
        std::unique_ptr<UpdateOperation> second = performed("AppendFile", {path, "b"});
        QCOMPARE(contentOf(path), QByteArray("line\nab"));
        QVERIFY(second->undoOperation());
        QCOMPARE(contentOf(path), QByteArray("line\na"));
        QVERIFY(first->undoOperation());
        QCOMPARE(contentOf(path), QByteArray("line\n"));
        QCOMPARE(entries(dir.path()), QStringList{"f"});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("append, one argument") << "AppendFile" << QStringList{"%1/f"} << 1
            << "Invalid arguments in AppendFile: 1 arguments given, 2 to 4 arguments expected in the form: "
               "<filename> <text to apply> [UNDOOPERATION, \"\"].";
        QTest::newRow("prepend, five arguments") << "PrependFile" << QStringList{"%1/f", "a", "b", "c", "d"} << 1
            << "Invalid arguments in PrependFile: 5 arguments given, 2 to 4 arguments expected in the form: "
               "<filename> <text to prepend> [UNDOOPERATION, \"\"].";
        QTest::newRow("prepend, no arguments") << "PrependFile" << QStringList() << 1
            << "Invalid arguments in PrependFile: 0 arguments given, 2 to 4 arguments expected in the form: "
               "<filename> <text to prepend> [UNDOOPERATION, \"\"].";
        QTest::newRow("prepend to a missing file") << "PrependFile" << QStringList{"%1/missing", "a"} << 128
            << "Cannot open file \"%1/missing\" for reading: No such file or directory";
        QTest::newRow("append into a missing directory") << "AppendFile" << QStringList{"%1/no/f", "a"} << 128
            << "Cannot open file \"%1/no/f\" for writing: No such file or directory";
    }

    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.filePath("f"), "F");
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        operation->setArguments(inDirectory(arguments, dir.path()));
        operation->backup();
        QVERIFY(!operation->performOperation());
        QCOMPARE(operation->error(), code);
        QCOMPARE(operation->errorString(), QString(message).replace("%1", dir.path()));
        QCOMPARE(contentOf(dir.filePath("f")), QByteArray("F"));
    }

    // The backup removed by hand: AppendFile leaves the file edited with a
    // warning, PrependFile fails.
    void backupGone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");

        QTest::newRow("append") << "AppendFile" << true
            << "Warning: Cannot find backup file for \"%1\". Undo will be skipped.";
        QTest::newRow("prepend") << "PrependFile" << false << "Cannot find backup file for \"%1\".";
    }

    void backupGone()
    {
        QFETCH(QString, name);
        QFETCH(bool, result);
        QFETCH(QString, text);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("f");
        writeFile(path, "F");
        std::unique_ptr<UpdateOperation> operation = performed(name, {path, "x"});
        const QByteArray edited = contentOf(path);
        QVERIFY(QFile::remove(operation->value("backupOfFile").toString()));
        text.replace("%1", path);
        if (result)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
        QCOMPARE(operation->undoOperation(), result);
        if (!result) {
            QCOMPARE(operation->error(), 128);
            QCOMPARE(operation->errorString(), text);
        }
        QCOMPARE(contentOf(path), edited);
    }

    // What was written to the file after perform is not lost by undo: the
    // changed file is kept aside under a backup name.
    void changedSinceEdit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("append") << "AppendFile" << QByteArray("old");
        QTest::newRow("prepend") << "PrependFile" << QByteArray("old");
        QTest::newRow("append to a missing file") << "AppendFile" << scMissing;
    }

    void changedSinceEdit()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("f");
        if (!before.isNull())
            writeFile(path, before);
        std::unique_ptr<UpdateOperation> operation = performed(name, {path, "+"});
        writeFile(path, contentOf(path) + "user edit");
        const QByteArray changed = contentOf(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
            QString("^The file \"%1\" was changed after it was edited; it is kept as \"%1\\.\\w{6}\"\\.$")
                .arg(QRegularExpression::escape(path))));
        QVERIFY2(operation->undoOperation(), qPrintable(operation->errorString()));
        QCOMPARE(contentOf(path), before);
        const Tree after = snapshot(dir.path());
        QCOMPARE(after.value("f.~"), QString::fromLatin1(changed));
        QCOMPARE(after.contains("f"), !before.isNull());
    }

    // A backup that could not be made must not let undo delete the file.
    void failedBackupKeepsFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("undoLine");
        QTest::addColumn<QByteArray>("afterPerform");

        QTest::newRow("append") << "AppendFile" << "undo 1 128" << QByteArray("FF+");
        // The directory takes no new file, so the file itself is written.
        QTest::newRow("prepend") << "PrependFile"
            << "undo 0 128 Cannot find backup file for \"%1/locked/f\"." << QByteArray("+FF");
    }

    void failedBackupKeepsFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, undoLine);
        QFETCH(QByteArray, afterPerform);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        const QString path = dir.filePath("locked/f");
        writeFile(path, "FF");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadOther | QFileDevice::WriteOther);

        QStringList lines = runAsNobody({name, "backup", "perform", "undo", "--", path, "+"});
        // Log lines begin with the time in brackets.
        lines = lines.filter(QRegularExpression("^(backup|perform|undo) "));
        if (lines.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(0).startsWith(QString("backup 1 128 Cannot backup file \"%1\": ").arg(path)),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith("perform 1 "), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QString(undoLine).replace("%1", dir.path())), qPrintable(lines.at(2)));
        QCOMPARE(contentOf(path), afterPerform);
        QCOMPARE(entries(dir.filePath("locked")), QStringList{"f"});
    }

    // A file that cannot be written is replaced by a writable copy; when the
    // copy cannot be written either, the file stays as it was.
    void readOnlyFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("append") << "AppendFile";
        QTest::newRow("prepend") << "PrependFile";
    }

    void readOnlyFile()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        const QString path = dir.filePath("f");
        writeFile(path, "FF");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther);
        QStringList lines = runAsNobody({name, "perform", "--", path, "+"});
        lines = lines.filter(QRegularExpression("^perform "));
        if (lines.isEmpty())
            QSKIP(qPrintable(TestSupport::whyNotAsNobody()));
        QVERIFY2(lines.last().startsWith(QString("perform 0 128 Cannot open file \"%1\" for writing: ").arg(path)),
                 qPrintable(lines.last()));
        QCOMPARE(contentOf(path), QByteArray("FF"));
        QCOMPARE(entries(dir.path()), QStringList{"f"});
    }

    // A write that fails part-way leaves the file as it was.
    void failedWriteKeepsOriginal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("f");
        writeFile(path, "original");
        const QStringList lines = runWithFileSizeLimit(
            64, {"PrependFile", "perform", "--", path, QString(100, QLatin1Char('x'))});
        if (lines.isEmpty())
            QSKIP("Cannot limit the file size of a child process here.");
        QVERIFY2(lines.last().startsWith(QString("perform 0 128 Cannot open file \"%1\" for writing: ").arg(path)),
                 qPrintable(lines.last()));
        QCOMPARE(contentOf(path), QByteArray("original"));
        QCOMPARE(entries(dir.path()), QStringList{"f"});
    }
};

STORED_OPERATION_TEST_MAIN(tst_TextFileOperations)

#include "tst_textfileoperations.moc"
