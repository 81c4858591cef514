#ifndef WEXEL_HOOK_H
#define WEXEL_HOOK_H

#include "eventnotifydelegate.h"
#include "functioncallresult.h"
#include "ipcresponsehandleriface.h"

#include <QtCore/QObject>
#include <QtCore/QScopedPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class FSocket;

namespace Wexel {

class AUTProcess;
class BinaryStream;
class BinaryTransmission;
class HookPrivate;
class IPC;
class ObjectMap;
class PlatformPlugin;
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

    // Becomes the IPC's parent and handler; owns the process. With a runner
    // id above 0 it hooks up before it returns.
    Hook(IPC *ipc, int runnerId, Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin,
         int flags);
    ~Hook() override;

    // Connects out to the runner named by the environment.
    static Hook *connectAndCreateHook(Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin,
                                      int flags);
    // Over a socket the attach watcher handed over; takes the socket.
    static Hook *createHookForConnection(FSocket *socket, Wrapper *wrapper, AUTProcess *process,
                                         PlatformPlugin *plugin, int flags);
    // WEXEL_RUNNERID when it is a positive number; else says so on standard
    // error and leaves id alone.
    static bool getRunnerIdFromEnvironment(int *id);
    // WEXEL_PORT's low 16 bits; DefaultPort when it is empty, no number, 0 or
    // beyond 32 bits.
    static quint16 portFromEnvironment();
    // WEXEL_APPID, 0 when it is no number; whenEmpty, said on standard
    // error, when it is empty.
    static int appIdFromEnvironment(int whenEmpty);

    static Hook *instance();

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

    void recordEvent(const EventData &data) override;
    void handleSend(quint32 peer, const QString &name, const ArgumentList &arguments) override;
    using IPCResponseHandlerIface::handleCall;
    QVariant handleCall(quint32 peer, const QString &name, const ArgumentList &arguments) override;

Q_SIGNALS:
    void connectionClosed() override;
    void guiBlockedChanged(bool blocked);
    void inspectingChanged(bool inspecting);
    void autCrashed(const QString &text);
    void notifyEventRecordingEnabled(bool on);
    void exitReceived();
    void initDoneReceived();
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
    void endExitWait();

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
    bool m_cleanedUp = false;
};

} // namespace Wexel

#endif // WEXEL_HOOK_H
