#include "attachenvironment.h"

#include <QtTest/QtTest>

#include <cstdlib>

using namespace Wexel;

Q_DECLARE_METATYPE(AttachEnvironment)

class tst_AttachEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<AttachEnvironment>("expected");
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("pairs") << QByteArray("A=1\nB=\nC=x=y") << AttachEnvironment { { "A", "1" }, { "B", "" }, { "C", "x=y" } }
                               << QStringList();
        QTest::newRow("later key wins") << QByteArray("A=1\nA=2") << AttachEnvironment { { "A", "2" } } << QStringList();
        QTest::newRow("carriage return kept") << QByteArray("A=1\r") << AttachEnvironment { { "A", "1\r" } } << QStringList();
        QTest::newRow("empty key skipped") << QByteArray("=x\nA=1") << AttachEnvironment { { "A", "1" } }
                                           << QStringList { "AttachWatcher: Received empty environment key in line: =x" };
        QTest::newRow("line without =") << QByteArray("A=1\nJUNK\nB=2") << AttachEnvironment()
                                        << QStringList { "AttachWatcher Received malformed environment line: JUNK" };
        QTest::newRow("empty line inside") << QByteArray("A=1\n\nB=2") << AttachEnvironment()
                                           << QStringList { "AttachWatcher Received malformed environment line: " };
        QTest::newRow("nothing") << QByteArray() << AttachEnvironment() << QStringList();
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(AttachEnvironment, expected);
        QFETCH(QStringList, warnings);
        for (const QString &warning : warnings)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QCOMPARE(parseAttachEnvironment(text.toStdString()), expected);
    }

    void verify()
    {
        QVERIFY(verifyAttachEnvironment({ { "WEXEL_APPID", "" }, { "WEXEL_SERVERADDRESS", "" }, { "WEXEL_PORT", "" } }));
        QTest::ignoreMessage(QtWarningMsg,
            "AttachWatcher: Ignoring hookup attempt, missing environment to connect back to wexelserver");
        QVERIFY(!verifyAttachEnvironment({ { "WEXEL_APPID", "3" }, { "WEXEL_PORT", "1" } }));
    }

    void wrapper_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("placed");   // where a matching library lies: "path", "cwd", "app" or ""
        QTest::addColumn<QString>("expected"); // PATH, CWD and APP stand for those folders

        QTest::newRow("no library") << "Qt" << "" << "libQtWrapper.so";
        QTest::newRow("on the wrapper path") << "Qt" << "path" << "PATH/libQtWrapper.so";
        QTest::newRow("beside the application") << "Qt" << "app" << "APP/libQtWrapper.so";
        // Where the application runs never decides what it loads.
        QTest::newRow("working directory only") << "Qt" << "cwd" << "libQtWrapper.so";
        QTest::newRow("absolute") << "/opt/x/libmine.so" << "path" << "/opt/x/libmine.so";
    }

    void wrapper()
    {
        QFETCH(QString, value);
        QFETCH(QString, placed);
        QFETCH(QString, expected);
        QTemporaryDir path, cwd;
        const QString app = QCoreApplication::applicationDirPath();
        const QString library = QStringLiteral("libQtWrapper.so");
        QString placedFile;
        if (placed == QLatin1String("path"))
            placedFile = path.filePath(library);
        else if (placed == QLatin1String("cwd"))
            placedFile = cwd.filePath(library);
        else if (placed == QLatin1String("app"))
            placedFile = app + QLatin1Char('/') + library;
        if (!placedFile.isEmpty()) {
            QFile file(placedFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd.path()));
        qputenv("WEXEL_WRAPPER_PATH", (QStringLiteral("::") + path.path() + QStringLiteral(":")).toLocal8Bit());
        findApplicationWrapper(QStringLiteral("WEXEL_WRAPPER_FOO"), value);
        QDir::setCurrent(previous);
        if (placed == QLatin1String("app"))
            QFile::remove(placedFile);
        expected.replace(QLatin1String("PATH"), path.path()).replace(QLatin1String("APP"), app);
        QCOMPARE(qEnvironmentVariable("WEXEL_WRAPPER_INITFUNC_FOO"), value + QStringLiteral("Wrapper_init"));
        QCOMPARE(qEnvironmentVariable("WEXEL_WRAPPER_FOO"), expected);
        qunsetenv("WEXEL_WRAPPER_PATH");
        qunsetenv("WEXEL_WRAPPER_FOO");
        qunsetenv("WEXEL_WRAPPER_INITFUNC_FOO");
    }

    // Key order; wrapper keys go through the lookup, the others straight in.
    void apply()
    {
        applyAttachEnvironment({ { "TST_ATTACH_B", "2" }, { "TST_ATTACH_A", "1" }, { "WEXEL_WRAPPER_BAR", "Bar" } });
        QCOMPARE(qgetenv("TST_ATTACH_A"), QByteArray("1"));
        QCOMPARE(qgetenv("TST_ATTACH_B"), QByteArray("2"));
        QCOMPARE(qgetenv("WEXEL_WRAPPER_BAR"), QByteArray("libBarWrapper.so"));
        QCOMPARE(qgetenv("WEXEL_WRAPPER_INITFUNC_BAR"), QByteArray("BarWrapper_init"));
        for (const char *name : { "TST_ATTACH_A", "TST_ATTACH_B", "WEXEL_WRAPPER_BAR", "WEXEL_WRAPPER_INITFUNC_BAR" })
            qunsetenv(name);
    }
};

QTEST_GUILESS_MAIN(tst_AttachEnvironment)

#include "tst_attachenvironment.moc"
