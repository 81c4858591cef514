#include "runnerstandin.h"
#include "samplesite.h"
#include "xvfbfixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

using namespace Wexel;

namespace {

// Cancels the wizard on its first page once the delay has passed.
const char scControlScript[] = R"(
function Controller() {}
Controller.prototype.WelcomePageCallback = function() {
    installer.setMessageBoxAutomaticAnswer("cancelInstallation", QMessageBox.Yes);
    gui.clickButton(buttons.CancelButton, DELAY);
}
)";

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A name as the class records carry it: UTF-16, big-endian.
QByteArray recordText(const char *name)
{
    QByteArray bytes;
    for (const char *c = name; *c; ++c)
        bytes.append('\0').append(*c);
    return bytes;
}

// Test data travels as "1" and the bytes two by two in UTF-16 units.
QString testDataText(const QByteArray &evenBytes)
{
    QString text = QStringLiteral("1");
    for (int i = 0; i + 1 < evenBytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(evenBytes.at(i)) | (uchar(evenBytes.at(i + 1)) << 8))));
    return text;
}

} // namespace

// The installer started with --wexel-port: runners attach on loopback one
// after the other while the wizard runs, and the wizard's end reaches the
// runner attached then.
class tst_HookAttach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void twoRunners_data();
    void twoRunners();
    void busyPort();

private:
    bool startInstaller(QProcess *installer, quint16 port, int cancelDelayMs,
                        const QProcessEnvironment &display);
    // Calls the newest hook and waits for its answer.
    FunctionCallResult<ArgumentList> call(RunnerStandInThread &runner, const QString &name,
                                          const ArgumentList &arguments);
    QByteArray wrapperLog() const { return fileText(m_wrapperLog); }

    SampleSite m_site;
    QTemporaryDir m_dir;
    QString m_wrapperLog;
};

void tst_HookAttach::initTestCase()
{
    QVERIFY2(m_site.prepare(), qPrintable(m_site.errorString()));
    QVERIFY2(m_site.makeInstaller(QUrl::fromLocalFile(m_site.repository())), qPrintable(m_site.errorString()));
    QVERIFY(m_dir.isValid());
}

bool tst_HookAttach::startInstaller(QProcess *installer, quint16 port, int cancelDelayMs,
                                    const QProcessEnvironment &display)
{
    const QString script = m_dir.filePath(QStringLiteral("control.qs"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QByteArray(scControlScript).replace("DELAY", QByteArray::number(cancelDelayMs)));
    file.close();

    m_wrapperLog = m_dir.filePath(QStringLiteral("wrapper-%1.log").arg(port));
    QProcessEnvironment environment = m_site.environment();
    const QStringList keys = display.keys();
    for (const QString &key : keys)
        environment.insert(key, display.value(key));
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_FILE"), m_wrapperLog);
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_LEVEL"), QStringLiteral("1"));
    installer->setProcessEnvironment(environment);
    installer->setProcessChannelMode(QProcess::MergedChannels);
    installer->start(m_site.installer(), { QStringLiteral("--verbose"), QStringLiteral("-d"), QStringLiteral("--script"), script,
                                           QStringLiteral("--cache-path"), m_site.cache(),
                                           QStringLiteral("--wexel-port"), QString::number(port) });
    return installer->waitForStarted(10000);
}

FunctionCallResult<ArgumentList> tst_HookAttach::call(RunnerStandInThread &runner, const QString &name,
                                                      const ArgumentList &arguments)
{
    const qsizetype before = runner.runner()->hookReplies().size();
    runner.callHook(name, arguments);
    if (!QTest::qWaitFor([&] { return runner.runner()->hookReplies().size() > before; }, 20000))
        return FunctionCallResult<ArgumentList>::error(name + QStringLiteral(": no answer"));
    return runner.runner()->hookReplies().at(before);
}

void tst_HookAttach::twoRunners_data()
{
    QTest::addColumn<bool>("xvfb");
    QTest::newRow("offscreen") << false;
    QTest::newRow("Xvfb") << true;
}

void tst_HookAttach::twoRunners()
{
    QFETCH(bool, xvfb);
    XvfbFixture server;
    QProcessEnvironment display;
    if (xvfb) {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        display = server.environment();
    } else {
        display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    QProcess installer;
    // Long enough for both runners; the wizard then ends by itself.
    QVERIFY(startInstaller(&installer, port, 8000, display));
    QVERIFY2(QTest::qWaitFor([&] { return wrapperLog().contains("Listening on port"); }, 30000),
             wrapperLog().constData());
    QVERIFY(wrapperLog().contains("Listening on port " + QByteArray::number(port) + " for incoming connections"));

    QByteArray classes;
    {
        RunnerStandInThread first;
        QVERIFY2(first.attachAndHookUp(port), wrapperLog().constData());

        const FunctionCallResult<ArgumentList> all = call(first, QStringLiteral("allClasses"), {});
        QVERIFY2(!all.isError() && all.value().size() == 1, qPrintable(all.errorMessage()));
        classes = all.value().first().toByteArray();
        // The object model's own classes, before any Qt class exists.
        for (const char *name : { "Wexel::Global", "Wexel_Array", "Wexel_Map", "DateTime", "ScreenPoint" })
            QVERIFY2(classes.contains(recordText(name)), name);

        // A text primitive goes in and comes back unchanged.
        const QString text = QStringLiteral("Gr\u00fc\u00dfe, wizard");
        const FunctionCallResult<ArgumentList> made =
            call(first, QStringLiteral("createPrimitive"), { QStringLiteral("char*"), text });
        QVERIFY2(!made.isError() && made.value().size() == 1, qPrintable(made.errorMessage()));
        const int id = made.value().first().toString().section(QLatin1Char(','), 0, 0).toInt();
        QVERIFY(id > 0);
        const FunctionCallResult<ArgumentList> back = call(first, QStringLiteral("objectToString"), { id });
        QVERIFY(!back.isError() && back.value().size() == 1);
        QCOMPARE(back.value().first().toString(), text);

        const FunctionCallResult<ArgumentList> pid = call(first, QStringLiteral("getPID"), {});
        QVERIFY(!pid.isError() && pid.value().size() == 1);
        QCOMPARE(pid.value().first().toLongLong(), installer.processId());

        const QString data = m_dir.filePath(QStringLiteral("testdata/note.bin"));
        const QByteArray bytes("wexel!");
        const FunctionCallResult<ArgumentList> put =
            call(first, QStringLiteral("testDataPut"), { data, testDataText(bytes), false });
        QVERIFY(!put.isError());
        const FunctionCallResult<ArgumentList> got = call(first, QStringLiteral("testDataGet"), { data });
        QVERIFY(!got.isError() && got.value().size() == 1);
        QCOMPARE(got.value().first().toByteArray(), bytes);

        // Answered, whatever the platform can grab.
        QVERIFY(!call(first, QStringLiteral("desktopScreenshot"), { 0 }).isError());

        first.closeConnections();
        QVERIFY2(QTest::qWaitFor([&] { return wrapperLog().contains("Uninstalling event filter for builtin-hook"); },
                                 20000),
                 wrapperLog().constData());
        QCOMPARE(first.runner()->sendCount(QStringLiteral("appAboutToExit")), 0);
    }

    RunnerStandInThread second;
    QVERIFY2(second.attachAndHookUp(port), wrapperLog().constData());
    const FunctionCallResult<ArgumentList> again = call(second, QStringLiteral("allClasses"), {});
    QVERIFY(!again.isError() && again.value().size() == 1);
    QCOMPARE(again.value().first().toByteArray(), classes);

    // The control script cancels; the wizard's end reaches the runner once.
    QVERIFY(installer.waitForFinished(40000));
    const QByteArray output = installer.readAll();
    QVERIFY2(installer.exitStatus() == QProcess::NormalExit && installer.exitCode() == 3, output.constData());
    QVERIFY2(output.contains("Attach to wexel port " + QByteArray::number(port) + " succeeded:  true"),
             output.constData());
    QVERIFY(QTest::qWaitFor([&] { return second.runner()->sendCount(QStringLiteral("appAboutToExit")) > 0; }, 10000));
    QTest::qWait(200);
    QCOMPARE(second.runner()->sendCount(QStringLiteral("appAboutToExit")), 1);

    const QByteArray log = wrapperLog();
    QCOMPARE(log.count("Attached to AUT from 127.0.0.1:"), 2);
    QCOMPARE(log.count("Installing event filter for builtin-hook"), 2);
    QCOMPARE(log.count("Installing atexit() handler to catch AUT shutdown"), 1);
}

// A port in use leaves the installer without a hook, working as without
// the option.
void tst_HookAttach::busyPort()
{
    QTcpServer busy;
    QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
    const quint16 port = busy.serverPort();
    QProcessEnvironment display;
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess installer;
    QVERIFY(startInstaller(&installer, port, 500, display));
    QVERIFY(installer.waitForFinished(40000));
    const QByteArray output = installer.readAll();
    QVERIFY2(installer.exitStatus() == QProcess::NormalExit && installer.exitCode() == 3, output.constData());
    QVERIFY2(output.contains("Attach to wexel port " + QByteArray::number(port) + " succeeded:  false"),
             output.constData());
    const QByteArray log = wrapperLog();
    QVERIFY2(log.contains("Could not listen on port " + QByteArray::number(port)
                          + " for incoming connections, attaching to this process will not work."),
             log.constData());
    QVERIFY(!log.contains("Installing event filter"));
}

int main(int argc, char *argv[])
{
    int grabbed = 0;
    if (XvfbFixture::grabMode(argc, argv, &grabbed))
        return grabbed;
    QCoreApplication app(argc, argv);
    tst_HookAttach test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hookattach.moc"
