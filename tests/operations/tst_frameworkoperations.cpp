/*
 * Checks what init() sets up and how three operations behave that do more than handle files:
 * MinimumProgress, FakeStopProcessForUpdate and License. For init() the program starts itself
 * again with an environment variable set; main() then runs initHelper() in place of the tests, and
 * the parent compares the printed lines. The other tests use the operations directly, two of them
 * without a package manager core, to see the refusals.
 */
#include "fakestopprocessforupdateoperation.h"
#include "init.h"
#include "licenseoperation.h"
#include "minimumprogressoperation.h"
#include "operationfixture.h"

#include <QtCore/QLibraryInfo>
#include <QtTest/QtTest>

#include <cstdio>

using namespace Tavlo;
using namespace OperationFixture;

namespace {

// Helper mode: the registrations and the log routing after init().
int initHelper()
{
    // Must come first: the lookups below depend on the operations, resources and log routing that
    // it sets up.
    init();
    for (const char *name : {"Copy", "Move", "Delete", "Mkdir", "Rmdir", "License", "MinimumProgress",
                             "FakeStopProcessForUpdate", "ElevatedExecute", "license"}) {
        std::unique_ptr<LumoUpdater::UpdateOperation> operation(
            LumoUpdater::UpdateOperationFactory::instance().create(QString::fromLatin1(name), nullptr));
        // Prints the name asked for beside the one the operation gives itself, or "-" where the
        // factory has none, as expected for "ElevatedExecute" and the lower-case "license".
        std::printf("%s %s\n", name, operation ? qPrintable(operation->name()) : "-");
    }
    // The built-in Qt configuration keeps the Qt library's own plugin
    // folder (not the application's); the images are PNG data (the .ico and
    // .icns hold one PNG image each).
    std::printf("plugins %s\n", QLibraryInfo::path(QLibraryInfo::PluginsPath) == QStringLiteral(TAVLO_QT_PLUGINS)
                                   ? "kept" : qPrintable(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
    for (const char *name : {"qt/etc/qt.conf", "installer.png", "installer.ico", "installer.icns",
                             "install.png", "uninstall.png", "keepinstalled.png", "keepuninstalled.png",
                             "warning.png", "warning@2x.png", "search.png", "search@2x.png",
                             "Notification-Type.png", "Notification-Type@2x.png"}) {
        // A resource that cannot be opened is given the content "-", which matches neither test
        // below and so prints "-" as its kind.
        QFile file(QStringLiteral(":/") + QLatin1String(name));
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("-");
        // The PNG signature is searched for anywhere in the content, not just at the start,
        // because the icon containers put their own header before the image.
        std::printf("%s %s\n", name, content.contains("[Paths]") ? "paths" : content.contains("\x89PNG\r\n") ? "png" : "-");
    }
    // Standard output is buffered when it goes to a pipe. Flushing it here keeps the table ahead
    // of the probe message, whichever stream the log uses, and the parent requires its output to
    // start with that table.
    std::fflush(stdout);
    qWarning("probe after init");
    return 0;
}

} // namespace

class tst_FrameworkOperations : public QObject
{
    Q_OBJECT

private slots:
    void initRegistersAndRoutesLog()
    {
        // A separate process keeps the effects of init() away from the other tests.
        // licenseRefusals(), for one, relies on QtTest's own message handling for ignoreMessage().
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVLO_TEST_HELPER", "init");
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(process.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        QVERIFY2(out.startsWith("Copy Copy\nMove Move\nDelete Delete\nMkdir Mkdir\nRmdir Rmdir\n"
                                "License License\nMinimumProgress MinimumProgress\n"
                                "FakeStopProcessForUpdate FakeStopProcessForUpdate\n"
                                "ElevatedExecute -\nlicense -\n"
                                "plugins kept\nqt/etc/qt.conf paths\ninstaller.png png\ninstaller.ico png\ninstaller.icns png\n"
                                "install.png png\nuninstall.png png\nkeepinstalled.png png\n"
                                "keepuninstalled.png png\nwarning.png png\nwarning@2x.png png\nsearch.png png\n"
                                "search@2x.png png\nNotification-Type.png png\nNotification-Type@2x.png png\n"),
                 qPrintable(out));
        // Both streams are joined, so the check holds whether the log goes to standard output or
        // to standard error. The pattern expects a number in brackets before the level, as in
        // "[12] Warning: probe after init".
        const QString all = out + QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(QRegularExpression("\\[\\d+\\] Warning: probe after init").match(all).hasMatch(),
                 qPrintable(all));
    }

    void minimumProgress()
    {
        MinimumProgressOperation operation;
        QCOMPARE(operation.name(), QString("MinimumProgress"));
        operation.setValue("component", "A");
        QSignalSpy spy(&operation, &MinimumProgressOperation::progressChanged);
        operation.backup();
        QVERIFY(operation.performOperation());
        QVERIFY(operation.undoOperation());
        // Three calls give two signals, and both carry 1.0: undoing also reports full progress
        // rather than going back to 0.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toDouble(), 1.0);
        QCOMPARE(spy.at(1).at(0).toDouble(), 1.0);
        // The stored form has an "arguments" element even though none were set, and a "values"
        // element with the single value given above, together with its type.
        const QDomElement root = operation.toXml().documentElement();
        QCOMPARE(root.childNodes().count(), 2);
        QVERIFY(!root.firstChildElement("arguments").isNull());
        QVERIFY(!root.firstChildElement("arguments").hasChildNodes());
        const QDomNodeList values = root.firstChildElement("values").childNodes();
        QCOMPARE(values.count(), 1);
        const QDomElement value = values.at(0).toElement();
        QCOMPARE(value.attribute("name"), QString("component"));
        QCOMPARE(value.attribute("type"), QString("QString"));
        QCOMPARE(value.text(), QString("A"));
    }

    void fakeStopWithoutCore_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");

        QTest::newRow("none") << QStringList() << 1
            << "Invalid arguments in FakeStopProcessForUpdate: 0 arguments given, exactly 1 arguments expected.";
        QTest::newRow("two") << QStringList{"a", "b"} << 1
            << "Invalid arguments in FakeStopProcessForUpdate: 2 arguments given, exactly 1 arguments expected.";
        // One argument passes the count check, so this row gets as far as looking for the core.
        QTest::newRow("no core") << QStringList{"/opt/a/bin/app"} << 128 << "Cannot get package manager core.";
    }

    void fakeStopWithoutCore()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);

        FakeStopProcessForUpdateOperation operation;
        operation.setArguments(arguments);
        // Performing succeeds for every row, even with a wrong number of arguments. The refusal
        // comes from undo, so the code and message are read after it.
        QVERIFY(operation.performOperation());
        QVERIFY(!operation.undoOperation());
        QCOMPARE(operation.error(), code);
        QCOMPARE(operation.errorString(), message);
    }

    void licenseRefusals_data()
    {
        QTest::addColumn<QVariantMap>("licenses");
        QTest::addColumn<QString>("message");

        QTest::newRow("no licences") << QVariantMap() << "No license files found to copy.";
        // The licences are checked before the core, so this row needs one entry to reach the
        // second refusal.
        QTest::newRow("no core") << QVariantMap{{"a.txt", "text"}}
                                 << "Needed installer object in License operation is empty.";
    }

    void licenseRefusals()
    {
        QFETCH(QVariantMap, licenses);
        QFETCH(QString, message);

        LicenseOperation operation;
        operation.setValue("licenses", licenses);
        QVERIFY(!operation.performOperation());
        QCOMPARE(operation.error(), 128);
        QCOMPARE(operation.errorString(), message);
        // Undo without licences only warns and still succeeds. The expected warning has to be
        // announced before the call, and QtTest fails the test if it does not appear.
        if (licenses.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, "No license files found to delete.");
            QVERIFY(operation.undoOperation());
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The variable is looked at before any test runs. Otherwise the child process would run the
    // whole suite and start yet another child from initRegistersAndRoutesLog(). The application
    // object comes first because applicationFilePath() needs it.
    if (qgetenv("TAVLO_TEST_HELPER") == "init")
        return initHelper();
    tst_FrameworkOperations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frameworkoperations.moc"
