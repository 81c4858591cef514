#ifndef WEXEL_HOOK_H
#define WEXEL_HOOK_H

#include "eventnotifydelegate.h"
#include "flist.h"
#include "functioncallresult.h"
#include "ipcresponsehandleriface.h"
#include "object.h"
#include "objectlist.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

#include <functional>
#include <list>
#include <memory>

class FSocket;

namespace Wexel {

class AUTProcess;
class BinaryStream;
class BinaryTransmission;
class GlobalMethod;
class HookPrivate;
class IPC;
class Launcher;
class NativeInterface;
class Namespace;
class ObjectMap;
class PlatformPlugin;
class Screen;
class SpyObject;
class Wrapper;

// The one dispatcher between the test runner and the application: it owns
// the runner connection, hooks up with the runner, announces and awaits the
// application's exit, and cleans up after itself. At most one lives at a
// time. Its waits run nested loops on the GUI thread, so the runner's
// messages, the hook's deletion included, may arrive inside them.
class Hook : public QObject, public IPCResponseHandlerIface, public EventNotifyDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(Hook)

public:
    static constexpr int DefaultPort = 4322;
    static constexpr int ExitWaitMs = 1000;
    static constexpr int HandshakeTimeout = 10000;

    // Becomes the IPC's parent and handler; owns the process. With a runner
    // id above 0 it hooks up before it returns.
    Hook(IPC *ipc, int runnerId, Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin,
         int flags);
    // The same, except that with hookUpTimeoutMs 0 or more the hook-up does
    // not block: the runner's "initDone" comes through the event loop and
    // hookedUp() follows; a runner that has not sent it within the time is
    // closed.
    Hook(IPC *ipc, int runnerId, Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin,
         int flags, int hookUpTimeoutMs);
    ~Hook() override;

    // Connects out to the runner named by the environment.
    static Hook *connectAndCreateHook(Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin,
                                      int flags);
    // Over a socket the attach watcher handed over; takes the socket.
    static Hook *createHookForConnection(FSocket *socket, Wrapper *wrapper, AUTProcess *process,
                                         PlatformPlugin *plugin, int flags);
    // The same without blocking: the handshake, the hook-up and every write
    // to the runner run from the event loop, and created gets the hooked-up
    // hook, or null once the handshake or the hook-up failed, when the
    // socket is closed without waiting for the runner and no hook is left
    // behind. runnerTimeoutMs bounds the wait for "initDone" and for the
    // runner to take what the hook writes. The result stands for the
    // pending handshake until it ends (it is deleted then).
    static QObject *startHookForConnection(FSocket *socket, Wrapper *wrapper, AUTProcess *process,
                                           PlatformPlugin *plugin, int flags,
                                           const std::function<void(Hook *)> &created,
                                           int handshakeTimeoutMs = HandshakeTimeout,
                                           int runnerTimeoutMs = HandshakeTimeout);
    // WEXEL_RUNNERID when it is a positive number; else says so on standard
    // error and leaves id alone.
    static bool getRunnerIdFromEnvironment(int *id);
    // WEXEL_PORT's low 16 bits; DefaultPort when it is empty, no number, 0 or
    // beyond 32 bits.
    static quint16 portFromEnvironment();
    // WEXEL_APPID, 0 when it is no number; whenEmpty, said on standard
    // error, when it is empty.
    static int appIdFromEnvironment(int whenEmpty);

    // Asked for every event the application delivers.
    static Hook *instance() { return s_hook; }

    void hookUp();
    void completeHookUp();
    void initDone();
    void exitDone();
    void kill();
    void close();
    // Once per hook; the destructor runs it too.
    void cleanup();
    void setAttached(bool attached);
    bool attached() const { return m_attached; }
    void setRunnerId(int id);
    int runnerId() const { return m_runnerId; }
    void setSpyId(int id) { m_spyId = id; }
    int spyId() const { return m_spyId; }
    void setRecorderId(int id) { m_recorderId = id; }
    int recorderId() const { return m_recorderId; }

    // The connection's own id, confirmed by the runner.
    int appId() const;
    IPC *ipc() const { return m_ipc; }
    bool initializationCompleted() const { return m_initializationCompleted; }
    bool isGuiBlocked() const { return m_guiBlocked; }
    // True while the runner has the application in object-picking mode.
    bool spyGui() const { return m_spyGui; }
    void setSpyGui(bool on) { m_spyGui = on; }
    int namingScheme() const { return m_namingScheme; }
    qint64 asyncCallDepth() const;
    int exitWaitCount() const { return m_exitWaitCount; }
    // How long the exit wait and the serving after it last; tests shorten it.
    int exitWaitMs() const { return m_exitWaitMs; }
    void setExitWaitMs(int msecs) { m_exitWaitMs = msecs; }

    // The call id, or -1.
    int send(const QString &name, const ArgumentList &arguments);
    int send(int peer, const QString &name, const ArgumentList &arguments);
    int asyncCall(int peer, const QString &name, const ArgumentList &arguments,
                  ResponseListener<ArgumentList> *listener);
    void cancelAsyncCall(int id);

    void addWrapper(Wrapper *wrapper);
    QList<Wrapper *> wrappers() const;
    // The plug-in given at creation, not owned; null when there is none.
    PlatformPlugin *platformPlugin() const;
    // The plug-in's interface; null without a plug-in.
    NativeInterface *nativeInterface() const;
    // The process's launcher, not owned; null unless one registered.
    static void setLauncher(Launcher *launcher);
    static Launcher *launcher();
    // An empty name stands for the first wrapper's.
    void requestDescriptorData(const QString &toolkit);
    // Once per hook: drops the streams and tells spy, recorder and runner
    // "appAboutToExit".
    void writeEventQueue();
    static void tarnelSaveAll();

    static void crashNotify(const QString &text);
    void crashNotifyInternal(const QString &text);
    static void crashHandler(int signal);

    // The absolute path, or a null text after the error went to the inspector.
    QString testDataPut(const QString &name, const QString &data, bool append);
    FunctionCallResult<QByteArray> testDataGet(const QString &name) const;
    bool testDataExists(const QString &name) const;
    void testDataRemove(const QString &name);
    void testDataCleanup();
    void checkAndMakeDir(const QString &name);
    void cleanupTestData();
    QStringList testDataFiles() const;
    QStringList testDataDirectories() const;

    // The smallest free id from 1; the transmission takes the stream over.
    int addBinaryTransmission(BinaryStream *stream, int requester);
    BinaryTransmission *binaryTransmission(int id) const;
    void binaryStreamClosed(int id);
    void clearBinaryTransmissions();

    // The runner's classes, namespaces and global methods, in full on
    // request and afterwards as they come into being.
    QByteArray allClasses();
    QByteArray allNamespaces();
    // Pushes the classes from first on; see ClassRegistrar.
    void registerClasses(int first);
    // Writes the classes [first, last) (last -1: to the end) after appId into
    // arguments; the index after the last class written.
    static int registerClassesArg(int first, int last, int appId, ArgumentList *arguments);
    void registerNamespace(Namespace *ns);
    void registerGlobalMethod(const GlobalMethod *method);
    bool classesSent() const { return m_classesSent; }

    // A script call whose work ends later.
    void beginAsyncCall();
    // True: the call has no value.
    void finishAsyncVoidCall(bool noValue);
    void finishAsyncCallWithResult(SharedPtr<Object> result);
    void sendCallBack(const QString &name, const ObjectList &objects);
    void pauseExecution();
    void requestAnswer();
    QStringList getClientEnvironment();

    // The runner's modes and peers.
    void blockGUI(bool blocked);
    void setInspecting(bool inspecting);
    bool inspecting() const { return m_inspecting; }
    void setNamingScheme(int scheme);
    bool haveSpyId() const;
    bool haveRecorderId() const;
    // Object picking: the cross cursor and every wrapper's picking mode.
    void spyGUI(bool on);
    void setEventRecordingEnabled(bool on);
    int testSuiteVersion() const { return m_testSuiteVersion; }

    // Settings handed to the inspector unchanged.
    void addPropertyDelegate(const QString &className, const QStringList &properties);
    void setUniqueProperty(const QString &className, const QString &property);
    void setExtensionCode(const QString &code, const QString &language);
    void setMouseTracking(const QString &className, bool on);
    void setRecordMouseDrag(const QString &className, bool on);
    void setAllowEventCompression(const QString &className, bool on);
    void setRecorderFilter(const QString &filterKey, const QString &pattern);
    // Hands the inspector's last error over.
    QString getLastError();

    // Per event type; "*" holds the default.
    void enableEventCompression(const QString &eventType, bool on);
    void setDisableEventCompression();
    bool eventCompressionEnabled(const QString &eventType) const;

    std::shared_ptr<Screen> screen() const;
    void setScreen(std::shared_ptr<Screen> screen);

    qint64 getUsedMemory() const;
    qint64 getTotalTime() const;
    int getPID() const;
    QString getOSName() const;
    QString getCWD() const;
    QString readStdout() const;
    QString readStderr() const;

    // The object services the runner's functions lead to.
    QVariant objectToVariant(SharedPtr<Object> object);
    SharedPtr<Object> objectById(int id) const;
    void remoteObjectDestroyed(int id);
    void clearObjectDict();
    ObjectList idsToObjects(const FList<int> &ids) const;
    int numObjects(int id);
    SharedPtr<Object> objectByName(int parentId, const QString &name);
    SharedPtr<Object> objectByIndex(int parentId, int index);
    ObjectList objects(int id);
    QString objectName(int id);
    QString qualifiedObjectName(int id);
    SharedPtr<Object> parent(int id);
    QString objectToDebugString(int id);
    QByteArray getObjectAttribute(int id);
    int numClasses();
    int numNamespaces();
    int objectToInteger(int id, bool *ok);
    qint64 objectToInt64(int id, bool *ok);
    QString objectToString(int id, bool *ok);
    double objectToDouble(int id, bool *ok);
    bool objectToBoolean(int id, bool *ok);
    void objectFromInteger(int id, int value);
    void objectFromInt64(int id, qint64 value);
    void objectFromString(int id, const QString &value);
    void objectFromDouble(int id, const double &value);
    void objectFromBoolean(int id, bool value);
    bool objectIsNull(int id);
    int objectCast(int id, int classId);
    SharedPtr<Object> objectReference(int id);
    SharedPtr<Object> objectDereference(int id);
    bool objectCompare(int first, int second);
    SharedPtr<Object> createPrimitive(const QString &typeName, const QVariant &value);
    SharedPtr<Object> createNull(const QString &className);
    SharedPtr<Object> getVoidObject();
    SharedPtr<Object> getProperty(int id, int property);
    bool setProperty(int id, int property, int valueId);
    SharedPtr<Object> invoke(int id, int method, const FList<int> &arguments);
    SharedPtr<Object> construct(int classId, int constructor, const FList<int> &arguments);
    void sendEvent(int event, int receiverId, const FList<int> &arguments);
    bool installEventHandler1(int id, const QString &eventName, const QString &handler);
    bool uninstallEventHandler1(int id, const QString &eventName, const QString &handler);
    bool installEventHandler2(const QString &className, const QString &eventName, const QString &handler);
    bool uninstallEventHandler2(const QString &className, const QString &eventName, const QString &handler);
    bool installEventHandler3(const QString &eventName, const QString &handler);
    bool uninstallEventHandler3(const QString &eventName, const QString &handler);
    bool canConvertTo(int fromClass, int toClass, bool first, bool second);
    SharedPtr<Object> convertTo(int fromClass, int id, int toClass, bool flag);
    SharedPtr<Object> convertToInterface(int fromClass, int id, const QString &interfaceName);
    QVariant autInfo(const ArgumentList &arguments);
    bool keyPress(const QString &key, bool press) const;
    bool mousePress(SharedPtr<Object> object, int flags, int x, int y, int button, int modifiers,
                    bool pressNotMove, bool pressed) const;
    SharedPtr<Object> objectGlobalBounds(SharedPtr<Object> object);

    SharedPtr<Object> objectFind(const QString &name);
    QString convertName(const QString &name, int scheme);
    void addToObjectMap(const QString &realName, const QString &symbolicName);
    void setObjectMap(const QString &text);
    void addObjectDescriptorData(const QByteArray &data);
    SharedPtr<Object> getObjectIfReady(SharedPtr<Object> object);
    SharedPtr<Object> getObjectIfReady(const QString &name);
    SharedPtr<Object> getObjectItemIfReady(SharedPtr<Object> object, const QString &item);
    SharedPtr<Object> getObjectItemIfReady(SharedPtr<Object> object, int row, int column);
    SharedPtr<Object> getObjectItemIfReady(const QString &name, const QString &item);
    SharedPtr<Object> getObjectItemIfReady(const QString &name, int row, int column);
    QVariantMap getUnmatchedProperties();
    bool objectHasComponents(int id);
    QStringList fetchObjectComponents(int id);
    QStringList fetchPropertyValuesAsString(const QStringList &pairs);
    QByteArray dumpObject(const ArgumentList &arguments, QString *error);
    // The runner's form: 0xC5 and the dump, or the dump, 0xC4 and the error.
    static QByteArray dumpObjectReply(QByteArray dump, const QString &error);
    bool spyObjects(const QString &name, std::list<SpyObject> *list);
    void stopRecord();
    void endRecordAndExit();
    // A recorded step as the recorder's "log" line.
    void logEvent(const EventData &data);
    // To the spy, else the runner; false when it could not be sent.
    bool objectPicked(const QString &name);
    void logResult(int type, const QString &message);
    void sendUiCoverageData(int value, int streamVersion, int streamType, const QByteArray &data);

    bool supportsHighlight(int id);
    QString highlightObject(SharedPtr<Object> object, int timeoutMs);
    QString highlightObject(const QString &name, int timeoutMs);
    void clearHighlight();
    FunctionCallResult<ArgumentList> grabObjectScreenshot(int id, int options, int delayMs);
    QVariant desktopScreenshot(int screen);
    QVariant getPixmapAsImage(int id);

    void recordEvent(const EventData &data) override;
    void handleSend(quint32 peer, const QString &name, const ArgumentList &arguments) override;
    // Every call: the asynchronous ones here, the others through the
    // synchronous dispatcher, whose one value is the reply.
    void handleCall(quint32 peer, const QString &name, const ArgumentList &arguments,
                    ResponseListener<ArgumentList> *listener) override;
    QVariant handleCall(quint32 peer, const QString &name, const ArgumentList &arguments) override;

Q_SIGNALS:
    void connectionClosed() override;
    void guiBlockedChanged(bool blocked);
    void inspectingChanged(bool inspecting);
    void autCrashed(const QString &text);
    void notifyEventRecordingEnabled(bool on);
    void exitReceived();
    void initDoneReceived();
    // An asynchronous hook-up is complete.
    void hookedUp();
    void exitDoneReceived();
    void cleanUpTestData();
    void namingSchemeChanged(int scheme);
    void objectDescriptorDataReceived(const QByteArray &data);
    void eventHandlerRegistered(const QString &name);

public Q_SLOTS:
    void notifyApplicationExit();
    void onIPCPeerGone(quint32 peer);
    void exitWaitTimeout();
    void deleteHook();
    void highlighterTimeout();

private:
    int recorderOrRunner() const;
    void sendToRunnerAndSpy(const QString &name, const ArgumentList &arguments);
    QVariant rawInput(int function, const ArgumentList &arguments);
    void endExitWait();
    void finishHookUp();
    void hookUpTimedOut();

    static Hook *s_hook;

    QScopedPointer<HookPrivate> d_ptr;
    Q_DECLARE_PRIVATE(Hook)
    IPC *m_ipc;
    int m_runnerId;
    int m_spyId = -1;
    int m_recorderId = -1;
    int m_exitWaitCount = 0;
    bool m_initializationCompleted = false;
    bool m_guiBlocked = false;
    bool m_spyGui = false;
    bool m_inspecting = false;
    QTimer m_exitWaitTimer;
    QTimer m_highlighterTimer;
    ObjectMap *m_objectMap;
    bool m_runnerIdReplaceable = false;
    QString m_pendingText;
    int m_namingScheme = 0;
    bool m_eventQueueWritten = false;
    bool m_attached = false;
    bool m_exitNotified = false;
    bool m_classesSent = false;
    AUTProcess *m_process;
    int m_testSuiteVersion = -1;
    int m_flags;
    int m_exitWaitMs = ExitWaitMs;
    bool m_constructing = true;
    int m_hookUpTimeoutMs = -1;
    bool m_hookingUp = false;
    QTimer m_hookUpTimer;
    bool m_cleanedUp = false;
};

} // namespace Wexel

#endif // WEXEL_HOOK_H
