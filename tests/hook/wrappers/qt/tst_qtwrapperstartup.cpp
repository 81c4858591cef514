#include "attachwatchersocket.h"
#include "hook.h"
#include "inspector.h"
#include "createplatformplugin.h"
#include "nativeinterface.h"
#include "nullplatformplugin.h"
#include "replaycommand.h"
#include "qtwrapper.h"
#include "qtwrapperinitevent.h"
#include "qtwrapperregistration.h"
#include "qtwrapperstartup.h"
#include "runnerstandin.h"
#include "wrapperconfig.h"
#include "wrapperlog.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <csignal>

using namespace Wexel;
using namespace Wexel::QtWrapper;

namespace {

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first part missing from whole, or found only before the part ahead
// of it; empty when all come in order.
template<typename Whole, typename Part>
Part firstOutOfOrder(const Whole &whole, const QList<Part> &parts)
{
    qsizetype at = 0;
    for (const Part &part : parts) {
        const qsizetype found = whole.indexOf(part, at);
        if (found < 0)
            return part;
        at = found;
    }
    return Part();
}

constexpr Qt::UIEffect scEffects[] = { Qt::UI_General, Qt::UI_AnimateMenu, Qt::UI_FadeMenu,
                                       Qt::UI_AnimateCombo, Qt::UI_AnimateTooltip, Qt::UI_FadeTooltip };

} // namespace

// The hook's start in a Qt application: the attach port, a runner's
// attach, the registration, the event callback and a second runner.
class tst_QtWrapperStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void callbackWithoutAdapter();
    void attachTwice();
    void nullPlatformPlugin();
    void children_data();
    void children();

private:
    QByteArray log() const { return fileText(m_log); }
    bool waitForLog(const QByteArray &text, int count = 1) const
    {
        return QTest::qWaitFor([&] { return log().count(text) >= count; }, 20000);
    }

    QTemporaryDir m_dir;
    QString m_log;
};

void tst_QtWrapperStartup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log = m_dir.filePath(QStringLiteral("wrapper.log"));
    // Read once, at the hook's first log line.
    qputenv("WEXEL_LOG_WRAPPER_FILE", QFile::encodeName(m_log));
    qputenv("WEXEL_LOG_WRAPPER_LEVEL", "1");
}

// Before the first attach Qt delivers every event itself.
void tst_QtWrapperStartup::callbackWithoutAdapter()
{
    QVERIFY(!Application::self());
    QObject receiver;
    QEvent event(QEvent::User);
    bool handled = false;
    void *data[] = { &receiver, &event, &handled };
    QVERIFY(!qtEventNotifyCallback(data));
    QVERIFY(!handled);
}

void tst_QtWrapperStartup::attachTwice()
{
    // Offscreen starts with the effects off: on first, so that the start
    // has something to switch off.
    for (Qt::UIEffect effect : scEffects)
        QApplication::setEffectEnabled(effect, true);
    QVERIFY(QGuiApplication::desktopSettingsAware());

    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    qputenv("WEXEL_ATTACHABLE_PORT", QByteArray::number(port) + "junk");
    Application::s_builtin_hooked = true;
    qtwrapper_initialize(true, new WrapperLog(std::string(), "<stderr>", 0), true);

    // Read with atoi, then emptied for the children.
    QVERIFY(qEnvironmentVariableIsSet("WEXEL_ATTACHABLE_PORT"));
    QVERIFY(qgetenv("WEXEL_ATTACHABLE_PORT").isEmpty());
    QVERIFY(attachWatcher());
    QCOMPARE(attachWatcher()->port(), port);
    QVERIFY(attachedToApplication());
    QVERIFY2(log().contains("Listening on port " + QByteArray::number(port) + " for incoming connections"),
             log().constData());
    QVERIFY(log().contains("QObject lifetime tracking is disabled"));
    // Only the port: no adapter, no classes, no callback.
    QVERIFY(!Application::self());
    QVERIFY(registrationRows().isEmpty());

    RunnerStandInThread runner;
    QVERIFY2(runner.attachAndHookUp(port), log().constData());
    QVERIFY(log().contains("Installing event filter for builtin-hook"));
    QVERIFY(Hook::instance());
    Application *adapter = Application::self();
    QVERIFY(adapter);
    QVERIFY(Hook::instance()->attached());

    const QByteArray first = log();
    const QList<QByteArray> inOrder = { "Attached to AUT from 127.0.0.1:",
                                        "Installing atexit() handler to catch AUT shutdown",
                                        "Object Highlighter tooltip style: Type name",
                                        "QPA replay delay: 20ms",
                                        "Disabling Qt UI effects (if possible)",
                                        "Installing event filter for builtin-hook" };
    const QByteArray lineOut = firstOutOfOrder(first, inOrder);
    QVERIFY2(lineOut.isEmpty(), (lineOut + " missing or out of order in\n" + first).constData());
    for (Qt::UIEffect effect : scEffects)
        QVERIFY2(!QApplication::isEffectEnabled(effect), qPrintable(QString::number(effect)));
    QVERIFY(QGuiApplication::desktopSettingsAware());
    QCOMPARE(adapter->platformPlugin()->name(), QStringLiteral("qpa"));
    // Replayed input waits what the configuration says.
    QCOMPARE(ReplayCommand::defaultDelay(), unsigned(adapter->wrapperConfig()->replayDelay()));

    // The registration's families in their order.
    const QStringList rows = registrationRows();
    const QStringList milestones = { "initQtTypes: wexelqtwrapper_init",
                                     "initQtTypes: wrapClass QWindow",
                                     "registerScriptTypes: addQtPropertyDelegates",
                                     "registerScriptTypes: appwrapperinit",
                                     "registerScriptTypes: registerNativeFunctions",
                                     "registerScriptTypes: registerClipboardFunctions",
                                     "registerScriptTypes: StdWrapper::init",
                                     "registerScriptTypes: registerTypes",
                                     "registerScriptTypes: registerConsoleFunctions",
                                     "registerScriptTypes: initQtEvents",
                                     "initQtFunctions: initQtTableInterface",
                                     "initQtDelegates: ToplevelDelegate Wexel::ToplevelQt, QObjectHierarchyDelegate "
                                     "QObject, QObjectDumpObjectTreeDelegate QObject",
                                     "initQtDelegates: window delegates",
                                     "initQtDelegates: QVariant conversion, cast",
                                     "initQtDelegates: ApplicationEventDelegate",
                                     "registerScriptTypes: initQWindowContainerDelegates",
                                     "registerScriptTypes: setupQWindowFunctions",
                                     "registerScriptTypes: initQListClasses",
                                     "registerScriptTypes: QString nature" };
    const QString rowOut = firstOutOfOrder(rows, milestones);
    QVERIFY2(rowOut.isEmpty(), qPrintable(rowOut + QLatin1String(" missing or out of order in\n")
                                          + rows.join(QLatin1Char('\n'))));
    QCOMPARE(QSet<QString>(rows.cbegin(), rows.cend()).size(), rows.size());
    const int classes = Inspector::self()->numClasses();

    // The runner leaves: its hook goes and the callback with it.
    Hook *firstHook = Hook::instance();
    QPointer<Hook> watched(firstHook);
    runner.closeConnections();
    QVERIFY(QTest::qWaitFor([&] { return watched.isNull(); }, 20000));
    QVERIFY2(waitForLog("Uninstalling event filter for builtin-hook"), log().constData());

    // A second runner gets a new hook over its own socket; the adapter, the
    // configuration and the registration stay.
    RunnerStandInThread second;
    QVERIFY2(second.attachAndHookUp(port), log().constData());
    QCOMPARE(log().count("Installing event filter for builtin-hook"), 2);
    QVERIFY(Hook::instance());
    QCOMPARE(Application::self(), adapter);
    QCOMPARE(registrationRows(), rows);
    QCOMPARE(Inspector::self()->numClasses(), classes);
    QCOMPARE(log().count("Attached to AUT from 127.0.0.1:"), 2);
    // Read at the first pass and once for the adapter.
    QCOMPARE(log().count("Loading Qt Wrapper configuration from"), 2);
    QCOMPARE(log().count("Installing atexit() handler"), 1);
    QCOMPARE(second.runner()->sendCount(QStringLiteral("subprocessHooked")), 1);

    QPointer<Hook> secondHook(Hook::instance());
    second.closeConnections();
    QVERIFY(QTest::qWaitFor([&] { return secondHook.isNull(); }, 20000));
    QVERIFY(waitForLog("Uninstalling event filter for builtin-hook", 2));
}

// Without a native layer every native call gives the plug-in's reason.
void tst_QtWrapperStartup::nullPlatformPlugin()
{
    const QString expected = QStringLiteral("Not supported in terminal applications");
    const std::unique_ptr<PlatformPlugin> plugin(new NullPlatformPlugin(expected));
    QCOMPARE(plugin->name(), QStringLiteral("null"));
    NativeInterface *native = plugin->nativeInterface();
    QVERIFY(native);
    const QList<FunctionCallResult<void>> results = {
        native->pointerMove(NativePoint(1, 2, 0)),
        native->pointerButton(MouseButton::Value(1), true, NativePoint(1, 2, 0), 1),
        native->keyboardPressRelease(QStringLiteral("a"), true),
        native->wheelRoll(1),
    };
    for (const FunctionCallResult<void> &result : results) {
        QVERIFY(result.isError());
        QCOMPARE(result.errorMessage(), expected);
    }
    const FunctionCallResult<Screenshot> shot = native->desktopScreenshot(NativeRect(0, 0, 10, 10), 0);
    QVERIFY(shot.isError());
    QCOMPARE(shot.errorMessage(), expected);
}

// Cases that need a process of their own: the start-up's state is the
// process's.
void tst_QtWrapperStartup::children_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("coverage");
    QTest::addColumn<int>("crashSignal");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("replayDelayLines");

    QTest::newRow("GUI coverage: start once") << "twice" << QByteArray("1") << 0 << QList<QByteArray>() << 1;
    QTest::newRow("no GUI coverage: every start") << "twice" << QByteArray("0") << 0 << QList<QByteArray>()
                                                  << 2;
    QTest::newRow("native mouse recording configured")
        << "nativemouse" << QByteArray() << int(SIGABRT)
        << QList<QByteArray>{ "Recording native mouse commands via the RecordNativeMouseCommands setting is no "
                              "longer supported. Contact support if you rely on this feature." }
        << 0;
    QTest::newRow("attachable port beyond 16 bits")
        << "bigport" << QByteArray() << 0
        << QList<QByteArray>{ "Could not listen on port 70000 for incoming connections, attaching to this "
                              "process will not work." }
        << 0;
    QTest::newRow("start event dropped")
        << "dropped" << QByteArray() << 0
        << QList<QByteArray>{ "QtWrapperInitEvent deleted too early, starting reposting thread",
                              "Posting QtWrapperInitEvent once again" }
        << 1;
}

void tst_QtWrapperStartup::children()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, coverage);
    QFETCH(int, crashSignal);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, replayDelayLines);

    const QString childLog = m_dir.filePath(mode + QString::fromLatin1(coverage) + QStringLiteral(".log"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_FILE"), childLog);
    environment.insert(QStringLiteral("WEXEL_GUI_COVERAGE"), QString::fromLatin1(coverage));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--child"), mode, m_dir.filePath(QStringLiteral("config-") + mode + QStringLiteral(".ini")) });
    QVERIFY(child.waitForFinished(30000));
    const QByteArray text = fileText(childLog);
    const QByteArray output = child.readAllStandardError() + text;
    if (crashSignal) {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), crashSignal);
    } else {
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
    for (const QByteArray &line : lines)
        QVERIFY2(text.contains(line), output.constData());
    QCOMPARE(text.count("QPA replay delay: 20ms"), replayDelayLines);
}

namespace {

// The child's side of children().
int runChild(const QString &mode, const QString &configPath)
{
    const std::unique_ptr<WrapperLog> log(WrapperLog::createWrapperLog(std::string()));
    if (mode == QLatin1String("twice")) {
        auto *adapter = new Application(false);
        adapter->setWrapperConfig(createWrapperConfig());
        adapter->qtwrapperinit(log.get());
        const QStringList rows = registrationRows();
        adapter->qtwrapperinit(log.get());
        // Registered once, however often the start runs.
        return registrationRows() == rows && !rows.isEmpty() ? 0 : 1;
    }
    if (mode == QLatin1String("nativemouse")) {
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly))
            return 2;
        config.write("[General]\nRecordNativeMouseCommands = \"QWidget\"\n");
        config.close();
        setWrapperConfigFilePath(configPath);
        qtwrapper_initialize_impl(false, log.get(), true, -1);
        return 1;
    }
    if (mode == QLatin1String("bigport")) {
        // Not cut to its low 16 bits, 4464.
        qputenv("WEXEL_ATTACHABLE_PORT", "70000");
        qtwrapper_initialize(true, log.get(), true);
        return attachWatcher() || Application::self() ? 1 : 0;
    }
    if (mode == QLatin1String("dropped")) {
        auto *adapter = new Application(false);
        adapter->setWrapperConfig(createWrapperConfig());
        // The start event carries a log of its own, here the same file.
        QtWrapperInitEvent::postNewEvent(log.get());
        QCoreApplication::removePostedEvents(adapter, QtWrapperInitEvent::EventType);
        const bool started = QTest::qWaitFor([] { return !registrationRows().isEmpty(); }, 20000);
        return started ? 0 : 1;
    }
    return 3;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    tst_QtWrapperStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtwrapperstartup.moc"
