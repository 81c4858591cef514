#include "operationfixture.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdio>

using namespace LumoUpdater;
using OperationFixture::TestOperation;

namespace {

// The stored form written by the core: the document's text at indentation 1.
const char scStoredForm[] =
    "<operation>\n"
    " <arguments>\n"
    "  <argument>@RELOCATABLE_PATH@/lib/a.so</argument>\n"
    "  <argument>@RELOCATABLE_PATH@/lib/b.so</argument>\n"
    " </arguments>\n"
    " <values>\n"
    "  <value name=\"backup\" type=\"QString\">@RELOCATABLE_PATH@/lib/b.so.bak</value>\n"
    "  <value name=\"count\" type=\"int\">2</value>\n"
    " </values>\n"
    "</operation>\n";

// Helper mode: read a stored operation from the file named in the environment
// and print what it became, one line per argument and value.
int readBackHelper()
{
    QFile file(QString::fromLocal8Bit(qgetenv("TAVLO_TEST_STORED")));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    TestOperation operation;
    if (!operation.fromXml(QString::fromUtf8(file.readAll())))
        return 3;
    for (const QString &argument : operation.arguments())
        std::printf("argument %s\n", qPrintable(argument));
    const QVariantMap values = operation.values();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        std::printf("value %s %s %s\n", qPrintable(it.key()), it.value().typeName(),
                    qPrintable(it.value().toString()));
    }
    return 0;
}

} // namespace

class tst_UpdateOperation : public QObject
{
    Q_OBJECT

private slots:
    void performArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("perform");

        QTest::newRow("no marker") << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("marker") << QStringList{"a", "b", "UNDOOPERATION", ""}
                                << QStringList{"a", "b"};
        QTest::newRow("marker first") << QStringList{"UNDOOPERATION", "a"} << QStringList();
        QTest::newRow("case matters") << QStringList{"a", "undooperation"}
                                      << QStringList{"a", "undooperation"};
    }

    void performArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, perform);
        TestOperation operation;
        operation.setArguments(arguments);
        QCOMPARE(operation.parsePerformOperationArguments(), perform);
        QCOMPARE(operation.skipUndoOperation(), arguments.contains("UNDOOPERATION"));
    }

    void argumentCount_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("syntax");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        const QString prefix = QStringLiteral("Invalid arguments in Test: ");
        QTest::newRow("exactly") << 1 << 1 << QString() << QStringList{"a", "b"}
            << prefix + "2 arguments given, exactly 1 arguments expected.";
        QTest::newRow("exactly wins for 0") << 0 << 0 << QString() << QStringList{"a"}
            << prefix + "1 arguments given, exactly 0 arguments expected.";
        QTest::newRow("at least") << 2 << INT_MAX << QString() << QStringList{"a"}
            << prefix + "1 arguments given, at least 2 arguments expected.";
        QTest::newRow("not more than") << 0 << 3 << QString() << QStringList{"a", "b", "c", "d"}
            << prefix + "4 arguments given, not more than 3 arguments expected.";
        QTest::newRow("or") << 2 << 3 << QString() << QStringList{"a"}
            << prefix + "1 arguments given, 2 or 3 arguments expected.";
        QTest::newRow("to, with syntax") << 2 << 4 << QString("<a> <b>")
            << QStringList{"a", "UNDOOPERATION", "x", "y"}
            << prefix + "1 arguments given, 2 to 4 arguments expected in the form: <a> <b>.";
        QTest::newRow("in range") << 1 << 3 << QString() << QStringList{"a", "b"} << QString();
    }

    void argumentCount()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, syntax);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);

        TestOperation operation;
        operation.setArguments(arguments);
        QCOMPARE(operation.checkArgumentCount(minimum, maximum, syntax), message.isEmpty());
        QCOMPARE(operation.error(), message.isEmpty() ? 0 : int(UpdateOperation::InvalidArguments));
        QCOMPARE(operation.errorString(), message);
    }

    void argumentKeyValue()
    {
        TestOperation operation;
        operation.setArguments({"mode=a", "x", "mode=b"});
        QTest::ignoreMessage(QtWarningMsg,
            "There are multiple keys in the arguments calling Test. Only the first found mode "
            "is used: mode=a; x; mode=b");
        QCOMPARE(operation.argumentKeyValue("mode"), QString("a"));
        QCOMPARE(operation.argumentKeyValue("x", "d"), QString("d"));

        operation.setArguments({"Mode=a", "empty="});
        QCOMPARE(operation.argumentKeyValue("mode", "default"), QString("default"));
        QCOMPARE(operation.argumentKeyValue("empty", "default"), QString(""));
        QCOMPARE(operation.operationCommand(), QString("Test Mode=a empty="));
    }

    void errorKeepsTextWithCodeAlone()
    {
        TestOperation operation;
        operation.setErrorString("first");
        operation.setError(UpdateOperation::UserDefinedError);
        QCOMPARE(operation.errorString(), QString("first"));
        operation.setError(UpdateOperation::UserDefinedError, QString(""));
        QCOMPARE(operation.errorString(), QString(""));
    }

    void constructorStoresCore()
    {
        TestOperation operation;
        QVERIFY(operation.hasValue("installer"));
        QVERIFY(operation.value("installer").isValid());
        QCOMPARE(operation.group(), UpdateOperation::Install);
        QCOMPARE(operation.sizeHint(), quint64(1));
        QVERIFY(!operation.value("absent").isValid());
    }

    void storedFormFixture()
    {
        TestOperation operation(nullptr, "Copy");
        operation.setArguments({"@RELOCATABLE_PATH@/lib/a.so", "@RELOCATABLE_PATH@/lib/b.so"});
        operation.setValue("count", 2);
        operation.setValue("backup", QString("@RELOCATABLE_PATH@/lib/b.so.bak"));
        QCOMPARE(operation.toXml().toString(1), QString::fromLatin1(scStoredForm));
    }

    // A maintenance tool that lives in another directory expands the marker
    // to its own directory.
    void storedFormReadInOtherDirectory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sdk = dir.filePath("home/u/sdk");
        QVERIFY(QDir().mkpath(sdk));
        const QString program = sdk + "/maintenancetool";
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        const QString stored = dir.filePath("stored.xml");
        QFile file(stored);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(scStoredForm);
        file.close();

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVLO_TEST_HELPER", "read-back");
        env.insert("TAVLO_TEST_STORED", stored);
        process.setProcessEnvironment(env);
        process.start(program, QStringList());
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString expected = QString(
            "argument %1/lib/a.so\n"
            "argument %1/lib/b.so\n"
            "value backup QString %1/lib/b.so.bak\n"
            "value count QString 2\n").arg(sdk);
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), expected);
    }

    void relocationOnReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("argument");

        const QString base = QCoreApplication::applicationDirPath();
        QTest::newRow("cleaned") << "Copy" << "@RELOCATABLE_PATH@/a/../b" << base + "/b";
        QTest::newRow("execute cleaned") << "Execute" << "@RELOCATABLE_PATH@/a/../b" << base + "/b";
        QTest::newRow("execute backslash") << "Execute" << "@RELOCATABLE_PATH@\\a\\..\\b"
                                           << base + "\\a\\..\\b";
        QTest::newRow("marker elsewhere") << "Copy" << "x@RELOCATABLE_PATH@" << "x@RELOCATABLE_PATH@";
    }

    void relocationOnReading()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, argument);

        TestOperation writer(nullptr, name);
        writer.setArguments({stored, "plain"});
        TestOperation reader(nullptr, name);
        QVERIFY(reader.fromXml(writer.toXml().toString(1)));
        QCOMPARE(reader.arguments(), QStringList({argument, "plain"}));
    }

    void valuesRoundTrip()
    {
        const QVariantMap map{{"k", 1}, {"l", QStringList{"x"}}};
        const QString base = QCoreApplication::applicationDirPath();

        TestOperation writer;
        writer.setValue("map", map);
        writer.setValue("list", QStringList{"@RELOCATABLE_PATH@/x", "y"});
        writer.setValue("flag", true);
        writer.setValue("invalid", QVariant());

        TestOperation reader;
        QVERIFY(reader.fromXml(writer.toXml().toString(1)));
        QCOMPARE(reader.value("map").typeId(), int(QMetaType::QVariantMap));
        QCOMPARE(reader.value("map").toMap(), map);
        QCOMPARE(reader.value("list").toStringList(), QStringList({base + "/x", "y"}));
        // Convertible values come back as text; readers convert on use.
        QCOMPARE(reader.value("flag").typeId(), int(QMetaType::QString));
        QCOMPARE(reader.value("flag").toBool(), true);
        QVERIFY(reader.hasValue("invalid"));
        QVERIFY(!reader.value("invalid").isValid());
        QVERIFY(!reader.hasValue("installer"));
    }

    void documentWithoutParts()
    {
        TestOperation operation;
        operation.setArguments({"a"});
        operation.setValue("v", 1);
        QVERIFY(operation.fromXml(QString("<operation/>")));
        QVERIFY(operation.arguments().isEmpty());
        QVERIFY(operation.values().isEmpty());

        operation.setArguments({"kept"});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error parsing xml error="));
        QVERIFY(!operation.fromXml(QString("<operation><arguments>")));
        QCOMPARE(operation.arguments(), QStringList("kept"));
    }

    void deleteFileNowOrLater()
    {
        TestOperation operation;
        QVERIFY(operation.deleteFileNowOrLater(QString()));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(operation.deleteFileNowOrLater(dir.filePath("missing")));
        const QString file = dir.filePath("f");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(operation.deleteFileNowOrLater(file));
        QVERIFY(!QFile::exists(file));
        QVERIFY(operation.filesForDelayedDeletion().isEmpty());
    }

    void factoryNamesAreExact()
    {
        UpdateOperationFactory &factory = UpdateOperationFactory::instance();
        QCOMPARE(&UpdateOperationFactory::instance(), &factory);
        QVERIFY(!factory.create("NoSuchOperation", nullptr));
        factory.registerProduct<TestOperation>("Test");
        QVERIFY(factory.containsProduct("Test"));
        QVERIFY(!factory.containsProduct("test"));
        QScopedPointer<UpdateOperation> operation(factory.create("Test", nullptr));
        QVERIFY(operation);
        QCOMPARE(operation->name(), QString("Test"));
        QVERIFY(!factory.create("test", nullptr));
    }
};

int main(int argc, char **argv)
{
    // The document keeps attributes in a hash: a fixed seed fixes their order,
    // so that the stored text can be compared byte for byte.
    QHashSeed::setDeterministicGlobalSeed();
    QCoreApplication app(argc, argv);
    if (qgetenv("TAVLO_TEST_HELPER") == "read-back")
        return readBackHelper();
    tst_UpdateOperation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updateoperation.moc"
