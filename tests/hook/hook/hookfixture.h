#ifndef TAVLO_TESTS_HOOKFIXTURE_H
#define TAVLO_TESTS_HOOKFIXTURE_H

// Hooks against the runner stand-in: the stand-in answers each hook-up on
// its own thread, since the hook-up blocks the GUI thread.

#include "attachwatchersocket.h"
#include "autprocess.h"
#include "fsocket.h"
#include "hook.h"
#include "nullwrapper.h"
#include "runnerstandin.h"
#include "tcpconnection.h"
#include "wrapper.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

// Sets variables for its lifetime; a null value unsets.
class EnvironmentScope
{
public:
    ~EnvironmentScope()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            apply(it.key(), it.value());
    }
    void set(const char *name, const QByteArray &value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        apply(name, value);
    }

private:
    static void apply(const QByteArray &name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    QMap<QByteArray, QByteArray> m_saved;
};

// A wrapper that records what reaches it.
class TestWrapper : public TestSupport::NullWrapper
{
public:
    QString name() const override { return QStringLiteral("Qt"); }
    void exitAUT(int code) override { exitCodes.append(code); }
    void parseDescriptorData(const QByteArray &data) override { descriptors.append(data); }
    QList<int> exitCodes;
    QList<QByteArray> descriptors;
};

// What the stand-in does when a hook has announced itself, or when a send
// of the given name arrives: runs the action on the stand-in's thread.
inline void onRunnerSend(RunnerStandInThread &runner, const QString &name,
                         const std::function<void(RunnerStandIn *)> &action)
{
    RunnerStandIn *standIn = runner.runner();
    QMetaObject::invokeMethod(standIn, [=] {
        auto *timer = new QTimer(standIn);
        auto seen = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, standIn, [=] {
            const QList<RunnerStandIn::Message> sends = standIn->sends();
            for (int i = *seen; i < sends.size(); ++i) {
                if (sends.at(i).name == name)
                    action(standIn);
            }
            *seen = int(sends.size());
        });
        timer->start(5);
    }, Qt::BlockingQueuedConnection);
}

inline void answerHookUp(RunnerStandInThread &runner)
{
    onRunnerSend(runner, QStringLiteral("subprocessHooked"),
                 [](RunnerStandIn *standIn) { standIn->sendToHook(QStringLiteral("initDone"), {}); });
}

inline QList<RunnerStandIn::Message> sendsNamed(const RunnerStandInThread &runner, const QString &name)
{
    QList<RunnerStandIn::Message> found;
    for (const RunnerStandIn::Message &message : runner.runner()->sends()) {
        if (message.name == name)
            found.append(message);
    }
    return found;
}

// The hook's environment for a connect-mode hook-up with the stand-in;
// recording off and the process's signal dispositions left alone.
inline void connectEnvironment(EnvironmentScope &environment, quint16 port)
{
    environment.set("WEXEL_RUNNERID", "1");
    environment.set("WEXEL_PORT", QByteArray::number(port));
    environment.set("WEXEL_SERVERADDRESS", QByteArray());
    environment.set("WEXEL_APPID", "7");
    environment.set("WEXEL_RECORD", "0");
    environment.set("WEXEL_NO_CRASHHANDLER", "1");
}

inline Wexel::Hook *connectHook(Wexel::Wrapper *wrapper = nullptr)
{
    return Wexel::Hook::connectAndCreateHook(wrapper, new Wexel::AUTProcess, nullptr, 0);
}

// The connection the attach watcher handed over last.
inline Wexel::TCPConnection *&handedOver()
{
    static Wexel::TCPConnection *connection = nullptr;
    return connection;
}

inline void keepHandedOver(Wexel::TCPConnection *connection)
{
    delete handedOver();
    handedOver() = connection;
}

inline void keepEnvironment(const Wexel::AttachEnvironment &) {}

// A hook made the attach way: the stand-in comes in through the attach
// port, and the hook takes the connection over.
inline Wexel::Hook *attachHook(RunnerStandInThread &runner, Wexel::Wrapper *wrapper = nullptr)
{
    QString message;
    std::unique_ptr<Wexel::AttachWatcherSocket> watcher(
        Wexel::AttachWatcherSocket::create(0, &keepHandedOver, &keepEnvironment, &message));
    if (!watcher)
        return nullptr;
    runner.attachTo(watcher->port(), "WEXEL_APPID=1\nWEXEL_SERVERADDRESS=127.0.0.1\nWEXEL_PORT=4322\n");
    if (!QTest::qWaitFor([] { return handedOver() != nullptr; }, 20000))
        return nullptr;
    std::unique_ptr<Wexel::TCPConnection> connection(std::exchange(handedOver(), nullptr));
    Wexel::Hook *hook = Wexel::Hook::createHookForConnection(connection->detachSocket(), wrapper,
                                                             new Wexel::AUTProcess, nullptr, 0);
    hook->setAttached(true);
    return hook;
}

#endif // TAVLO_TESTS_HOOKFIXTURE_H
