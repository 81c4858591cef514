/*
 * Test doubles that turn remote calls and their answers into text lines a test can compare. The
 * handler logs each incoming call before it reacts, then echoes the arguments, runs a prepared
 * function or parks the listener, depending on tables the test fills beforehand. The listener
 * stands at the calling end and formats what it hears with the handler's own describe(), so both
 * sides read alike.
 */
#ifndef TAVLO_TESTS_RECORDINGIPCHANDLER_H
#define TAVLO_TESTS_RECORDINGIPCHANDLER_H

#include "ipcresponsehandleriface.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>

// A runner endpoint's handler that records what reaches it, in one list of
// lines such as "send 1 name [args]", and answers calls through a table of
// functions (a missing name answers the call's arguments). A call whose
// name is in keepOpen is left waiting: its listener is kept in waiting.
class RecordingIPCHandler : public Wexel::IPCResponseHandlerIface
{
public:
    using Answer = std::function<Wexel::FunctionCallResult<Wexel::ArgumentList>(const Wexel::ArgumentList &)>;

    // The values 1 and "a" give "[1,a]", and an empty list gives "[]". Commas inside a value are
    // not escaped, and a value that has no string form leaves an empty slot.
    static QString describe(const Wexel::ArgumentList &arguments)
    {
        QStringList parts;
        for (const QVariant &value : arguments)
            parts.append(value.toString());
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    void handleSend(quint32 peer, const QString &name, const Wexel::ArgumentList &arguments) override
    {
        // The line is added before onSend runs, so the callback already finds its own message in
        // events.
        events.append(QStringLiteral("send %1 %2 %3").arg(peer).arg(name, describe(arguments)));
        if (onSend)
            onSend(name, arguments);
    }
    void handleBroadcast(quint32 peer, const QString &name, const Wexel::ArgumentList &arguments) override
    {
        events.append(QStringLiteral("broadcast %1 %2 %3").arg(peer).arg(name, describe(arguments)));
    }
    void handleError(const QString &text) override { events.append(QStringLiteral("error ") + text); }
    bool callRequest(quint32, int id, const QString &name, const Wexel::ArgumentList &) override
    {
        // A name outside takeCalls is declined and leaves no line here.
        if (!takeCalls.contains(name))
            return false;
        events.append(QStringLiteral("taken %1 %2").arg(name).arg(id));
        return true;
    }
    void connectionClosed() override { events.append(QStringLiteral("closed")); }

    using Wexel::IPCResponseHandlerIface::handleCall;
    void handleCall(quint32 peer, const QString &name, const Wexel::ArgumentList &arguments,
                    Wexel::ResponseListener<Wexel::ArgumentList> *listener) override
    {
        events.append(QStringLiteral("call %1 %2 %3").arg(peer).arg(name, describe(arguments)));
        // Checked before the answers table, so a name in both is left waiting. This class neither
        // answers nor removes a waiting listener; the test that filled keepOpen has to.
        if (keepOpen.contains(name)) {
            waiting.append(listener);
            return;
        }
        // The lookup goes by key alone, so an entry must hold a callable function; an empty one
        // would throw when called.
        const auto answer = answers.constFind(name);
        listener->response(answer != answers.constEnd()
                               ? answer.value()(arguments)
                               : Wexel::FunctionCallResult<Wexel::ArgumentList>::success(arguments));
    }

    QStringList events;
    QHash<QString, Answer> answers;
    QStringList keepOpen;
    QStringList takeCalls;
    QList<Wexel::ResponseListener<Wexel::ArgumentList> *> waiting;
    std::function<void(const QString &, const Wexel::ArgumentList &)> onSend;
};

// A listener that records its one answer.
class RecordingListener : public Wexel::ResponseListener<Wexel::ArgumentList>
{
public:
    // The log is borrowed, not owned, and must outlive the listener. With a tag "a", a result
    // holding 1 and 2 logs "a [1,2]".
    explicit RecordingListener(QStringList *log = nullptr, const QString &tag = QString())
        : m_log(log), m_tag(tag)
    {
    }
    void response(Wexel::FunctionCallResult<Wexel::ArgumentList> result) override
    {
        // Counts each answer, so a test can tell none from one and notice a second; last keeps
        // just the latest.
        ++answers;
        last = result;
        if (m_log)
            m_log->append(m_tag + QLatin1Char(' ')
                          + (result.isError() ? result.errorMessage()
                                              : RecordingIPCHandler::describe(result.value())));
    }

    int answers = 0;
    Wexel::FunctionCallResult<Wexel::ArgumentList> last;

private:
    QStringList *m_log;
    QString m_tag;
};

#endif // TAVLO_TESTS_RECORDINGIPCHANDLER_H
