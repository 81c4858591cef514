/*
 * Adds blocking calls to the asynchronous endpoint. call() and callFunc() start an asyncCall()
 * with a listener on their own stack, then awaitAsyncCall() takes in one message at a time until
 * that call is completed, the time limit passes or the link fails. When the wait fails the call is
 * cancelled, so that no late reply reaches a listener that is gone. The endpoint may be destroyed
 * during the wait, which is why it is watched through a QPointer.
 */
#include "ipc.h"

#include "messagechannel.h"
#include "tcpmessagechannel.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>

namespace Wexel {

namespace {

const char Closed[] = "Connection closed";

// Keeps the first value of a successful reply.
class FirstValueListener : public ResponseListener<ArgumentList>
{
public:
    void response(FunctionCallResult<ArgumentList> result) override
    {
        // An error reply and a reply without values both become an invalid QVariant; callFunc()
        // keeps them apart.
        value = result.isError() || result.value().isEmpty() ? QVariant() : result.value().first();
    }
    QVariant value;
};

class ResultListener : public ResponseListener<ArgumentList>
{
public:
    void response(FunctionCallResult<ArgumentList> answer) override { result = answer; }
    FunctionCallResult<ArgumentList> result =
        FunctionCallResult<ArgumentList>::error(QStringLiteral("Not executed yet"));
};

} // namespace

IPC::IPC(MessageChannel *channel, const ClientData &data, IPCResponseHandlerIface *handler,
         QObject *parent)
    : AsyncIPC(channel, data, handler, parent)
{
}

IPC::~IPC() = default;

MessageChannel *IPC::messageChannel() const
{
    // The cast holds because the constructor accepts nothing but a MessageChannel.
    return static_cast<MessageChannel *>(channel());
}

FunctionCallResult<IPC *> IPC::connectTo(MessageChannel *channel, const ClientData &data,
                                         int handshakeTimeoutMs)
{
    const IPCClientDataResult result = IPCHandshake::synchronous(data, channel, handshakeTimeoutMs);
    if (result.isError()) {
        // The channel is taken over in either case: here it is closed and deleted later, on
        // success it becomes a child of the new IPC. Callers mustn't use it after an error.
        channel->close();
        channel->deleteLater();
        return FunctionCallResult<IPC *>::error(result.errorMessage());
    }
    return FunctionCallResult<IPC *>::success(new IPC(channel, result.value()));
}

FunctionCallResult<IPC *> IPC::connectTo(const QString &host, quint16 port, const ClientData &data)
{
    const auto opened = TCPMessageChannel::connectTo(host, port);
    if (opened.isError())
        return FunctionCallResult<IPC *>::error(opened.errorMessage());
    return connectTo(opened.value(), data);
}

FunctionCallResult<IPC *> IPC::connectTo(const SocketAddress &address, const ClientData &data)
{
    return connectTo(address.host, address.port, data);
}

QString IPC::awaitAsyncCall(int id, bool *timedOut, bool noDispatch)
{
    if (timedOut)
        *timedOut = false;
    QElapsedTimer clock;
    clock.start();
    const QPointer<IPC> self(this);
    for (;;) {
        // Completion is tested before the time limit and the link, so a reply that is already in
        // counts even if the link has closed since.
        if (isCallCompleted(id)) {
            if (!noDispatch)
                dispatchMessages();
            return QString();
        }
        // The limit is taken in 32 bits, as the runner does.
        const qint64 limit = qint32(quint32(defaultCallTimeout()) * 1000u);
        // A default time-out of 300000 gives a limit of 300000000, while 3000000 wraps to
        // -1294967296 and times out on the first pass unless the call is already completed.
        const qint64 remaining = limit - clock.elapsed();
        if (remaining <= 0) {
            if (timedOut)
                *timedOut = true;
            return QStringLiteral("Call timed out");
        }
        if (!isOpen())
            return QString::fromLatin1(Closed);
        const FunctionCallResult<QByteArray> message = messageChannel()->waitForSingleMessage(int(remaining));
        if (message.isError())
            return message.errorMessage();
        // The next pass reads members, so it must not start if the object was destroyed during the
        // wait.
        if (!self)
            return QString::fromLatin1(Closed);
    }
}

QVariant IPC::call(quint32 peer, const QString &name, const ArgumentList &arguments, bool *timedOut,
                   bool noDispatch)
{
    FirstValueListener listener;
    // The -1 starts no timer; awaitAsyncCall() enforces the limit instead.
    const int id = asyncCall(peer, name, arguments, &listener, -1);
    if (id == -1)
        return QVariant();
    const QPointer<IPC> self(this);
    const QString failure = awaitAsyncCall(id, timedOut, noDispatch);
    if (!failure.isEmpty()) {
        // awaitAsyncCall() sets the flag only for its own limit. A time-out inside the channel's
        // wait shows up just as this text, which has to match exactly.
        if (timedOut && failure == QLatin1String("Timeout expired"))
            *timedOut = true;
        if (self)
            cancelAsyncCall(id);
        return QVariant();
    }
    return listener.value;
}

QVariant IPC::call(const QString &name, const ArgumentList &arguments, bool *timedOut, bool noDispatch)
{
    return call(ServerAddress, name, arguments, timedOut, noDispatch);
}

FunctionCallResult<ArgumentList> IPC::callFunc(quint32 peer, const QString &name,
                                               const ArgumentList &arguments, bool noDispatch)
{
    ResultListener listener;
    const int id = asyncCall(peer, name, arguments, &listener, -1);
    // The listener has already been given the reason, so its result carries that error and not
    // "Not executed yet".
    if (id == -1)
        return listener.result;
    const QPointer<IPC> self(this);
    const QString failure = awaitAsyncCall(id, nullptr, noDispatch);
    if (!failure.isEmpty()) {
        if (self)
            cancelAsyncCall(id);
        return FunctionCallResult<ArgumentList>::error(failure);
    }
    return listener.result;
}

FunctionCallResult<ArgumentList> IPC::callFunc(const QString &name, const ArgumentList &arguments,
                                               bool noDispatch)
{
    return callFunc(ServerAddress, name, arguments, noDispatch);
}

FunctionCallResult<QByteArray> IPC::waitForSingleMessage(int timeoutMs)
{
    MessageChannel *link = messageChannel();
    if (!link)
        return FunctionCallResult<QByteArray>::error(QString::fromLatin1(Closed));
    return link->waitForSingleMessage(timeoutMs);
}

bool IPC::dispatchMessages()
{
    MessageChannel *link = messageChannel();
    // With no channel the answer is false, the same as when the channel's own dispatch returns
    // false.
    return link && link->dispatchMessages();
}

} // namespace Wexel
