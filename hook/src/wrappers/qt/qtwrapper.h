#ifndef WEXEL_QTWRAPPER_APPLICATION_H
#define WEXEL_QTWRAPPER_APPLICATION_H

#include "flist.h"
#include "objecthighlighter.h"
#include "qtevents.h"
#include "qtwrapperinterface.h"
#include "qtwrapperstandins.h"
#include "widgetrecorder.h"
#include "wrapper.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>

#include <atomic>

namespace Wexel {

class ApplicationWrappers;
class Hook;
class LogInterface;
class NativeInterface;
class NameGenerator;
class ObjectHierarchyDelegate;
class PlatformPlugin;
class RecordHint;

namespace QtWrapper {

class QtNameGenerator;
class WrapperConfig;

// The Qt toolkit's wrapper, one per process. Readiness and input go through
// the interaction delegate of an object's class; pointer actions use native
// input on window systems that have it and Qt's own means elsewhere, or when
// native input fails. Every event of the process passes its notify.
class Application : public Wrapper, public QtWrapperInterface
{
    Q_OBJECT
    Q_DISABLE_COPY(Application)

public:
    // connect: whether the start-up connects to the runner.
    explicit Application(bool connect = true);
    ~Application() override;

    // Null before the adapter is made and after it is gone.
    static Application *self() { return s_selfPtr.load(); }
    // The QObject tree's lookup of multi-property names.
    static ObjectHierarchyDelegate *s_qobjectDelegate;
    // The hook, or null when there is no adapter or no hook.
    static Hook *hook();
    // True unless a hook names objects by another scheme than 0.
    static bool useMultiPropertyNaming();
    // Makes the real names of objects: the adapter's own, or one without a
    // wrapper while there is no adapter; never null.
    static NameGenerator *nameGenerator();

    // Whether Qt delivers the event untouched (notify's result), swallows it
    // (true without calling notify) or hands it to the recorder. Called for
    // events of every thread.
    bool notify(QObject *receiver, QEvent *event, NotifyFunction notify);
    // For the recorder, which decides what an event completed once the
    // receiver has answered it: notify's delivery; where notify leaves the
    // delivery to Qt after its event callback, a delivery here instead,
    // with *delivered set. Such an event's handling then ends with
    // reportDelivered(), whose true tells the callback that the event is
    // delivered; the callback takes the result with takeDeliveredResult().
    static bool deliver(NotifyFunction notify, QObject *receiver, QEvent *event, bool *delivered);
    static bool reportDelivered(bool result);
    // True for an event swallowed without delivery. GUI thread only.
    static bool takeDeliveredResult();

    bool connectsToRunner() const { return m_connect; }
    bool pickingMode() const { return m_picking; }
    // Null until the start-up sets one; the adapter owns it.
    WrapperConfig *wrapperConfig() const { return m_config.data(); }
    void setWrapperConfig(WrapperConfig *config);

    QString name() const override;
    bool handlesObject(SharedPtr<Object> object) const override;
    FunctionCallResult<void> checkObjectReady(SharedPtr<Object> object) override;
    using Wrapper::getReadyObjectItem;
    FunctionCallResult<SharedPtr<Object>> getReadyObjectItem(SharedPtr<Object> object,
                                                             const QString &item) override;
    bool isObjectReady(SharedPtr<Object> object) override;
    using Wrapper::getObjectItemIfReady;
    SharedPtr<Object> getObjectItemIfReady(SharedPtr<Object> object, const QString &item) override;
    void setPickingMode(bool on) override;
    SharedPtr<Object> findObject(const QString &name) const override;
    bool possibleNameMatch(const PropertyMap &a, const PropertyMap &b) const override;
    void flushEventQueue() override;
    void exitAUT(int code) override;
    // The runner's object descriptors go to the adapter's name generator.
    void parseDescriptorData(const QByteArray &data) override;
    FunctionCallResult<void> highlightObject(SharedPtr<Object> object) override;
    bool supportsHighlight(SharedPtr<Object> object) override;
    QVariant desktopImage(int screen) override;
    FunctionCallResult<Point<1>> pointerMove(SharedPtr<Object> object, const Point<2> &point) override;
    FunctionCallResult<void> pointerPress(SharedPtr<Object> object, const Point<2> &point,
                                          MouseButton::Value button, int modifiers, bool press,
                                          int clickCount) override;
    FunctionCallResult<void> pointerClick(SharedPtr<Object> object, const Point<2> &point,
                                          MouseButton::Value button, int modifiers, int clickCount) override;
    FunctionCallResult<void> doubleClick(SharedPtr<Object> object, const Point<2> &point,
                                         MouseButton::Value button, int modifiers) override;

    void addToEventQueue(EventData data) override;
    EventData lastEventData() override;
    void removeEventData(const EventData &data) override;
    FList<EventData> &eventQueue() { return m_eventQueue; }

    // Comments, function calls and compression switches the application
    // asks the recording for.
    void processRecordHint(const RecordHint &hint);
    void logRecordHint(EventData &record, int insertionMode);
    // The hook's default switch "*"; nothing without a hook.
    static void setEventCompressionEnabled(bool enabled);
    // A viewport follows its scroll area's class; false without a hook.
    static bool isEventCompressionEnabled(QObject *object);

    bool logsQtEvents() const { return m_logQtEvents; }
    void setLogQtEvents(bool on) { m_logQtEvents = on; }
    ObjectHighlighter &highlighter() { return m_highlighter; }
    WidgetRecorder &recorder() { return m_recorder; }
    // Set once the records queued during the hook-up name their objects.
    static bool eventQueueFixed() { return s_eventQueueFixed; }
    // The extra wrapper libraries; the adapter owns them.
    ApplicationWrappers *applicationWrappers() const { return m_wrappers; }
    void setApplicationWrappers(ApplicationWrappers *wrappers);

    void init();
    void reset();

    // Whether pointer actions skip native input: true on every platform but
    // xcb, Windows, macOS and Wayland. Fixed on first use.
    static bool useQtNativeFallback();
    // The Qt button of a hook button value; 0 for none.
    static int wexelButtonToQtButton(int button);
    // The Qt keyboard modifiers of the hook's modifier bits.
    static int wexelModifiersToQtModifiers(int modifiers);

    // Start-up: registration, settings and the runner connection.
    void qtwrapperinit(LogInterface *log);
    void appwrapperinit(LogInterface *log);
    // An attached runner's hook comes once its handshake is done, from the
    // event loop; a connecting one's before this returns.
    void startConnection(LogInterface *log);
    void hookConstructed(Hook *hook);
    // How long an attached runner's handshake may take.
    int attachHandshakeTimeout() const { return m_attachHandshakeTimeout; }
    void setAttachHandshakeTimeout(int msecs) { m_attachHandshakeTimeout = msecs; }
    // How long an attached runner may keep the hook waiting afterwards: for
    // its "initDone", or to take what the hook writes to it.
    int attachRunnerTimeout() const { return m_attachRunnerTimeout; }
    void setAttachRunnerTimeout(int msecs) { m_attachRunnerTimeout = msecs; }
    // The handshake of an attached runner still under way; null otherwise.
    QObject *pendingAttach() const { return m_pendingAttach.data(); }
    void installBuiltinHookEventFilter();
    // Null before the first qtwrapperinit.
    PlatformPlugin *platformPlugin() const;
    // The plug-in's native interface; until the start-up made the plug-in,
    // the hook's. Null without either.
    NativeInterface *nativeInterface() const;
    bool eventFilter(QObject *object, QEvent *event) override;
    // Set by the built-in start; the event-notify callback goes in then.
    static bool s_builtin_hooked;
    // Set by the exit-time writer, cleared by every new connection.
    static bool s_shuttingDown;

public Q_SLOTS:
    void uninstallBuiltinHookEventFilter();
    void onNamingSchemeChange(int scheme);
    void writeEventQueue();
    void autCrashed(const QString &message);
    void exitReceived();
    void removeQObjectSlot(QObject *object);
    // Forgets the wrappers of a destroyed object.
    void removeQObjectFromWrappedObjects(QObject *object);
    // The signal catcher's caught signals: to the script handlers, and to
    // a running wait.
    void onSignalCaught(QObject *sender, const QString &signature, int signalIndex, void **argv);
    void onWaitForSignalCaught(QObject *sender, const QString &signature);

protected:
    // Starts the adapter on its deferred start event.
    void customEvent(QEvent *event) override;

private:
    // Read by notify on any thread before it knows whose event it has.
    static std::atomic<Application *> s_selfPtr;
    static bool s_eventQueueFixed;
    static bool s_deliveredResult;
    friend void fixEventQueue();
    ApplicationWrappers *m_wrappers = nullptr;
    FList<EventData> m_eventQueue;
    QScopedPointer<WrapperConfig> m_config;
    bool m_connect;
    bool m_picking = false;
    bool m_logQtEvents = false;
    ObjectHighlighter m_highlighter;
    WidgetRecorder m_recorder;
    PlatformPlugin *m_platformPlugin = nullptr;
    QScopedPointer<QtNameGenerator> m_nameGenerator;
    int m_attachHandshakeTimeout = 10000;
    int m_attachRunnerTimeout = 10000;
    QPointer<QObject> m_pendingAttach;
    // The first start's "application started" record waits for the hook,
    // whose hook-up switches recording on.
    bool m_startToRecord = false;

    void connected(Hook *hook);
};

// The recorded record goes to the hook's recorder and to the queue's end,
// or before position; its queue position (a singular one without adapter).
FList<EventData>::Iterator logEvent(const EventData &data);
FList<EventData>::Iterator logEvent(FList<EventData>::Iterator position, const EventData &data);

// The adapter's native interface; without an adapter, the hook's.
NativeInterface *adapterNativeInterface();

// Records queued before the hook-up completed name their objects once.
void fixEventQueue();

// The top-level windows the hook knows; made by the adapter's init.
extern QList<QObject *> *g_topLevelObjects;

} // namespace QtWrapper
} // namespace Wexel

// The adapter's notify for an outside caller; the types of thread changes,
// child changes, window ids and platform surfaces pass on untouched.
extern "C" bool qtwrapper_notify(QObject *receiver, QEvent *event, Wexel::QtWrapper::NotifyFunction notify);

#endif // WEXEL_QTWRAPPER_APPLICATION_H
