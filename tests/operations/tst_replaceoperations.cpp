#include "copydirectoryoperation.h"
#include "linereplaceoperation.h"
#include "replaceoperation.h"
#include "simplemovefileoperation.h"
#include "storedoperation.h"

#include <QtTest/QtTest>

#include <typeinfo>

using namespace LumoUpdater;
using namespace OperationFixture;
using namespace StoredOperation;

class tst_ReplaceOperations : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_environment;

private slots:
    void initTestCase()
    {
        QVERIFY(m_environment.isValid());
        isolateEnvironment(m_environment);
        // init() routes the log; the test's own handler must stay in place.
        const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
        Tavlo::init();
        qInstallMessageHandler(testHandler);
    }

    void registeredByInit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("SimpleMoveFile") << "SimpleMoveFile" << QByteArray(typeid(Tavlo::SimpleMoveFileOperation).name());
        QTest::newRow("CopyDirectory") << "CopyDirectory" << QByteArray(typeid(Tavlo::CopyDirectoryOperation).name());
        QTest::newRow("Replace") << "Replace" << QByteArray(typeid(Tavlo::ReplaceOperation).name());
        QTest::newRow("LineReplace") << "LineReplace" << QByteArray(typeid(Tavlo::LineReplaceOperation).name());
    }

    void registeredByInit()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        QVERIFY(operation);
        QCOMPARE(operation->name(), name);
        QVERIFY(operation->testOperation());
        const UpdateOperation &created = *operation;
        QCOMPARE(QByteArray(typeid(created).name()), type);
    }

    // Bytes before and after perform; undo leaves them as perform wrote them.
    void edits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("string, every occurrence, no overlaps") << "Replace" << QByteArray("aaaaa x aa")
            << QStringList{"aa", "b"} << QByteArray("bba x b");
        QTest::newRow("string, case kept") << "Replace" << QByteArray("Path path") << QStringList{"path", "/opt", "string"}
            << QByteArray("Path /opt");
        QTest::newRow("string, empty replacement") << "Replace" << QByteArray("a-b-c") << QStringList{"-", ""}
            << QByteArray("abc");
        QTest::newRow("regex, groups") << "Replace" << QByteArray("key=1\nkey=22\n")
            << QStringList{"key=(\\d+)", "\\1=key", "regex"} << QByteArray("1=key\n22=key\n");
        QTest::newRow("regex, anchors hold for the whole text") << "Replace" << QByteArray("a\na\n")
            << QStringList{"^a", "b", "regex"} << QByteArray("b\na\n");
        QTest::newRow("regex, dot stops at line feeds") << "Replace" << QByteArray("x1\nx2")
            << QStringList{"x.*", "y", "regex"} << QByteArray("y\ny");
        QTest::newRow("carriage returns kept") << "Replace" << QByteArray("a=1\r\nb=1\r\n")
            << QStringList{"1", "2"} << QByteArray("a=2\r\nb=2\r\n");
        QTest::newRow("UTF-16 with a mark becomes UTF-8") << "Replace" << QByteArray("\xFF\xFEh\0i\0", 6)
            << QStringList{"zz", "y"} << QByteArray("hi");
        QTest::newRow("UTF-8 mark dropped") << "Replace" << QByteArray("\xEF\xBB\xBFk=\xC3\xA9")
            << QStringList{"k", "K"} << QByteArray("K=\xC3\xA9");
        QTest::newRow("Latin-1 without a match stays as it is") << "Replace" << QByteArray("caf\xE9")
            << QStringList{"tea", "x"} << QByteArray("caf\xE9");
        QTest::newRow("Latin-1 edited byte for byte") << "Replace" << QByteArray("caf\xE9 caf")
            << QStringList{"caf", "th\u00e9"} << QByteArray("th\xC3\xA9\xE9 th\xC3\xA9");
        QTest::newRow("empty file") << "Replace" << QByteArray("") << QStringList{"a", "b"} << QByteArray("");

        QTest::newRow("line, indented match") << "LineReplace" << QByteArray("  key=old\nother\n")
            << QStringList{"key", "key=new"} << QByteArray("key=new\nother\n");
        QTest::newRow("line, line feeds only and a final one") << "LineReplace" << QByteArray("a\r\nkey=1\r\nb")
            << QStringList{"key", "key=2"} << QByteArray("a\nkey=2\nb\n");
        QTest::newRow("line, leading white space never matches") << "LineReplace" << QByteArray("  key=old\n")
            << QStringList{" key", "x"} << QByteArray("  key=old\n");
        QTest::newRow("line, every matching line") << "LineReplace" << QByteArray("k1\nk2\n\tk3 \nx\n")
            << QStringList{"k", "k"} << QByteArray("k\nk\nk\nx\n");
        QTest::newRow("line, empty lines kept") << "LineReplace" << QByteArray("\n\nkey\n")
            << QStringList{"key", "v"} << QByteArray("\n\nv\n");
        QTest::newRow("line, empty file") << "LineReplace" << QByteArray("") << QStringList{"k", "v"} << QByteArray("");
        QTest::newRow("line, Latin-1") << "LineReplace" << QByteArray("n\xE9=1\nkey=1")
            << QStringList{"key", "key=2"} << QByteArray("n\xE9=1\nkey=2\n");
    }

    void edits()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, after);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("f.conf");
        writeFile(path, before);
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        operation->setArguments(QStringList{path} + arguments);
        operation->backup();
        QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        QCOMPARE(contentOf(path), after);
        QVERIFY(operation->undoOperation());
        QCOMPARE(contentOf(path), after);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.conf"});
    }

    void invalidPatternLeavesText()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("f");
        writeFile(path, "(a)");
        Tavlo::ReplaceOperation operation;
        operation.setArguments({path, "(", "x", "regex"});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invalid QRegularExpression"));
        QVERIFY(operation.performOperation());
        QCOMPARE(contentOf(path), QByteArray("(a)"));
    }

    // The file is replaced as a whole: a link stays a link and the mode stays.
    void keepsLinksAndMode()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("real");
        writeFile(path, "a=1\n");
        const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, mode));
        const QFileDevice::Permissions before = QFile::permissions(path);
        QVERIFY(QFile::link(path, dir.filePath("link")));
        for (const QString &name : {QStringLiteral("Replace"), QStringLiteral("LineReplace")}) {
            std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
            operation->setArguments({dir.filePath("link"), "a=", "a=2"});
            QVERIFY2(operation->performOperation(), qPrintable(operation->errorString()));
        }
        QVERIFY(QFileInfo(dir.filePath("link")).isSymLink());
        QCOMPARE(contentOf(path), QByteArray("a=2\n"));
        QCOMPARE(QFile::permissions(path), before);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("replace, two arguments") << "Replace" << QStringList{"%1/f", "a"} << 1
            << "Invalid arguments in Replace: 2 arguments given, 3 or 4 arguments expected.";
        QTest::newRow("replace, empty search") << "Replace" << QStringList{"%1/f", "", "b"} << 1
            << "Current search argument calling \"Replace\" with empty search argument is not supported.";
        QTest::newRow("replace, mode with a capital") << "Replace" << QStringList{"%1/f", "a", "b", "String"} << 1
            << "Current mode argument calling \"Replace\" with arguments \"%1/f; a; b; String\" is not "
               "supported. Please use string or regex.";
        QTest::newRow("replace, undo marker taken as mode") << "Replace"
            << QStringList{"%1/f", "a", "b", "UNDOOPERATION", ""} << 1
            << "Current mode argument calling \"Replace\" with arguments \"%1/f; a; b; UNDOOPERATION; \" is "
               "not supported. Please use string or regex.";
        QTest::newRow("replace, missing file") << "Replace" << QStringList{"%1/missing", "a", "b"} << 128
            << "Cannot open file \"%1/missing\" for reading: No such file or directory";
        QTest::newRow("line, four arguments") << "LineReplace" << QStringList{"%1/f", "a", "b", "c"} << 1
            << "Invalid arguments in LineReplace: 4 arguments given, exactly 3 arguments expected.";
        QTest::newRow("line, empty search") << "LineReplace" << QStringList{"%1/f", "", "b"} << 1
            << "Invalid argument in LineReplace: Empty search argument is not supported.";
        QTest::newRow("line, missing file") << "LineReplace" << QStringList{"%1/missing", "a", "b"} << 128
            << "Cannot open file \"%1/missing\" for reading: No such file or directory";
    }

    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.filePath("f"), "a");
        std::unique_ptr<UpdateOperation> operation(UpdateOperationFactory::instance().create(name, nullptr));
        operation->setArguments(inDirectory(arguments, dir.path()));
        QVERIFY(!operation->performOperation());
        QCOMPARE(operation->error(), code);
        QCOMPARE(operation->errorString(), QString(message).replace("%1", dir.path()));
        QCOMPARE(contentOf(dir.filePath("f")), QByteArray("a"));
    }

    // A write that fails part-way leaves the file as it was.
    void failedWriteKeepsOriginal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("replace") << "Replace";
        QTest::newRow("line") << "LineReplace";
    }

    void failedWriteKeepsOriginal()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("f");
        writeFile(path, "key\n");
        const QStringList lines = runWithFileSizeLimit(
            64, {name, "perform", "--", path, "key", QString(100, QLatin1Char('x'))});
        if (lines.isEmpty())
            QSKIP("Cannot limit the file size of a child process here.");
        QVERIFY2(lines.last().startsWith(QString("perform 0 128 Cannot open file \"%1\" for writing: ").arg(path)),
                 qPrintable(lines.last()));
        QCOMPARE(contentOf(path), QByteArray("key\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f"});
    }
};

STORED_OPERATION_TEST_MAIN(tst_ReplaceOperations)

#include "tst_replaceoperations.moc"
