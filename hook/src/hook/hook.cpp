#include "hook.h"
#include "hook_p.h"

#include "autprocess.h"
#include "binarystream.h"
#include "binarytransmission.h"
#include "crashhandler.h"
#include "eventdata.h"
#include "inspector.h"
#include "ipc.h"
#include "ipchandshake.h"
#include "launcher.h"
#include "nativeinterface.h"
#include "nullmessagechannel.h"
#include "object.h"
#include "platformplugin.h"
#include "objectmap.h"
#include "standardscreen.h"
#include "tarnelinterface.h"
#include "tcpmessagechannel.h"
#include "testdata.h"
#include "wrapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

namespace Wexel {

namespace {

Launcher *s_launcher = nullptr;

void writeLine(const QByteArray &text)
{
    std::fputs(text.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

QByteArray environmentValue(const char *name)
{
    return qgetenv(name);
}

bool crashHandlerWanted()
{
    const QByteArray value = environmentValue("WEXEL_NO_CRASHHANDLER");
    return value.isEmpty() || value == "0";
}

IPC *nullConnection()
{
    return new IPC(new NullMessageChannel, AsyncIPC::ClientData());
}

AsyncIPC::ClientData clientData(int appId, int runnerId, AUTProcess *process)
{
    AsyncIPC::ClientData data;
    data.id = appId;
    data.runnerId = runnerId;
    data.kind = 4; // a hook
    data.name = process ? process->name() : QString();
    return data;
}

} // namespace

Hook::Hook(IPC *ipc, int runnerId, Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin,
           int flags)
    : Hook(ipc, runnerId, wrapper, process, plugin, flags, -1)
{
}

Hook::Hook(IPC *ipc, int runnerId, Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin,
           int flags, int hookUpTimeoutMs)
    : d_ptr(new HookPrivate), m_ipc(ipc), m_runnerId(runnerId), m_objectMap(new ObjectMap),
      m_process(process), m_flags(flags), m_hookUpTimeoutMs(hookUpTimeoutMs)
{
    Q_D(Hook);
    d->screen = std::make_shared<StandardScreen>();
    d->platformPlugin = plugin;
    m_ipc->setHandler(this);
    m_ipc->setParent(this);
    d->eventCompression.insert(QStringLiteral("*"), true);
    addWrapper(wrapper);
    s_hook = this;
    Inspector::self()->setEventNotifyDelegate(this);

    m_exitWaitTimer.setSingleShot(true);
    connect(&m_exitWaitTimer, &QTimer::timeout, this, &Hook::exitWaitTimeout);
    connect(m_ipc, &AsyncIPC::connectionClosed, this, &Hook::deleteHook);
    connect(m_ipc, &AsyncIPC::peerGone, this, &Hook::onIPCPeerGone);
    if (wrapper) {
        connect(this, &Hook::objectDescriptorDataReceived, wrapper, &Wrapper::parseDescriptorData);
        connect(this, &Hook::notifyEventRecordingEnabled, wrapper, &Wrapper::notifyEventRecordingEnabled);
    }
    initScreenFunctions();
    if (m_runnerId > 0)
        hookUp();
    connect(&m_highlighterTimer, &QTimer::timeout, this, &Hook::highlighterTimeout);
    m_constructing = false;
}

Hook::~Hook()
{
    cleanup();
    m_ipc->setHandler(nullptr);
}

Hook *Hook::connectAndCreateHook(Wrapper *wrapper, AUTProcess *process, PlatformPlugin *plugin, int flags)
{
    int runnerId = 0;
    if (!getRunnerIdFromEnvironment(&runnerId))
        return new Hook(nullConnection(), -1, wrapper, process, plugin, flags);
    QString host = QString::fromUtf8(environmentValue("WEXEL_SERVERADDRESS"));
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    const quint16 port = portFromEnvironment();
    const int appId = appIdFromEnvironment(0);
    const FunctionCallResult<IPC *> connected =
        IPC::connectTo(host, port, clientData(appId, runnerId, process));
    IPC *ipc = connected.value();
    if (connected.isError()) {
        writeLine(connected.errorMessage().toLocal8Bit());
        ipc = nullConnection();
    }
    return new Hook(ipc, runnerId, wrapper, process, plugin, flags);
}

Hook *Hook::createHookForConnection(FSocket *socket, Wrapper *wrapper, AUTProcess *process,
                                    PlatformPlugin *plugin, int flags)
{
    int runnerId = 0;
    getRunnerIdFromEnvironment(&runnerId);
    const int appId = appIdFromEnvironment(-1);
    const FunctionCallResult<IPC *> connected =
        IPC::connectTo(new TCPMessageChannel(socket), clientData(appId, runnerId, process));
    IPC *ipc = connected.isError() ? nullConnection() : connected.value();
    return new Hook(ipc, runnerId, wrapper, process, plugin, flags);
}

QObject *Hook::startHookForConnection(FSocket *socket, Wrapper *wrapper, AUTProcess *process,
                                     PlatformPlugin *plugin, int flags,
                                     const std::function<void(Hook *)> &created, int handshakeTimeoutMs,
                                     int runnerTimeoutMs)
{
    int runnerId = 0;
    getRunnerIdFromEnvironment(&runnerId);
    const int appId = appIdFromEnvironment(-1);
    auto *channel = new TCPMessageChannel(socket);
    auto *handshake = new IPCHandshake(clientData(appId, runnerId, process), channel, handshakeTimeoutMs);
    using Finished = void (IPCHandshake::*)(AsyncMessageChannel *, const IPCClientDataResult &);
    QObject::connect(handshake, static_cast<Finished>(&IPCHandshake::finished), handshake,
                     [=](AsyncMessageChannel *, const IPCClientDataResult &result) {
                         if (result.isError()) {
                             // A refusing runner that stays connected holds nothing.
                             channel->setCloseTimeout(0);
                             channel->close();
                             channel->deleteLater();
                             delete process;
                             created(nullptr);
                             return;
                         }
                         // A runner that stops reading holds nobody either.
                         channel->setQueuedWrites(true);
                         channel->setSendStallTimeout(runnerTimeoutMs);
                         auto *hook = new Hook(new IPC(channel, result.value()), runnerId, wrapper, process,
                                               plugin, flags, runnerTimeoutMs);
                         if (!hook->m_hookingUp) {
                             created(hook);
                             return;
                         }
                         // Exactly one answer: hooked up, or gone before.
                         auto answered = std::make_shared<bool>(false);
                         QObject::connect(hook, &Hook::hookedUp, [=] {
                             if (!std::exchange(*answered, true))
                                 created(hook);
                         });
                         QObject::connect(hook, &QObject::destroyed, [=] {
                             if (!std::exchange(*answered, true))
                                 created(nullptr);
                         });
                     });
    handshake->start();
    return handshake;
}

bool Hook::getRunnerIdFromEnvironment(int *id)
{
    const int value = QString::fromUtf8(environmentValue("WEXEL_RUNNERID")).toInt();
    if (value > 0) {
        *id = value;
        return true;
    }
    writeLine("WEXEL_RUNNERID was not set, set to an empty string or is not a positive number");
    return false;
}

quint16 Hook::portFromEnvironment()
{
    bool ok = false;
    const qulonglong value = environmentValue("WEXEL_PORT").toULongLong(&ok);
    if (!ok || value == 0 || value > 0xffffffffull)
        return DefaultPort;
    return quint16(value & 0xffffu);
}

int Hook::appIdFromEnvironment(int whenEmpty)
{
    const QByteArray value = environmentValue("WEXEL_APPID");
    if (value.isEmpty()) {
        writeLine("WEXEL_APPID was not set or set to a null string");
        return whenEmpty;
    }
    return QString::fromUtf8(value).toInt();
}

Hook *Hook::s_hook = nullptr;

int Hook::recorderOrRunner() const
{
    return m_recorderId >= 0 ? m_recorderId : m_runnerId;
}

void Hook::hookUp()
{
    const int appId = appIdFromEnvironment(-1);
    m_runnerIdReplaceable = appId != this->appId();
    const QByteArray record = environmentValue("WEXEL_RECORD");
    if (record.isEmpty())
        writeLine("WEXEL_RECORD was not set or set to a null string");
    else
        Inspector::self()->setEventRecordingEnabled(QString::fromUtf8(record).toInt() != 0);
    if (crashHandlerWanted())
        setCrashHandler(crashHandler, 1);

    const int target = recorderOrRunner();
    if (send(target, QStringLiteral("log"), {QStringLiteral("\tApplication connected...")}) == -1) {
        writeLine("Could not send message to server, aborting hookup");
        close();
        return;
    }
    send(target, QStringLiteral("subprocessHooked"), {this->appId()});
    if (!d_func()->wrappers.isEmpty())
        requestDescriptorData(QString());

    if (m_hookUpTimeoutMs >= 0) {
        // Not inside the delivery of "initDone": the messages after it are
        // handed out first, as below.
        m_hookingUp = true;
        connect(this, &Hook::initDoneReceived, this, &Hook::finishHookUp, Qt::QueuedConnection);
        m_hookUpTimer.setSingleShot(true);
        connect(&m_hookUpTimer, &QTimer::timeout, this, &Hook::hookUpTimedOut);
        m_hookUpTimer.start(m_hookUpTimeoutMs);
        return;
    }

    const QPointer<Hook> self(this);
    while (!m_initializationCompleted) {
        const FunctionCallResult<QByteArray> message = m_ipc->waitForSingleMessage(-1);
        if (!self)
            return;
        if (message.isError()) {
            writeLine((message.errorMessage() + QStringLiteral(" during AUT initialization, aborting hookup"))
                          .toLocal8Bit());
            close();
            return;
        }
    }
    m_ipc->dispatchMessages();
}

void Hook::finishHookUp()
{
    if (!std::exchange(m_hookingUp, false))
        return;
    m_hookUpTimer.stop();
    disconnect(this, &Hook::initDoneReceived, this, &Hook::finishHookUp);
    const QPointer<Hook> self(this);
    m_ipc->dispatchMessages();
    if (self && m_ipc->isOpen())
        Q_EMIT hookedUp();
}

void Hook::hookUpTimedOut()
{
    // "initDone" came in time, but the GUI thread was busy until now.
    if (m_initializationCompleted) {
        finishHookUp();
        return;
    }
    if (!std::exchange(m_hookingUp, false))
        return;
    writeLine("Timeout expired during AUT initialization, aborting hookup");
    close();
}

void Hook::completeHookUp()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &Hook::notifyApplicationExit,
                Qt::UniqueConnection);
    }
    send(recorderOrRunner(), QStringLiteral("log"), {QStringLiteral("\tHook-up completed...")});
}

void Hook::setRunnerId(int id)
{
    if (m_runnerIdReplaceable)
        m_runnerId = id;
}

void Hook::setAttached(bool attached)
{
    m_attached = attached;
}

int Hook::appId() const
{
    return m_ipc->clientData().id;
}

qint64 Hook::asyncCallDepth() const
{
    return d_func()->asyncCallDepth;
}

void Hook::initDone()
{
    m_initializationCompleted = true;
    Q_EMIT initDoneReceived();
}

void Hook::notifyApplicationExit()
{
    if (m_exitNotified)
        return;
    m_exitNotified = true;
    cleanupTestData();
    if (!m_ipc->isOpen())
        return;
    writeEventQueue();
    if (!Inspector::self()->isEventRecordingEnabled())
        m_exitWaitTimer.start(m_exitWaitMs);
    const int pending = ++m_exitWaitCount;

    // Anything may happen inside the loops, the hook's deletion included.
    const QPointer<Hook> self(this);
    do {
        const bool open = m_ipc->dispatchMessages();
        if (!self || !open)
            return;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (!self || !s_hook)
            return;
    } while (pending <= m_exitWaitCount);

    QElapsedTimer served;
    served.start();
    for (;;) {
        const qint64 left = m_exitWaitMs - served.elapsed();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(qMax<qint64>(left, 0)));
        if (!self || !s_hook)
            return;
        m_ipc->dispatchMessages();
        if (!self || served.elapsed() > m_exitWaitMs - 1)
            return;
    }
}

// An answer that comes when no wait is outstanding is ignored, so that it
// cannot end a later wait before it began.
void Hook::endExitWait()
{
    if (m_exitWaitCount <= 0)
        return;
    --m_exitWaitCount;
    m_exitWaitTimer.stop();
    if (m_exitWaitCount > 0)
        m_exitWaitTimer.start(1);
}

void Hook::exitDone()
{
    if (!m_attached)
        endExitWait();
    Q_EMIT exitDoneReceived();
}

void Hook::exitWaitTimeout()
{
    endExitWait();
}

void Hook::kill()
{
    tarnelSaveAll();
    if (m_exitWaitCount > 0) {
        endExitWait();
        return;
    }
    clearObjectDict();
    const QPointer<Hook> self(this);
    Q_EMIT exitReceived();
    if (!self || m_attached)
        return;
    if (d_func()->wrappers.isEmpty())
        std::exit(0);
    d_func()->wrappers.first()->exitAUT(0);
}

void Hook::close()
{
    tarnelSaveAll();
    clearBinaryTransmissions();
    m_ipc->closeSocket();
    QTimer::singleShot(0, this, &Hook::deleteHook);
}

void Hook::deleteHook()
{
    if (m_exitWaitCount > 0)
        return;
    Hook *hook = s_hook;
    if (!hook)
        return;
    // Deleted inside its own constructor, the hook would leave its creator
    // a dangling pointer: it goes once the constructor has returned.
    if (hook->m_constructing) {
        QTimer::singleShot(0, hook, &Hook::deleteHook);
        return;
    }
    delete hook;
    s_hook = nullptr;
}

void Hook::onIPCPeerGone(quint32 peer)
{
    Q_D(Hook);
    for (auto it = d->transmissions.begin(); it != d->transmissions.end();) {
        if (quint32(it.value()->appId()) == peer) {
            delete it.value();
            it = d->transmissions.erase(it);
        } else {
            ++it;
        }
    }
}

void Hook::cleanup()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    Q_D(Hook);
    if (crashHandlerWanted())
        unsetCrashHandler();
    delete m_objectMap;
    m_objectMap = nullptr;
    delete m_process;
    m_process = nullptr;
    cleanupTestData();
    if (s_hook == this)
        s_hook = nullptr;
    clearObjectDict();
    clearBinaryTransmissions();
    Inspector::self()->clearEventHandlers();
    // The inspector must not call into a hook that is gone.
    if (Inspector::self()->eventNotifyDelegate() == this)
        Inspector::self()->setEventNotifyDelegate(nullptr);
    d->screen.reset();
    d->eventCompression.clear();
    d->wrappers.clear();
}

int Hook::send(const QString &name, const ArgumentList &arguments)
{
    return m_ipc->send(name, arguments);
}

int Hook::send(int peer, const QString &name, const ArgumentList &arguments)
{
    return m_ipc->send(quint32(peer), name, arguments);
}

int Hook::asyncCall(int peer, const QString &name, const ArgumentList &arguments,
                    ResponseListener<ArgumentList> *listener)
{
    return m_ipc->asyncCall(quint32(peer), name, arguments, listener);
}

void Hook::cancelAsyncCall(int id)
{
    m_ipc->cancelAsyncCall(id);
}

void Hook::addWrapper(Wrapper *wrapper)
{
    Q_D(Hook);
    if (wrapper && !d->wrappers.contains(wrapper))
        d->wrappers.append(wrapper);
}

QList<Wrapper *> Hook::wrappers() const
{
    return d_func()->wrappers;
}

PlatformPlugin *Hook::platformPlugin() const
{
    return d_func()->platformPlugin;
}

NativeInterface *Hook::nativeInterface() const
{
    PlatformPlugin *plugin = d_func()->platformPlugin;
    return plugin ? plugin->nativeInterface() : nullptr;
}

void Hook::setLauncher(Launcher *launcher)
{
    s_launcher = launcher;
}

Launcher *Hook::launcher()
{
    return s_launcher;
}

void Hook::requestDescriptorData(const QString &toolkit)
{
    QString name = toolkit;
    if (name.isEmpty() && !d_func()->wrappers.isEmpty())
        name = d_func()->wrappers.first()->name();
    if (send(m_runnerId, QStringLiteral("requestDescriptorData"), {appId(), name}) == -1)
        std::fputs("Request for descriptor data could not be sent", stderr);
}

void Hook::writeEventQueue()
{
    if (m_eventQueueWritten)
        return;
    m_eventQueueWritten = true;
    clearBinaryTransmissions();
    const ArgumentList own = {appId()};
    const QString name = QStringLiteral("appAboutToExit");
    if (m_spyId >= 0 && m_spyId != m_runnerId)
        send(m_spyId, name, own);
    if (m_recorderId >= 0 && m_recorderId != m_runnerId)
        send(m_recorderId, name, own);
    send(m_runnerId, name, own);
}

void Hook::tarnelSaveAll()
{
    TarnelInterface coverage = *TarnelInterface::instance();
    if (!coverage.registered())
        return;
    std::cout << "Hook: Saving coverage measurements" << std::endl;
    coverage.save();
    coverage.filename(nullptr);
}

void Hook::crashNotify(const QString &text)
{
    if (s_hook)
        s_hook->crashNotifyInternal(text);
}

void Hook::crashNotifyInternal(const QString &text)
{
    if (!m_ipc->isOpen())
        return;
    if (Inspector::self()->isEventRecordingEnabled()) {
        Q_EMIT autCrashed(text);
        return;
    }
    const ArgumentList arguments = {uint(appId()), text};
    const QString name = QStringLiteral("appCrashed");
    if (m_recorderId >= 0 && m_recorderId != m_runnerId)
        send(m_recorderId, name, arguments);
    send(m_runnerId, name, arguments);
}

void Hook::crashHandler(int)
{
    // A second fault ends the process the default way.
    unsetCrashHandler();
    CrashReport::reportFromSignalHandler();
    std::abort();
}

QString Hook::testDataPut(const QString &name, const QString &data, bool append)
{
    const FunctionCallResult<QString> written = d_func()->testData.put(name, data, append);
    if (written.isError()) {
        Inspector::self()->setError(written.errorMessage());
        return QString();
    }
    return written.value();
}

FunctionCallResult<QByteArray> Hook::testDataGet(const QString &name) const
{
    return TestData::get(name);
}

bool Hook::testDataExists(const QString &name) const
{
    return QFile::exists(name);
}

void Hook::testDataRemove(const QString &name)
{
    QFile::remove(name);
}

void Hook::testDataCleanup()
{
    cleanupTestData();
}

void Hook::checkAndMakeDir(const QString &name)
{
    d_func()->testData.checkAndMakeDir(name);
}

void Hook::cleanupTestData()
{
    d_func()->testData.cleanup();
    Q_EMIT cleanUpTestData();
}

QStringList Hook::testDataFiles() const
{
    return d_func()->testData.files();
}

QStringList Hook::testDataDirectories() const
{
    return d_func()->testData.directories();
}

int Hook::addBinaryTransmission(BinaryStream *stream, int requester)
{
    Q_D(Hook);
    int id = 1;
    while (d->transmissions.contains(id))
        ++id;
    d->transmissions.insert(id, new BinaryTransmission(stream, this, requester, id));
    return id;
}

BinaryTransmission *Hook::binaryTransmission(int id) const
{
    return d_func()->transmissions.value(id);
}

void Hook::binaryStreamClosed(int id)
{
    BinaryTransmission *transmission = d_func()->transmissions.take(id);
    if (transmission)
        transmission->deleteLater();
}

void Hook::clearBinaryTransmissions()
{
    Q_D(Hook);
    const QMap<int, BinaryTransmission *> transmissions = std::exchange(d->transmissions, {});
    qDeleteAll(transmissions);
}

void Hook::recordEvent(const EventData &data)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    stream.setVersion(3);
    data.writeObject(stream);
    const int target = m_recorderId >= 0 && m_recorderId != m_runnerId ? m_recorderId : m_runnerId;
    send(target, QStringLiteral("recordEvent"), {record});
}

} // namespace Wexel
