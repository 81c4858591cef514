/*
 * Starts the Qt adapter inside a process, either by connecting out to a runner or by opening an
 * attach port and waiting for one, and winds it down at exit. The start entries lead to
 * qtwrapper_initialize_impl(), which makes the adapter or reuses it; qtwrapperinit() applies the
 * configuration and startConnection() obtains the hook. qtwrapper_postinitialize() has to come
 * after that, as it installs Qt's event callback and completes the hook-up. The log, the attach
 * watcher, the accepted socket and the attach flag pass between these steps as globals.
 */
#include "qtwrapperstartup.h"

#include "applicationwrappers.h"
#include "attachwatchersocket.h"
#include "autprocess.h"
#include "environment.h"
#include "eventdata.h"
#include "extensionmanager.h"
#include "fhostaddress.h"
#include "fsocket.h"
#include "hook.h"
#include "inspector.h"
#include "log.h"
#include "nativeeventfilter.h"
#include "createplatformplugin.h"
#include "nullplatformplugin.h"
#include "objectwatcher.h"
#include "qtconfiguration.h"
#include "qtsignalhandler.h"
#include "qtwrapper.h"
#include "qtwrapperinitevent.h"
#include "qtwrapperregistration.h"
#include "replaycommand.h"
#include "settings.h"
#include "tcpconnection.h"
#include "wexel.h"
#include "wrapperconfig.h"
#include "wrapperlog.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

Wexel::LogInterface *g_wrapper_log = nullptr;
// Taken from an accepted attach, consumed by the next hook.
FSocket *g_attach_socket = nullptr;
Wexel::AttachWatcherSocket *g_attach_watcher = nullptr;
// Keeps registering and unregistering Qt's event callback in pairs, however often the install and
// uninstall methods run.
bool g_callbackInstalled = false;

// Empty means the built-in configuration. The static is built on first use, so callers need no
// set-up before it.
QString &configFilePath()
{
    static QString path;
    return path;
}

const char *onOff(bool on)
{
    return on ? "enabled" : "disabled";
}

} // namespace

namespace Wexel {
std::atomic<bool> g_alreadyExited{false};
bool g_attached_to_application = false;
} // namespace Wexel
using Wexel::g_alreadyExited;
using Wexel::g_attached_to_application;

namespace Wexel {

// WEXEL_PREFIX is set first so that the whole start-up already sees it.
bool allowAttaching(unsigned short port)
{
    Environment::setVariable("WEXEL_PREFIX", ":/");
    return qtwrapper_initialize_builtin_hook(port);
}

bool installBuiltinHook()
{
    return allowAttaching(0);
}

namespace QtWrapper {

bool Application::s_builtin_hooked = false;
bool Application::s_shuttingDown = false;
bool Application::s_deliveredResult = true;

QString wrapperConfigFilePath()
{
    return configFilePath().isEmpty() ? WrapperConfig::builtInPath() : configFilePath();
}

// An empty path brings the built-in configuration back. Configurations created earlier keep what
// they read.
void setWrapperConfigFilePath(const QString &path)
{
    configFilePath() = path;
}

// Reads the file anew at each call: a first start that goes on to make the adapter loads it twice,
// once for the lifetime tracking and once for the adapter.
WrapperConfig *createWrapperConfig()
{
    const QString path = wrapperConfigFilePath();
    Log::info("Loading Qt Wrapper configuration from \"%s\"", path.toUtf8().constData());
    const Settings settings(path);
    return new WrapperConfig(settings);
}

// The variable is read once and the answer kept: 0 means not asked yet, 1 on, -1 off. Only the
// exact text "1" turns coverage on.
bool guiCoverageEnabled()
{
    static signed char status = 0;
    if (status == 0)
        status = Environment::getVariable("WEXEL_GUI_COVERAGE") == "1" ? 1 : -1;
    return status == 1;
}

bool attachedToApplication()
{
    return g_attached_to_application;
}

// Keeps the flag and a running hook in step. A hook made later takes the flag over in
// hookConstructed().
void setAttached(bool attached)
{
    g_attached_to_application = attached;
    if (Hook *hook = Hook::instance())
        hook->setAttached(attached);
}

LogInterface *wrapperLog()
{
    return g_wrapper_log;
}

AttachWatcherSocket *attachWatcher()
{
    return g_attach_watcher;
}

bool initialize_attachwatchersocket(unsigned short port)
{
    QString message;
    g_attach_watcher = AttachWatcherSocket::create(port, &initNewAttachableConnection, &message);
    if (!g_attach_watcher) {
        Log::error("%s", message.toUtf8().constData());
        return false;
    }
    Log::info("%s", message.toUtf8().constData());
    // When the port came from WEXEL_ATTACHABLE_PORT, the start-up has not switched to attach mode
    // before this point.
    setAttached(true);
    return true;
}

// Takes the socket out of an accepted connection and starts on it from the event loop. The socket
// passes to the queued call, then to g_attach_socket, where startConnection() picks it up.
void initNewAttachableConnection(TCPConnection *connection)
{
    FSocket *socket = connection->detachSocket();
    // The watcher is still inside the connection's own callbacks.
    connection->deleteLater();
    if (!socket)
        return;
    Log::info("Attached to AUT from %s",
              socket->peerAddress().toStringWithPort(socket->peerPort()).toLocal8Bit().constData());
    // Until its handshake has begun, the attach stands for the runner: no
    // other runner gets in meanwhile.
    auto *starting = new QObject;
    if (g_attach_watcher)
        g_attach_watcher->setPendingAttach(starting);
    // The hook-up blocks in loops of its own: not inside the watcher's
    // callback. Each attach brings its own socket to its own start.
    QTimer::singleShot(0, QCoreApplication::instance(), [socket, starting] {
        // Frees a socket that an earlier attach left unconsumed; with none left this deletes null.
        delete std::exchange(g_attach_socket, socket);
        setAttached(true);
        // The start that opened the port used up the first-time branch, so this call goes on to
        // the adapter instead of listening again.
        qtwrapper_initialize(true, g_wrapper_log, true);
        qtwrapper_postinitialize();
        // Deleted last: by now startConnection() has had its chance to give the watcher the real
        // pending attach in place of this one.
        delete starting;
    });
}

void installAtExitHandler()
{
    if (std::atexit([] { write_event_queue(); }) != 0) {
        Log::warning("Could not install atexit handler to write event queue. Recordings may be incomplete "
                     "on unclean application shutdown.");
    }
}

// Can run more than once. The removals and the adapter's flush are repeated, but the exchange lets
// only the first call since the last startConnection() reach the hook and the extensions.
void write_event_queue()
{
    Application::s_shuttingDown = true;
    clearSignalHandlers();
    NativeEventFilter::removeEventFilter();
    Application *adapter = Application::self();
    if (adapter)
        adapter->flushEventQueue();
    if (g_alreadyExited.exchange(true))
        return;
    if (Hook *hook = Hook::instance()) {
        if (g_attached_to_application)
            hook->writeEventQueue();
        else
            hook->notifyApplicationExit();
    }
    if (ExtensionManager::initialized())
        ExtensionManager::self()->cleanup();
}

bool dummyNotifyFunc(void *, QObject *, QEvent *)
{
    return false;
}

// Has the same body as dummyNotifyFunc() but must stay a function of its own: deliver() recognises
// it by its address.
bool callbackNotifyFunc(void *, QObject *, QEvent *)
{
    return false;
}

// Qt passes the receiver, the event and a pointer to the result in data[0] to data[2]. Returning
// true makes Qt skip its own delivery and use the result stored there; returning false leaves both
// to Qt.
bool qtEventNotifyCallback(void **data)
{
    Application *adapter = Application::self();
    if (!adapter)
        return false;
    if (!adapter->notify(static_cast<QObject *>(data[0]), static_cast<QEvent *>(data[1]), callbackNotifyFunc))
        return false;
    *static_cast<bool *>(data[2]) = Application::takeDeliveredResult();
    return true;
}

// Delivers through the application itself, and sets *delivered, only for callbackNotifyFunc;
// otherwise the flag stays as the caller set it. Calling notify() directly does not run Qt's event
// callbacks again for this event.
bool Application::deliver(NotifyFunction notify, QObject *receiver, QEvent *event, bool *delivered)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (notify != callbackNotifyFunc || !application)
        return notify(application, receiver, event);
    // As Qt delivers after its callbacks: a deleteLater() of a handler
    // waits for the event loop it was called in.
    QScopedScopeLevelCounter level(QObjectPrivate::get(receiver)->threadData.loadAcquire());
    *delivered = true;
    return application->notify(receiver, event);
}

// The return value says that the event is dealt with, not what the receiver answered. For a
// receiver that returned false this stores false and returns true; once notify() passes that on,
// the callback writes false into Qt's result.
bool Application::reportDelivered(bool result)
{
    s_deliveredResult = result;
    return true;
}

// Goes back to true, so an event taken without a delivery counts as handled and does not inherit
// the answer of the one before.
bool Application::takeDeliveredResult()
{
    return std::exchange(s_deliveredResult, true);
}

// Judges by type alone, so a child widget passes too. QWidgetWindow is left out because it is the
// window behind a widget, and that widget passes itself.
bool isToplevelWindowType(QObject *object)
{
    if (!object)
        return false;
    return object->isWidgetType()
        || (object->isWindowType() && !object->inherits("QWidgetWindow"));
}

// Asks for the present state: a child widget fails here though isToplevelWindowType() accepts it.
bool isToplevelWindow(QObject *object)
{
    if (!object)
        return false;
    if (object->isWidgetType())
        return static_cast<QWidget *>(object)->isWindow();
    if (object->isWindowType() && !object->inherits("QWidgetWindow"))
        return static_cast<QWindow *>(object)->isTopLevel();
    return false;
}

// With GUI coverage on, calls after the first do nothing; otherwise each call applies the settings
// again.
void Application::qtwrapperinit(LogInterface *log)
{
    static bool first = true;
    if (guiCoverageEnabled() && !first)
        return;
    first = false;

    logQtConfiguration();
    if (!m_platformPlugin)
        m_platformPlugin = createPlatformPlugin();
    registerScriptTypes(this, log);

    if (m_config) {
        for (const std::string &className : m_config->enabledKeyEventCompression())
            enableKeyEventCompression(className);
        for (const std::string &className : m_config->disabledKeyEventCompression())
            disableKeyEventCompression(className);
        for (const auto &classAndProperty : m_config->uniqueProperties())
            setUniqueProperty(classAndProperty);
        setLogQtEvents(m_config->logQtEvents());
        Log::info("Logging of Qt events is %s", onOff(m_config->logQtEvents()));
        Log::info("Object Highlighter display is %s", onOff(m_config->displayHighlighter()));
        m_highlighter.setDisplayHighlighter(m_config->displayHighlighter());
        m_highlighter.setTooltipStyle(HighlighterTooltipStyle(m_config->highlighterTooltipStyle()));
        // Only logs. The style was already handed on above, so a value outside 0 to 2 gets no log
        // line.
        switch (m_config->highlighterTooltipStyle()) {
        case 0:
            Log::info("Object Highlighter tooltip style: None");
            break;
        case 1:
            Log::info("Object Highlighter tooltip style: Type name");
            break;
        case 2:
            Log::info("Object Highlighter tooltip style: Object name");
            break;
        default:
            break;
        }
        Log::info("QPA replay delay: %ums", unsigned(m_config->replayDelay()));
        ReplayCommand::setDefaultDelay(unsigned(m_config->replayDelay()));
    }

    // An adapter made without connecting is configured but looks for no runner.
    if (!m_connect)
        return;
    qtwrapper_preinitialize();
    Log::info("Disabling Qt UI effects (if possible)");
    const bool desktopAware = QGuiApplication::desktopSettingsAware();
    QGuiApplication::setDesktopSettingsAware(false);
    for (int effect = Qt::UI_General; effect <= Qt::UI_FadeTooltip; ++effect)
        QApplication::setEffectEnabled(Qt::UIEffect(effect), false);
    QGuiApplication::setDesktopSettingsAware(desktopAware);
    // Must come before startConnection(), which can reach connected() before it returns, and
    // connected() consumes the flag. An attach that finds the adapter already there skips this
    // line and logs no application start.
    m_startToRecord = true;
    startConnection(log);
}

// Every attach: a runner may name libraries of its own; each loads and
// initialises once.
void Application::appwrapperinit(LogInterface *log)
{
    if (!m_wrappers)
        m_wrappers = new ApplicationWrappers;
    if (log)
        m_wrappers->loadWrappers(log);
    m_wrappers->initWrappers();
}

void Application::startConnection(LogInterface *log)
{
    Q_UNUSED(log)
    g_alreadyExited = false;
    // Both flags may still be set from the exit writer of an earlier connection.
    s_shuttingDown = false;
    auto *process = new AUTProcess;
    // Needs the socket as well as the flag: attach mode without a waiting socket falls through to
    // connecting out.
    if (g_attached_to_application && g_attach_socket) {
        // The runner must not hold the GUI thread: the hook comes once its
        // handshake and hook-up are done. Meanwhile the attach watcher lets
        // no other runner in.
        QObject *pending = Hook::startHookForConnection(
            std::exchange(g_attach_socket, nullptr), this, process, m_platformPlugin, 0,
            // A hook-up may end with the hook's deletion, after the adapter's.
            [self = QPointer<Application>(this)](Hook *hook) {
                if (!self)
                    return;
                self->m_pendingAttach.clear();
                self->connected(hook);
                // The starter's own call may have run before there was a hook, when it could
                // neither install the callback nor complete the hook-up.
                qtwrapper_postinitialize();
            },
            m_attachHandshakeTimeout, m_attachRunnerTimeout);
        // Gone already when the handshake ended inside the start.
        m_pendingAttach = pending;
        // Replaces the placeholder from initNewAttachableConnection(); null when there is nothing
        // left to wait for.
        if (g_attach_watcher)
            g_attach_watcher->setPendingAttach(m_pendingAttach.data());
        return;
    }
    connected(Hook::connectAndCreateHook(this, process, m_platformPlugin, 0));
}

void Application::connected(Hook *hook)
{
    // The runner may have ended the hook inside its hook-up, or refused it.
    if (!hook || Hook::instance() != hook) {
        // Dropped so that a later attach does not log an application start long past.
        m_startToRecord = false;
        return;
    }
    hookConstructed(hook);
    // The exchange stands first so that the flag is cleared even when recording is off.
    if (std::exchange(m_startToRecord, false) && Inspector::self()->isEventRecordingEnabled())
        logEvent(EventData::applicationStarted());
}

void Application::hookConstructed(Hook *hook)
{
    hook->setAttached(g_attached_to_application);
    connect(hook, &Hook::autCrashed, this, &Application::autCrashed, Qt::DirectConnection);
    connect(hook, &Hook::exitReceived, this, &Application::exitReceived, Qt::DirectConnection);
    connect(hook, &Hook::namingSchemeChanged, this, &Application::onNamingSchemeChange, Qt::DirectConnection);
    // Passed on by hand once: the signal cannot report a scheme set before the connection was
    // made.
    onNamingSchemeChange(hook->namingScheme());
}

void Application::installBuiltinHookEventFilter()
{
    Hook *hook = Hook::instance();
    // Without a hook in attach mode nothing would take the callback out.
    if (g_attached_to_application && !hook)
        return;
    Log::info("Installing event filter for builtin-hook");
    if (!std::exchange(g_callbackInstalled, true))
        QInternal::registerCallback(QInternal::EventNotifyCallback, qtEventNotifyCallback);
    if (g_attached_to_application) {
        // In attach mode the callback goes when its hook goes. The connection is unique because
        // qtwrapper_postinitialize() can run twice for the same hook.
        connect(hook, &QObject::destroyed, this, &Application::uninstallBuiltinHookEventFilter,
                Qt::UniqueConnection);
    }
}

void Application::uninstallBuiltinHookEventFilter()
{
    Log::info("Uninstalling event filter for builtin-hook");
    if (std::exchange(g_callbackInstalled, false))
        QInternal::unregisterCallback(QInternal::EventNotifyCallback, qtEventNotifyCallback);
}

PlatformPlugin *Application::platformPlugin() const
{
    return m_platformPlugin;
}

// Asks the adapter's plugin first and the running hook only when there is none; null when neither
// exists.
NativeInterface *Application::nativeInterface() const
{
    if (m_platformPlugin)
        return m_platformPlugin->nativeInterface();
    Hook *running = Hook::instance();
    return running ? running->nativeInterface() : nullptr;
}

NativeInterface *adapterNativeInterface()
{
    if (const Application *application = Application::self())
        return application->nativeInterface();
    Hook *running = Hook::instance();
    return running ? running->nativeInterface() : nullptr;
}

// dummyNotifyFunc delivers nothing, so a false result lets Qt go on with the event and a true one
// swallows it.
bool Application::eventFilter(QObject *object, QEvent *event)
{
    return notify(object, event, dummyNotifyFunc);
}

} // namespace QtWrapper
} // namespace Wexel

using namespace Wexel;
using namespace Wexel::QtWrapper;

// A port other than 0 bypasses WEXEL_ATTACHABLE_PORT and succeeds only if the watcher exists
// afterwards. Port 0 returns true whatever comes of the connection.
bool qtwrapper_initialize_builtin_hook(unsigned short port)
{
    const bool attached = port != 0;
    Application::s_builtin_hooked = true;
    setAttached(attached);
    // Never deleted: the start event and the reposting thread keep it.
    g_wrapper_log = new WrapperLog(std::string(), "<stderr>", 0);
    if (attached) {
        qtwrapper_initialize_impl(true, g_wrapper_log, true, port);
        return g_attach_watcher != nullptr;
    }
    qtwrapper_initialize(true, g_wrapper_log, true);
    qtwrapper_postinitialize();
    return true;
}

void qtwrapper_initialize(bool connect, LogInterface *log, bool directStart)
{
    // -1 stands for no port. "5000" listens on port 5000 in a first start; text that is no number
    // gives 0, which goes on to connect just as -1 does.
    int port = -1;
    const std::string value = Environment::getVariable("WEXEL_ATTACHABLE_PORT");
    if (!value.empty()) {
        port = std::atoi(value.c_str());
        // A child started later must not listen on it too.
        Environment::setVariable("WEXEL_ATTACHABLE_PORT", std::string());
    }
    qtwrapper_initialize_impl(connect, log, directStart, port);
}

void qtwrapper_initialize_impl(bool connect, LogInterface *log, bool directStart, int port)
{
    g_wrapper_log = log;
    static bool firstTime = true;
    // The port counts only here, on the first call; later calls ignore it.
    if (std::exchange(firstTime, false)) {
        int handshakeTimeout = WrapperConfig::DefaultAttachHandshakeTimeout;
        {
            const std::unique_ptr<WrapperConfig> config(createWrapperConfig());
            Log::info("QObject lifetime tracking is %s", onOff(config->trackQObjectLifetime()));
            if (config->trackQObjectLifetime())
                ObjectWatcher::init();
            handshakeTimeout = config->attachHandshakeTimeout();
        }
        // Checked before the cast to quint16, which would turn 70000 into 4464.
        if (port > 0xffff) {
            Log::error("Could not listen on port %d for incoming connections, attaching to this process will "
                       "not work.", port);
            return;
        }
        // No adapter is made yet: initNewAttachableConnection() starts again once a runner
        // arrives.
        if (port > 0) {
            if (initialize_attachwatchersocket(quint16(port)))
                g_attach_watcher->setDenyTimeout(handshakeTimeout);
            return;
        }
    }

    // A further attach keeps the adapter and its configuration; only the wrapper libraries and the
    // connection are gone through again.
    if (Application *adapter = Application::self()) {
        adapter->appwrapperinit(log);
        adapter->startConnection(log);
        return;
    }

    std::unique_ptr<WrapperConfig> config(createWrapperConfig());
    if (!config->recordNativeMouseCommands().empty()) {
        Log::error("Recording native mouse commands via the RecordNativeMouseCommands setting is no longer "
                   "supported. Contact support if you rely on this feature.");
        std::abort();
    }
    if (config->installAtExitHandler()) {
        Log::info("Installing atexit() handler to catch AUT shutdown");
        installAtExitHandler();
    } else {
        Log::info("Skipping atexit() handler installation");
    }
    if (!config->useNativeDialogs())
        disableNativeDialogs();
    Log::info("Use of native dialogs in Qt is %s",
              config->useNativeDialogs() ? "left untouched" : "disabled (if possible)");

    auto *adapter = new Application(connect);
    // config is empty after release() and must not be used below.
    adapter->setWrapperConfig(config.release());
    // qtwrapperinit() runs at once only if there is an application object; otherwise the init
    // event carries the log to a later start.
    if (directStart && QCoreApplication::instance())
        adapter->qtwrapperinit(log);
    else
        QtWrapperInitEvent::postNewEvent(log);
}

// May run several times for one adapter. The unique connection and g_callbackInstalled keep
// repeats from doubling anything, and without a hook the last step is left out.
void qtwrapper_postinitialize()
{
    if (Application *adapter = Application::self()) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, adapter,
                         &Application::writeEventQueue, Qt::UniqueConnection);
        if (adapter->wrapperConfig() && !adapter->wrapperConfig()->useNativeDialogs())
            disableNativeDialogs();
        if (Application::s_builtin_hooked)
            adapter->installBuiltinHookEventFilter();
    }
    if (Hook *hook = Hook::instance())
        hook->completeHookUp();
}

void qtwrapper_preinitialize()
{
    // A native menu bar lives outside the widget tree the hook sees.
    disableNativeMenuBarMerging();
}

void qtwrapper_cleanup()
{
    delete Application::self();
}

// Also false before the application object exists and while its thread has no event dispatcher.
bool qtwrapper_isguithread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread()
        && QAbstractEventDispatcher::instance(app->thread()) != nullptr;
}
