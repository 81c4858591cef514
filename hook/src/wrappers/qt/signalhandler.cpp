#include "signalhandler.h"

#include "globalclass.h"
#include "globalfunctions.h"
#include "inspector.h"
#include "objectmap.h"
#include "objectname.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "qtsignalhandler.h"
#include "signalcatcher.h"
#include "signature.h"

#include <QtCore/QObject>

#include <utility>

namespace Wexel {
namespace QtWrapper {

namespace {

constexpr int DefaultWaitMs = 20000;

QString text(void *argument)
{
    return QString::fromUtf8(static_cast<const char *>(argument));
}

QString realName(QObject *object)
{
    const SharedPtr<Object> wrapper = wrapQObject(object);
    return wrapper ? wrapper->qualifiedName() : QString();
}

using Registry = bool (*)(QObject *, const QString &, const QString &, const QString &);

SharedPtr<Object> byName(void **args, Registry registry)
{
    const QString name = text(args[0]);
    const SharedPtr<Object> found = Inspector::self()->findObject(name);
    if (!found || found->isNull())
        return failWith(QStringLiteral("object not found: '%1'").arg(name));
    // A graphics item or a model index has no signals to check.
    if (!found->isA(classOfQObjectType<QObject>()))
        return failWith(QStringLiteral("object should be QObject derived"));
    QObject *object = retrieveQObject(found);
    const QString signal = text(args[1]);
    if (!validateSignature(object, name, signal))
        return SharedPtr<Object>();
    registry(object, QString(), signal, text(args[2]));
    return Inspector::self()->voidObject();
}

SharedPtr<Object> byObject(void **args, Registry registry, bool install)
{
    QObject *object = static_cast<QObject *>(args[0]);
    if (!object)
        return failWith(QStringLiteral("object not found"));
    const QString signal = text(args[1]);
    if (!validateSignature(object, install ? QString() : realName(object), signal))
        return SharedPtr<Object>();
    registry(object, QString(), signal, text(args[2]));
    return Inspector::self()->voidObject();
}

SharedPtr<Object> lazy(void **args, Registry registry)
{
    QString name = text(args[0]);
    if (ObjectMap *map = ObjectMap::self())
        name = map->realName(name);
    const ObjectName parsed(name);
    if (parsed.isEmpty() || !parsed.isMultiProperty())
        return failWith(QStringLiteral("Invalid object name '%1'").arg(name));
    registry(nullptr, name, text(args[1]), text(args[2]));
    return Inspector::self()->voidObject();
}

Argument stringArgument(const char *name)
{
    return charArg(QString::fromLatin1(name), ObjectAttribute::PointerFlag);
}

Argument objectArgument()
{
    return classArg("QObject", QStringLiteral("object"), ObjectAttribute::PointerFlag);
}

} // namespace

bool validateSignature(QObject *object, const QString &objectName, const QString &signature)
{
    if (SignalCatcher::isValidSignature(object, signature))
        return true;
    const QString similar = SignalCatcher::listSimilarSignals(object, signature).join(QLatin1Char(','));
    QString message = QStringLiteral("Object '%1' does not emit signal '%2'.")
                          .arg(objectName.isEmpty() ? realName(object) : objectName, signature);
    if (!similar.isEmpty())
        message += QStringLiteral(" Possible alternatives: '%1'.").arg(similar);
    Inspector::self()->setError(message);
    return false;
}

SharedPtr<Object> installSignalHandlerByName(void **args, const Class *)
{
    return byName(args, addSignalHandler);
}

SharedPtr<Object> installSignalHandlerByObject(void **args, const Class *)
{
    return byObject(args, addSignalHandler, true);
}

SharedPtr<Object> installLazySignalHandler(void **args, const Class *)
{
    return lazy(args, addSignalHandler);
}

SharedPtr<Object> uninstallSignalHandlerByName(void **args, const Class *)
{
    return byName(args, removeSignalHandler);
}

SharedPtr<Object> uninstallSignalHandlerByObject(void **args, const Class *)
{
    return byObject(args, removeSignalHandler, false);
}

SharedPtr<Object> uninstallLazySignalHandler(void **args, const Class *)
{
    return lazy(args, removeSignalHandler);
}

SharedPtr<Object> waitForSignal(const ObjectList &args, const Class *)
{
    QObject *object = args.size() > 0 && args.at(0) ? static_cast<QObject *>(args.at(0)->data()) : nullptr;
    if (!object)
        return failWith(QStringLiteral("object not found"));
    const QString signal = args.size() > 1 && args.at(1) ? args.at(1)->toString() : QString();
    if (!validateSignature(object, QString(), signal))
        return SharedPtr<Object>();
    const int timeout = args.size() == 3 && args.at(2) ? args.at(2)->toInteger() : DefaultWaitMs;
    if (!QtWrapper::waitForSignal(object, signal, timeout))
        return failWith(QStringLiteral("Signal not received within timeout"));
    return Inspector::self()->voidObject();
}

void registerSignalHandlerFunctions()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    const Signature byNameSignature(stringArgument("object"), stringArgument("signal"), stringArgument("handler"));
    const Signature byObjectSignature(objectArgument(), stringArgument("signal"), stringArgument("handler"));
    const Signature lazySignature(stringArgument("objectName"), stringArgument("signal"), stringArgument("handler"));
    const struct
    {
        GlobalMethod::RawFunction function;
        const char *name;
        const Signature &signature;
    } raw[] = {
        {installSignalHandlerByName, "installSignalHandler", byNameSignature},
        {installSignalHandlerByObject, "installSignalHandler", byObjectSignature},
        {installLazySignalHandler, "installLazySignalHandler", lazySignature},
        {uninstallSignalHandlerByName, "uninstallSignalHandler", byNameSignature},
        {uninstallSignalHandlerByObject, "uninstallSignalHandler", byObjectSignature},
        {uninstallLazySignalHandler, "uninstallLazySignalHandler", lazySignature},
    };
    for (const auto &entry : raw)
        global->addMethod(new GlobalMethod(entry.function, voidArg(), QString::fromLatin1(entry.name),
                                           entry.signature, true));
    global->addMethod(new GlobalMethod(QtWrapper::waitForSignal, voidArg(), QStringLiteral("waitForSignal"),
                                       Signature(objectArgument(), stringArgument("signal"))));
    global->addMethod(new GlobalMethod(QtWrapper::waitForSignal, voidArg(), QStringLiteral("waitForSignal"),
                                       Signature(objectArgument(), stringArgument("signal"), intArg(QStringLiteral("timeout")))));
}

} // namespace QtWrapper
} // namespace Wexel
