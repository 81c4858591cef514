#include "runnerstandin.h"
#include "samplesite.h"
#include "xvfbfixture.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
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

// The object id of a call's answer; 0 for none.
int idOf(const FunctionCallResult<ArgumentList> &reply)
{
    return reply.isError() || reply.value().isEmpty()
        ? 0
        : reply.value().first().toString().section(QLatin1Char(','), 0, 0).toInt();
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
    void recordsWizardInput();
    void plainPort();

private:
    bool startInstaller(QProcess *installer, quint16 port, int cancelDelayMs,
                        const QProcessEnvironment &display);
    // Calls the newest hook and waits for its answer.
    FunctionCallResult<ArgumentList> call(RunnerStandInThread &runner, const QString &name,
                                          const ArgumentList &arguments);
    QByteArray wrapperLog() const { return fileText(m_wrapperLog); }
    // The id of the object the name finds, once it is there; 0 when it
    // never is.
    int findObject(RunnerStandInThread &runner, const QString &name);
    // Pressed and released in the middle of the object's screen rectangle:
    // native input, as the user's.
    bool clickObject(RunnerStandInThread &runner, int id);
    // Records a click on Next, a click into the target directory and "abc"
    // typed there, as the user would, and gives the recorded calls, with
    // the arguments' names when asked for.
    QStringList recordWizardTyping(RunnerStandInThread &runner, bool names);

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
    return runner.callAndWait(name, arguments);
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
    // The second runner ends the wizard; the script's cancel never comes.
    QVERIFY(startInstaller(&installer, port, 120000, display));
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

    // Quit as the user would; the wizard's end reaches the runner once.
    second.sendToHook(QStringLiteral("namingScheme"), {1});
    second.sendToHook(QStringLiteral("objectDescriptorData"), {QByteArrayLiteral("<objectdescriptors/>")});
    const int quit = findObject(second, QStringLiteral("{type='QPushButton' name='qt_wizard_cancel' visible='true'}"));
    QVERIFY2(quit > 0 && clickObject(second, quit), wrapperLog().constData());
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

// A runner records while the user works the wizard: a click on Next and
// typing into the target directory arrive as calls.
void tst_HookAttach::recordsWizardInput()
{
    QProcessEnvironment display;
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    QProcess installer;
    // The test ends the installer; the script's cancel never comes.
    QVERIFY(startInstaller(&installer, port, 120000, display));
    QVERIFY2(QTest::qWaitFor([&] { return wrapperLog().contains("Listening on port"); }, 30000),
             wrapperLog().constData());
    RunnerStandInThread runner;
    QVERIFY2(runner.attachAndHookUp(port), wrapperLog().constData());

    // Calls, then one-way messages, in this order on one connection.
    for (const auto &[name, arguments] : QList<QPair<QString, ArgumentList>>{
             {QStringLiteral("enableEventCompression"), {QStringLiteral("*"), true}},
             {QStringLiteral("setAllowKeyEventCompression"), {QStringLiteral("QLineEdit"), true}}}) {
        const FunctionCallResult<ArgumentList> done = call(runner, name, arguments);
        QVERIFY2(!done.isError(), qPrintable(name + QStringLiteral(": ") + done.errorMessage()));
    }
    const QStringList calls = recordWizardTyping(runner, false);
    const QString all = calls.join(QLatin1String("; "));
    // The click on Next, then the line edit's click and the typing.
    QVERIFY2(calls.size() == 3, qPrintable(all));
    QVERIFY2(calls.at(0).startsWith(QLatin1String("clickButton(")), qPrintable(all));
    QVERIFY2(calls.at(1).contains(QRegularExpression(QStringLiteral("^mouseClick\\(.*TargetDirectoryLineEdit, "))),
             qPrintable(all));
    QVERIFY2(calls.at(2).contains(QRegularExpression(QStringLiteral("^type\\(.*TargetDirectoryLineEdit, abc\\)$"))),
             qPrintable(all));
    installer.kill();
    installer.waitForFinished(10000);
}

int tst_HookAttach::findObject(RunnerStandInThread &runner, const QString &name)
{
    int id = 0;
    // A miss leaves id 0, which the caller checks.
    (void)QTest::qWaitFor([&] {
        id = idOf(call(runner, QStringLiteral("objectFind"), {name}));
        return id > 0;
    }, 20000);
    return id;
}

bool tst_HookAttach::clickObject(RunnerStandInThread &runner, int id)
{
    const int bounds = idOf(call(runner, QStringLiteral("objectGlobalBounds"), {id}));
    if (bounds <= 0)
        return false;
    for (const bool pressed : {true, false}) {
        const FunctionCallResult<ArgumentList> done =
            call(runner, QStringLiteral("mousePress"), {bounds, 1, 0, 0, 0, 0, true, pressed});
        if (done.isError() || done.value().isEmpty() || !done.value().first().toBool())
            return false;
    }
    return true;
}

QStringList tst_HookAttach::recordWizardTyping(RunnerStandInThread &runner, bool names)
{
    // Objects named by their place in the tree.
    runner.sendToHook(QStringLiteral("namingScheme"), {1});
    runner.sendToHook(QStringLiteral("objectDescriptorData"), {QByteArrayLiteral("<objectdescriptors/>")});
    runner.sendToHook(QStringLiteral("setEventRecordingEnabled"), {true});
    const int next = findObject(runner, QStringLiteral("{type='QPushButton' text='&Next' visible='true'}"));
    if (next <= 0 || !clickObject(runner, next))
        return {QStringLiteral("<no Next>")};
    const int edit = findObject(runner, QStringLiteral("{type='QLineEdit' name='TargetDirectoryLineEdit' visible='true'}"));
    if (edit <= 0 || !clickObject(runner, edit))
        return {QStringLiteral("<no target directory>")};
    for (const char *key : {"a", "b", "c"}) {
        for (const bool pressed : {true, false}) {
            if (call(runner, QStringLiteral("keyPress"), {QString::fromLatin1(key), pressed}).isError())
                return {QStringLiteral("<no keys>")};
        }
    }
    runner.sendToHook(QStringLiteral("stopRecord"), {});
    if (!QTest::qWaitFor([&] { return runner.runner()->sendCount(QStringLiteral("recordingSubmitted")) > 0; },
                         20000))
        return {QStringLiteral("<no recording>")};

    return runner.runner()->recordedCalls(names);
}

// As a user starts it: the port and nothing else, no control script, no
// debug output. A runner attaches, names a wrapper library of its own, and
// records typing, which the built-in configuration compresses into one call.
void tst_HookAttach::plainPort()
{
    // Found beside the installer, as a runner names it.
    const QString library = QFileInfo(m_site.installer()).dir().filePath(QStringLiteral("libwexelmarkerWrapper.so"));
    QFile::remove(library);
    QVERIFY(QFile::copy(QStringLiteral(RUNNER_MARKER_LIBRARY), library));
    const QString marker = m_dir.filePath(QStringLiteral("plain-marker.txt"));

    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    QProcess installer;
    QProcessEnvironment environment = m_site.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    installer.setProcessEnvironment(environment);
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(m_site.installer(), {QStringLiteral("--wexel-port"), QString::number(port)});
    QVERIFY(installer.waitForStarted(10000));
    QByteArray output;
    const auto outputSoFar = [&] { return output += installer.readAll(); };
    const bool listening = RunnerStandIn::waitForAttachPort(port, 30000);
    QVERIFY2(listening, outputSoFar().constData());

    RunnerStandInThread runner;
    QVERIFY2(runner.attachAndHookUp(port, 30000,
                                    "WEXEL_NUM_WRAPPERS=2\nWEXEL_WRAPPER_0=wexelmarker\nWEXEL_WRAPPER_1=nowhere\n"
                                    "WEXEL_TEST_MARKER_FILE="
                                        + QFile::encodeName(marker) + "\n"),
             outputSoFar().constData());
    QCOMPARE(fileText(marker), QByteArray("runner\n"));

    const QStringList calls = recordWizardTyping(runner, true);
    const QString all = calls.join(QLatin1String("; "));
    QVERIFY2(calls.size() == 3, qPrintable(all));
    QVERIFY2(calls.at(0).startsWith(QLatin1String("clickButton(")), qPrintable(all));
    // Each argument under its own name.
    QVERIFY2(calls.at(1).contains(QRegularExpression(
                 QStringLiteral("^mouseClick\\(.*TargetDirectoryLineEdit, x=\\d+, y=\\d+, modifier=[^,]*, button=.*\\)$"))),
             qPrintable(all));
    QVERIFY2(calls.at(2).contains(QRegularExpression(QStringLiteral("^type\\(.*TargetDirectoryLineEdit, text=abc\\)$"))),
             qPrintable(all));

    installer.kill();
    installer.waitForFinished(10000);
    outputSoFar();
    QVERIFY2(!output.contains("Trying to register PropertyValue Delegate for unknown Class"), output.constData());
    QVERIFY2(output.contains("Going to load 2 Application Wrappers"), output.constData());
    QVERIFY2(output.contains("Loading Application Wrapper '" + QFile::encodeName(library)
                             + "' with init function 'wexelmarkerWrapper_init'"),
             output.constData());
    // A library that is nowhere says so and is all that is missing.
    QVERIFY2(output.contains("Loading Application Wrapper 'libnowhereWrapper.so' failed: "), output.constData());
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
