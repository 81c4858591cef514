// The hook's registration of script types with the runner, its callbacks
// and its asynchronous-call messages.
#include "hook.h"
#include "hook_p.h"

#include "classregistrar.h"
#include "class.h"
#include "globalclass.h"
#include "inspector.h"
#include "ipc.h"
#include "namespace.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

namespace Wexel {

namespace {

// The numbers of the callbacks sent, over the life of the process.
int cbcnt = 0;

QDataStream &recordStream(QDataStream &stream)
{
    stream.setVersion(3);
    return stream;
}

QByteArray written(const Serializable &item)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    recordStream(stream);
    item.writeObject(stream);
    return bytes;
}

void serializeNamespaces(Namespace *ns, QDataStream &stream)
{
    ns->writeObject(stream);
    for (int i = 0; i < ns->numNamespaces(); ++i)
        serializeNamespaces(ns->getNamespace(i), stream);
}

} // namespace

QByteArray Hook::allClasses()
{
    Inspector *inspector = Inspector::self();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    recordStream(stream);
    const int count = inspector->numClasses();
    for (int i = 0; i < count; ++i) {
        if (const Class *cls = inspector->type(i))
            cls->writeObject(stream);
    }
    if (!m_classesSent)
        ClassRegistrar::firstId[ClassRegistrar::Runner] = count;
    ClassRegistrar::firstId[ClassRegistrar::Spy] = count;
    m_classesSent = true;
    return bytes;
}

QByteArray Hook::allNamespaces()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    recordStream(stream);
    serializeNamespaces(Inspector::self()->globalNamespace(), stream);
    return bytes;
}

int Hook::registerClassesArg(int first, int last, int appId, ArgumentList *arguments)
{
    Inspector *inspector = Inspector::self();
    const int count = inspector->numClasses();
    const int end = last < 0 ? count : qMin(last, count);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    recordStream(stream);
    int index = qMax(first, 0);
    for (; index < end; ++index) {
        if (const Class *cls = inspector->type(index))
            cls->writeObject(stream);
    }
    arguments->append(appId);
    arguments->append(bytes);
    return qMax(index, first);
}

void Hook::registerClasses(int first)
{
    if (!m_classesSent || Inspector::self()->numClasses() == first)
        return;
    ++ClassRegistrar::depth;
    ArgumentList arguments;
    const int end = registerClassesArg(first, -1, appId(), &arguments);
    send(m_runnerId, QStringLiteral("registerClasses"), arguments);
    ClassRegistrar::firstId[ClassRegistrar::Runner] = end;
    int &spyFirst = ClassRegistrar::firstId[ClassRegistrar::Spy];
    if (haveSpyId() && spyFirst < end) {
        if (spyFirst != first) {
            arguments.clear();
            registerClassesArg(spyFirst, end, appId(), &arguments);
        }
        spyFirst = end;
        send(m_spyId, QStringLiteral("registerClasses"), arguments);
    }
    // Classes made while the push serialised go out now.
    if (--ClassRegistrar::depth == 0) {
        if (Hook *hook = instance())
            hook->registerClasses(ClassRegistrar::firstId[ClassRegistrar::Runner]);
    }
}

void Hook::sendToRunnerAndSpy(const QString &name, const ArgumentList &arguments)
{
    send(m_runnerId, name, arguments);
    if (haveSpyId())
        send(m_spyId, name, arguments);
}

void Hook::registerNamespace(Namespace *ns)
{
    if (!ns)
        return;
    sendToRunnerAndSpy(QStringLiteral("registerNamespace"), {appId(), written(*ns)});
}

void Hook::registerGlobalMethod(const GlobalMethod *method)
{
    if (!m_classesSent || !method)
        return;
    sendToRunnerAndSpy(QStringLiteral("registerGlobalMethod"), {appId(), written(*method)});
}

void Hook::beginAsyncCall()
{
    ++d_func()->asyncCallDepth;
    send(m_runnerId, QStringLiteral("waitForFinish"), {});
}

void Hook::finishAsyncVoidCall(bool noValue)
{
    --d_func()->asyncCallDepth;
    send(m_runnerId, QStringLiteral("waitForFinishDone"), noValue ? ArgumentList() : ArgumentList{QVariant()});
}

void Hook::finishAsyncCallWithResult(SharedPtr<Object> result)
{
    --d_func()->asyncCallDepth;
    send(m_runnerId, QStringLiteral("waitForFinishDone"), {objectToVariant(result)});
}

void Hook::sendCallBack(const QString &name, const ObjectList &objects)
{
    const int number = cbcnt++;
    ArgumentList arguments{name};
    for (const SharedPtr<Object> &object : objects)
        arguments.append(objectToVariant(object));
    arguments.append(appId());
    arguments.append(number);
    send(m_runnerId, QStringLiteral("callBack"), arguments);
}

void Hook::pauseExecution()
{
    send(m_runnerId, QStringLiteral("pauseExecution"), {});
}

void Hook::requestAnswer()
{
    send(m_runnerId, QStringLiteral("answer"), {});
}

QStringList Hook::getClientEnvironment()
{
    return m_ipc->call(AsyncIPC::ServerAddress, QStringLiteral("clientEnvironment"), {}).toStringList();
}

} // namespace Wexel
