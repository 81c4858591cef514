#ifndef TAVLO_TESTS_RUNNERSTANDIN_H
#define TAVLO_TESTS_RUNNERSTANDIN_H

// A stand-in for the test runner, written from what the hook expects of it:
// it accepts hooks on 127.0.0.1, gives each a peer id from 2 up (it is
// peer 1), answers their calls from a table, records their sends, calls
// them back and closes on request. It runs on its own thread
// (RunnerStandInThread) or as the child program tavlo_runnerstandin, which
// prints "port: N" once it listens, or with "attach PORT" attaches to an
// application as a runner of whoever starts it (runnerstandinmain.cpp).

#include "functioncallresult.h"
#include "ipchandshaker.h"
#include "ipcmessage.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <functional>

class FSocket;
class QSocketNotifier;

namespace Wexel {
class AsyncIPC;
}

// What the stand-in does with a call of one name.
struct RunnerAnswer
{
    enum Kind {
        Values, // answers values
        Error, // answers the error text
        Echo, // answers the call's own arguments
        CallHook, // calls the hook's function text with the arguments and answers with its reply
        Close, // closes the connection without answering
        Silent, // never answers
        SendThenEcho, // sends text to the hook one-way, then answers as Echo
    };
    Kind kind = Echo;
    Wexel::ArgumentList values;
    QString text;
};

class RunnerConnection;

class RunnerStandIn : public Wexel::IPCHandshaker
{
    Q_OBJECT

public:
    struct Message
    {
        quint32 peer = 0;
        QString name;
        Wexel::ArgumentList arguments;
    };

    explicit RunnerStandIn(QObject *parent = nullptr, int handshakeTimeoutMs = 10000);
    ~RunnerStandIn() override;

    // Unknown names are answered with "Unknown function <name>".
    void setAnswer(const QString &function, const RunnerAnswer &answer);
    RunnerAnswer answerFor(const QString &function) const;
    // Before a handshake: the stand-in then never answers one.
    void setHandshakeSilent(bool silent);
    // Whether the stand-in answers a hook's "subprocessHooked" with
    // "initDone" by itself; off by default.
    void setAnswerHookUp(bool answer);
    bool answersHookUp() const;

    // These may be read from any thread.
    QList<Message> sends() const;
    QList<Wexel::FunctionCallResult<Wexel::ArgumentList>> hookReplies() const;
    QStringList rejections() const;
    int connectionCount() const;
    // How many one-way messages of the name the hooks sent.
    int sendCount(const QString &name) const;
    // The "recordEvent" messages as calls: "name(object, value, ...)", each
    // value after its argument's name and "=" when asked for; the start's
    // record as "<application started>".
    QStringList recordedCalls(bool names) const;

    // The environment lines of a runner with id 1 and recording off, as an
    // attach sends them.
    static QByteArray attachEnvironment();
    // A port on 127.0.0.1 that nothing listened on a moment ago; 0 when
    // none was found.
    static quint16 unusedPort();
    // Waits until the application's attach port on 127.0.0.1 answers with
    // its hello, and has the probe dropped by sending an empty environment,
    // so that the runner after it is the only one. False when it never did
    // within timeoutMs.
    static bool waitForAttachPort(quint16 port, int timeoutMs);

public Q_SLOTS:
    // On 127.0.0.1, a free port; 0 on failure.
    quint16 listen();
    // Connects to an application's attach port on 127.0.0.1, answers its
    // hello with the environment lines (each ended by a line feed) and the
    // closing empty line, waits for "ok" and then serves the
    // connection like an accepted one. False when the dialogue failed. An
    // eager stand-in sends its lines at once, before the hello has come.
    bool attachTo(quint16 port, const QByteArray &environment, bool eager = false);
    // To the newest hook.
    void callHook(const QString &name, const Wexel::ArgumentList &arguments);
    void sendToHook(const QString &name, const Wexel::ArgumentList &arguments);
    void closeConnections();
    // Resets the attached connections at once, whatever is still unread:
    // the hook's next write fails.
    void resetConnections();

protected:
    Wexel::IPCClientDataResult acceptClientData(const Wexel::IPCClientData &data) override;

private:
    friend class RunnerConnection;
    void acceptPending();
    void record(const Message &message);
    void recordHookReply(const Wexel::FunctionCallResult<Wexel::ArgumentList> &result);

    QHash<QString, RunnerAnswer> m_answers;
    bool m_handshakeSilent = false;
    bool m_answerHookUp = false;
    qint32 m_nextPeer = 2;
    FSocket *m_server = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QList<QPointer<RunnerConnection>> m_connections;
    QList<int> m_attachedDescriptors;
    mutable QMutex m_mutex;
    QList<Message> m_sends;
    QList<Wexel::FunctionCallResult<Wexel::ArgumentList>> m_hookReplies;
    QStringList m_rejections;
};

// The stand-in on a thread of its own with its own event loop; the
// constructor returns once it listens.
class RunnerStandInThread
{
public:
    explicit RunnerStandInThread(const std::function<void(RunnerStandIn *)> &setUp = {});
    ~RunnerStandInThread();

    RunnerStandIn *runner() const { return m_runner; }
    quint16 port() const { return m_port; }
    void callHook(const QString &name, const Wexel::ArgumentList &arguments);
    // Calls the newest hook and waits, running the caller's events, for its
    // answer; an error when none came within timeoutMs.
    Wexel::FunctionCallResult<Wexel::ArgumentList> callAndWait(const QString &name,
                                                               const Wexel::ArgumentList &arguments,
                                                               int timeoutMs = 20000);
    // Runs the stand-in's attachTo() on its thread without waiting for it.
    void attachTo(quint16 port, const QByteArray &environment);
    // Attaches with attachEnvironment() and the extra lines, has the stand-in
    // answer the hook-up and waits, running the caller's events, until the
    // hook says the hook-up is complete. False when that took longer than
    // timeoutMs.
    bool attachAndHookUp(quint16 port, int timeoutMs = 20000, const QByteArray &extraEnvironment = {});
    void sendToHook(const QString &name, const Wexel::ArgumentList &arguments);
    void closeConnections();
    void resetConnections();

private:
    QThread m_thread;
    RunnerStandIn *m_runner = nullptr;
    quint16 m_port = 0;
};

#endif // TAVLO_TESTS_RUNNERSTANDIN_H
