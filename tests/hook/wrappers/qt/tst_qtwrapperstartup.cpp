#include "attachwatchersocket.h"
#include "emulation.h"
#include "hook.h"
#include "ipchandshake.h"
#include "ipcmessage.h"
#include "inspector.h"
#include "createplatformplugin.h"
#include "nativeinterface.h"
#include "nullplatformplugin.h"
#include "replaycommand.h"
#include "qtwrapper.h"
#include "qtwrapperinitevent.h"
#include "qtwrapperregistration.h"
#include "qtwrapperstartup.h"
#include "ipc.h"
#include "runnerstandin.h"
#include "tcpmessagechannel.h"
#include "wrapperconfig.h"
#include "wrapperlog.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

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

// A runner written with plain sockets, on a thread of its own, that makes
// the attach fail in one way and tells whether the GUI thread turned while
// it made the hook wait: the test's timer sets guiTurned whenever
// waitingOnHook is set.
struct FailingRunner
{
    // NoInitDone: the handshake done, then never "initDone". StopReading:
    // "initDone", then calls with large replies, which it does not read
    // until the hook is gone.
    enum Handshake { Refuse, Silent, Trickle, NoInitDone, StopReading };

    QByteArray environment; // the lines, without the closing empty one
    bool trickleEnvironment = false;
    Handshake handshake = Refuse;
    int trickleDelayMs = 300;

    std::atomic<bool> waitingOnHook{false};
    std::atomic<bool> hookGone{false};
    std::atomic<bool> guiTurned{false};
    std::atomic<bool> guiTurnedWhileWaiting{false};
    std::atomic<bool> closedByHook{false};
    std::atomic<bool> sentEverything{false};
    // Set by the test while the hook has output it could not write, and
    // counted up at each turn of the GUI thread.
    std::atomic<bool> backlogged{false};
    std::atomic<int> turns{0};
    std::atomic<bool> done{false};

    void run(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (handshake == StopReading) {
            // Small, so that the replies fill what lies between quickly.
            const int size = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && readHello(fd))
            attempt(fd);
        guiTurnedWhileWaiting = guiTurned.load();
        ::close(fd);
        done = true;
    }

private:
    bool readHello(int fd)
    {
        char hello[18];
        for (size_t got = 0; got < sizeof hello;) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20000) <= 0)
                return false;
            const ssize_t n = ::recv(fd, hello + got, sizeof hello - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return QByteArray(hello, sizeof hello) == "wexelattachwatcher";
    }

    // Reads what is there within the time; false once the hook has closed.
    bool drain(int fd, int timeoutMs)
    {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0)
            return true;
        char scratch[4096];
        if (::recv(fd, scratch, sizeof scratch, 0) > 0)
            return true;
        closedByHook = true;
        return false;
    }

    // Byte by byte, reading between; false once the hook has closed.
    bool trickle(int fd, const QByteArray &bytes)
    {
        waitingOnHook = true;
        for (const char byte : bytes) {
            if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1 || !drain(fd, trickleDelayMs))
                return false;
        }
        return true;
    }

    // One unchunked message from the runner (1) to the hook (2).
    static QByteArray message(quint32 type, qint32 callId, const QString &name)
    {
        IPCMessage::Header header;
        header.destination = 2;
        header.type = type;
        header.source = 1;
        header.callId = callId;
        QByteArray bytes = IPCMessage::createHeader(header);
        QByteArray body;
        QDataStream stream(&body, QIODevice::WriteOnly);
        stream.setVersion(IPCMessage::StreamVersion);
        IPCMessage::writeCall(stream, name, {});
        bytes += body;
        const quint32 length = quint32(bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes[i] = char(length >> (24 - 8 * i));
        return bytes;
    }

    static bool sendAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Reads nothing until the test has seen the hook go.
    void stopReading(int fd)
    {
        // As a runner does: "initDone" answers the hook-up's first messages.
        if (!drain(fd, 20000))
            return;
        if (!sendAll(fd, message(IPCMessage::SendMessage, 1, QStringLiteral("initDone"))) || !drain(fd, 20000))
            return;
        // Each reply holds every script class, megabytes with the Qt API's.
        // One call at a time until the hook holds back output: calls sent at
        // once are answered in one go, and on a busy machine that takes
        // longer than the hook waits for a runner that stopped reading.
        for (int id = 2; id < 42 && !backlogged; ++id) {
            if (!sendAll(fd, message(IPCMessage::CallMessage, id, QStringLiteral("allClasses"))))
                return;
            // Until the GUI thread has turned since: the call is answered.
            const int seen = turns;
            QDeadlineTimer pause(scaledTimeout(2000));
            while (!backlogged && turns < seen + 2 && !pause.hasExpired())
                QThread::msleep(10);
        }
        waitingOnHook = true;
        QDeadlineTimer deadline(scaledTimeout(15000));
        while (!hookGone && !deadline.hasExpired())
            QThread::msleep(10);
    }

    // The watcher's "ok" and the hook's first handshake message: only then
    // is the socket the hook's.
    static bool readOkAndHandshake(int fd)
    {
        QByteArray got;
        for (;;) {
            if (got.size() >= 6) {
                const QByteArray frame = got.mid(2);
                const quint32 length = (quint32(quint8(frame[0])) << 24) | (quint32(quint8(frame[1])) << 16)
                    | (quint32(quint8(frame[2])) << 8) | quint32(quint8(frame[3]));
                if (!got.startsWith("ok"))
                    return false;
                if (quint32(frame.size()) >= length)
                    return true;
            }
            pollfd entry{fd, POLLIN, 0};
            char scratch[4096];
            if (::poll(&entry, 1, 20000) <= 0)
                return false;
            const ssize_t n = ::recv(fd, scratch, sizeof scratch, 0);
            if (n <= 0)
                return false;
            got.append(scratch, int(n));
        }
    }

    void attempt(int fd)
    {
        const QByteArray lines = environment + "\n\n";
        if (trickleEnvironment) {
            if (trickle(fd, lines))
                sentEverything = true;
            holdUntilClosed(fd);
            return;
        }
        ::send(fd, lines.constData(), size_t(lines.size()), MSG_NOSIGNAL);
        if (!readOkAndHandshake(fd))
            return;
        IPCClientData own;
        own.id = 2;
        own.runnerId = 1;
        QByteArray answer = IPCHandshake::handshakeMessage(
            handshake == Refuse ? IPCClientDataResult::error(QStringLiteral("refused by the test"))
                                : IPCClientDataResult::success(own));
        const quint32 length = quint32(answer.size());
        for (int i = 0; i < 4; ++i)
            answer[i] = char(length >> (24 - 8 * i));
        if (handshake == Trickle) {
            if (trickle(fd, answer))
                sentEverything = true;
        } else if (handshake != Silent) {
            ::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        }
        if (handshake == StopReading)
            stopReading(fd);
        holdUntilClosed(fd);
    }

    // Keeps the connection open: the hook must end it without this side's
    // help, and its thread must go on meanwhile.
    void holdUntilClosed(int fd)
    {
        waitingOnHook = true;
        QDeadlineTimer deadline(scaledTimeout(15000));
        while (!deadline.hasExpired() && !(closedByHook && guiTurned))
            drain(fd, 50);
    }
};

// What the hook's runner channel holds back; 0 without one.
qint64 unwrittenToRunner()
{
    Hook *hook = Hook::instance();
    auto *channel = hook ? qobject_cast<TCPMessageChannel *>(hook->ipc()->channel()) : nullptr;
    return channel ? channel->bytesToWrite() : 0;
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
    void typingIsCompressed();
    void brokenConnectionEndsItsHook();
    void failedAttachLeavesThePortReady_data();
    void failedAttachLeavesThePortReady();
    void applicationStartedRecord();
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
    QString m_marker;
    quint16 m_port = 0;
};

void tst_QtWrapperStartup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log = m_dir.filePath(QStringLiteral("wrapper.log"));
    // Read once, at the hook's first log line.
    qputenv("WEXEL_LOG_WRAPPER_FILE", QFile::encodeName(m_log));
    qputenv("WEXEL_LOG_WRAPPER_LEVEL", "1");
    // One extra wrapper library from the process's own environment.
    m_marker = m_dir.filePath(QStringLiteral("marker.txt"));
    qputenv("WEXEL_TEST_MARKER_FILE", QFile::encodeName(m_marker));
    qputenv("WEXEL_NUM_WRAPPERS", "1");
    qputenv("WEXEL_WRAPPER_0", STARTUP_MARKER_LIBRARY);
    qputenv("WEXEL_WRAPPER_INITFUNC_0", "wexel_test_marker_init");
    // The children shorten it.
    QCOMPARE(QtWrapperInitEvent::repostDelay(), 3000);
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
    m_port = port;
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
    // Only the port: no adapter, no classes, no callback, no library.
    QVERIFY(!Application::self());
    QVERIFY(registrationRows().isEmpty());
    QVERIFY(!QFile::exists(m_marker));
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));

    RunnerStandInThread runner;
    QVERIFY2(runner.attachAndHookUp(port), log().constData());
    QVERIFY(log().contains("Installing event filter for builtin-hook"));
    QVERIFY(Hook::instance());
    Application *adapter = Application::self();
    QVERIFY(adapter);
    QVERIFY(Hook::instance()->attached());

    // The configuration took effect: the library is in, native menu bars
    // are off, and every class the registration names was found.
    QCOMPARE(fileText(m_marker), QByteArray("process\n"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    QVERIFY2(!log().contains("Trying to register PropertyValue Delegate for unknown Class"), log().constData());

    const QByteArray first = log();
    const QList<QByteArray> inOrder = { "Attached to AUT from 127.0.0.1:",
                                        "Installing atexit() handler to catch AUT shutdown",
                                        "Qt version ",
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
    // configuration and the registration stay. It names a library of its
    // own, found beside the program; the first one loads no second time.
    RunnerStandInThread second;
    QVERIFY2(second.attachAndHookUp(port, 20000, "WEXEL_NUM_WRAPPERS=2\nWEXEL_WRAPPER_1=wexelmarker\n"),
             log().constData());
    QCOMPARE(fileText(m_marker), QByteArray("process\nrunner\n"));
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

// The built-in configuration's key-event compression on live typing: keys
// typed into a line edit are recorded as one call.
void tst_QtWrapperStartup::typingIsCompressed()
{
    QLineEdit edit;
    edit.setObjectName(QStringLiteral("typed"));
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    RunnerStandInThread runner;
    QVERIFY2(runner.attachAndHookUp(m_port), log().constData());
    // Objects named by their place in the tree.
    runner.sendToHook(QStringLiteral("namingScheme"), {1});
    runner.sendToHook(QStringLiteral("objectDescriptorData"), {QByteArrayLiteral("<objectdescriptors/>")});
    runner.sendToHook(QStringLiteral("setEventRecordingEnabled"), {true});
    for (const char *key : {"a", "b", "c"}) {
        for (const bool pressed : {true, false})
            QVERIFY(!runner.callAndWait(QStringLiteral("keyPress"), {QString::fromLatin1(key), pressed}).isError());
    }
    QTRY_COMPARE(edit.text(), QStringLiteral("abc"));
    runner.sendToHook(QStringLiteral("stopRecord"), {});
    QVERIFY(QTest::qWaitFor([&] { return runner.runner()->sendCount(QStringLiteral("recordingSubmitted")) > 0; },
                            20000));
    const QStringList calls = runner.runner()->recordedCalls(true);
    QVERIFY2(calls.size() == 1 && calls.first().startsWith(QLatin1String("type(")), qPrintable(calls.join('\n')));
    QVERIFY2(calls.first().endsWith(QLatin1String(", text=abc)")), qPrintable(calls.first()));

    QPointer<Hook> hook(Hook::instance());
    runner.closeConnections();
    QVERIFY(QTest::qWaitFor([&] { return hook.isNull(); }, 20000));
}

// A runner that resets while the hook answers its calls ends that hook; the
// next runner attaches at once.
void tst_QtWrapperStartup::brokenConnectionEndsItsHook()
{
    QPointer<Hook> hook;
    {
        RunnerStandInThread runner;
        QVERIFY2(runner.attachAndHookUp(m_port), log().constData());
        hook = Hook::instance();
        for (int i = 0; i < 2000; ++i)
            runner.callHook(i % 100 == 0 ? QStringLiteral("allClasses") : QStringLiteral("getPID"), {});
        runner.resetConnections();
        QVERIFY(QTest::qWaitFor([&] { return hook.isNull(); }, 20000));
    }
    RunnerStandInThread next;
    QVERIFY2(next.attachAndHookUp(m_port), log().constData());
    hook = Hook::instance();
    next.closeConnections();
    QVERIFY(QTest::qWaitFor([&] { return hook.isNull(); }, 20000));
}

void tst_QtWrapperStartup::failedAttachLeavesThePortReady_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<bool>("trickleEnvironment");
    QTest::addColumn<int>("handshake");

    const QByteArray runner = RunnerStandIn::attachEnvironment().chopped(1);
    QTest::newRow("refused, no runner id")
        << QByteArray("WEXEL_APPID=1\nWEXEL_SERVERADDRESS=127.0.0.1\nWEXEL_PORT=4322\nWEXEL_RUNNERID=\n"
                      "WEXEL_NO_CRASHHANDLER=1")
        << false << int(FailingRunner::Refuse);
    QTest::newRow("refused, runner still connected") << runner << false << int(FailingRunner::Refuse);
    QTest::newRow("handshake never answered") << runner << false << int(FailingRunner::Silent);
    QTest::newRow("handshake trickled") << runner << false << int(FailingRunner::Trickle);
    QTest::newRow("environment trickled") << runner << true << int(FailingRunner::Refuse);
    QTest::newRow("never initDone") << runner << false << int(FailingRunner::NoInitDone);
    QTest::newRow("stops reading") << runner << false << int(FailingRunner::StopReading);
}

// However the attach fails, the hook's side ends it by itself without
// holding the GUI thread, leaves no hook behind, and the next runner gets in.
void tst_QtWrapperStartup::failedAttachLeavesThePortReady()
{
    QFETCH(QByteArray, environment);
    QFETCH(bool, trickleEnvironment);
    QFETCH(int, handshake);

    Application *adapter = Application::self();
    QVERIFY(adapter && attachWatcher());
    QCOMPARE(adapter->attachHandshakeTimeout(), 10000);
    QCOMPARE(attachWatcher()->denyTimeout(), 10000);
    QCOMPARE(adapter->attachRunnerTimeout(), 10000);
    // The dialogue's, the handshake's and the runner's deadlines, shorter here.
    adapter->setAttachHandshakeTimeout(1500);
    attachWatcher()->setDenyTimeout(1500);
    adapter->setAttachRunnerTimeout(1500);
    const auto restore = qScopeGuard([adapter] {
        adapter->setAttachHandshakeTimeout(10000);
        attachWatcher()->setDenyTimeout(10000);
        adapter->setAttachRunnerTimeout(10000);
    });
    // The hook's side ends these, not the watcher's dialogue.
    if (!trickleEnvironment)
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Attach dialogue timed out")));
    // The hook ends the runner that stopped reading; nothing else does.
    if (handshake == FailingRunner::StopReading) {
        QTest::ignoreMessage(QtWarningMsg,
            "IPC::sendData: couldn't write to socket for 10s, assume that the peer closed the connection");
    }

    FailingRunner failing;
    failing.environment = environment;
    failing.trickleEnvironment = trickleEnvironment;
    failing.handshake = FailingRunner::Handshake(handshake);
    QTimer turns;
    bool sawHook = false;
    // For the runner that stops reading, a turn counts only while the hook
    // has output it could not write.
    const bool stall = handshake == FailingRunner::StopReading;
    connect(&turns, &QTimer::timeout, [&failing, &sawHook, stall] {
        ++failing.turns;
        if (stall && unwrittenToRunner() > 0)
            failing.backlogged = true;
        if (failing.waitingOnHook && (!stall || unwrittenToRunner() > 0))
            failing.guiTurned = true;
        sawHook = sawHook || Hook::instance();
        if (sawHook && !Hook::instance())
            failing.hookGone = true;
    });
    turns.start(10);
    std::thread thread([&failing, this] { failing.run(m_port); });
    const bool ended = QTest::qWaitFor([&] { return failing.done.load(); }, scaledTimeout(30000));
    thread.join();
    QVERIFY(ended);
    QVERIFY(failing.closedByHook);
    QVERIFY(failing.guiTurnedWhileWaiting);
    QVERIFY(!failing.sentEverything);
    QVERIFY(QTest::qWaitFor([&] { return !adapter->pendingAttach() && !Hook::instance(); }, 5000));

    RunnerStandInThread next;
    QVERIFY2(next.attachAndHookUp(m_port), log().constData());
    QPointer<Hook> hook(Hook::instance());
    QVERIFY(hook);
    next.closeConnections();
    QVERIFY(QTest::qWaitFor([&] { return hook.isNull(); }, 20000));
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

// With recording on from the first runner's attach environment, the
// recording starts with the application's start.
void tst_QtWrapperStartup::applicationStartedRecord()
{
    const quint16 port = RunnerStandIn::unusedPort();
    QVERIFY(port != 0);
    const QString childLog = m_dir.filePath(QStringLiteral("record.log"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WEXEL_LOG_WRAPPER_FILE"), childLog);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--child"), QStringLiteral("record"), QString::number(port) });
    const auto stop = qScopeGuard([&child] {
        child.kill();
        child.waitForFinished(10000);
    });
    QVERIFY(QTest::qWaitFor([&] { return fileText(childLog).contains("Listening on port"); }, 30000));
    RunnerStandInThread runner;
    QVERIFY2(runner.attachAndHookUp(port, 20000, "WEXEL_RECORD=1\n"), fileText(childLog).constData());
    runner.sendToHook(QStringLiteral("stopRecord"), {});
    QVERIFY(QTest::qWaitFor([&] { return runner.runner()->sendCount(QStringLiteral("recordingSubmitted")) > 0; },
                            20000));
    const QStringList calls = runner.runner()->recordedCalls(false);
    QVERIFY2(calls.value(0) == QLatin1String("<application started>"), qPrintable(calls.join('\n')));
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
    QTest::newRow("configuration applied") << "configured" << QByteArray() << 0
                                           << QList<QByteArray>{ "Logging of Qt events is enabled" } << 1;
    QTest::newRow("attachable port beyond 16 bits")
        << "bigport" << QByteArray() << 0
        << QList<QByteArray>{ "Could not listen on port 70000 for incoming connections, attaching to this "
                              "process will not work." }
        << 0;
    // A runner on a slow machine gives the attach handshake longer: the
    // attach port's dialogue and the hook's handshake both take the limit.
    QTest::newRow("attach handshake limit from the environment") << "handshakelimit" << QByteArray() << 0
                                                                  << QList<QByteArray>() << 0;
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
    if (mode == QLatin1String("record")) {
        // configPath is the port here.
        qputenv("WEXEL_ATTACHABLE_PORT", configPath.toLatin1());
        Application::s_builtin_hooked = true;
        qtwrapper_initialize(true, log.get(), true);
        return QCoreApplication::exec();
    }
    if (mode == QLatin1String("configured")) {
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly))
            return 2;
        config.write("[General]\nLogQtEvents = 1\nKeyEventCompression/Enabled = \"QSpinBox\"\n"
                     "KeyEventCompression/Disabled = \"QLineEdit\"\n");
        config.close();
        setWrapperConfigFilePath(configPath);
        auto *adapter = new Application(false);
        adapter->setWrapperConfig(createWrapperConfig());
        adapter->qtwrapperinit(log.get());
        const Inspector *inspector = Inspector::self();
        return adapter->logsQtEvents() && inspector->isKeyEventCompressionAllowed(QStringLiteral("QSpinBox")) > 0
                && inspector->isKeyEventCompressionAllowed(QStringLiteral("QLineEdit")) == 0
            ? 0
            : 1;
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
    if (mode == QLatin1String("handshakelimit")) {
        qputenv("WEXEL_ATTACH_HANDSHAKE_TIMEOUT", "25000");
        const quint16 port = RunnerStandIn::unusedPort();
        qtwrapper_initialize_impl(true, log.get(), true, port);
        if (!attachWatcher() || attachWatcher()->denyTimeout() != 25000)
            return 1;
        auto *adapter = new Application(false);
        adapter->setWrapperConfig(createWrapperConfig());
        return adapter->attachHandshakeTimeout() == 25000 ? 0 : 1;
    }
    if (mode == QLatin1String("dropped")) {
        // The successor comes sooner than the real 3 s.
        QtWrapperInitEvent::setRepostDelay(300);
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
