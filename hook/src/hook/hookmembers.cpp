// The members of script objects by number: properties, methods and
// constructors, script events and their handlers, and class conversions.
#include "hook.h"
#include "hook_p.h"

#include "class.h"
#include "constructor.h"
#include "event.h"
#include "inspector.h"
#include "method.h"
#include "property.h"
#include "signature.h"

#include <climits>
#include <utility>

namespace Wexel {

namespace {

QString number(int value)
{
    return QString::number(value);
}

// The class of a negated class id; INT_MIN has no positive twin.
const Class *classOfNegatedId(int id)
{
    return id == INT_MIN ? nullptr : Inspector::self()->type(-id);
}

// The one value a parameter of that type takes from the runner's object:
// the object itself when it is of the class, else its conversion. The
// object model reads an argument's data as the parameter's type, so an
// object of any other class must never reach it. Null when it does not
// fit; an empty handle passes, the object model refuses it itself.
bool fitValue(const Argument &parameter, SharedPtr<Object> *value, QString *error)
{
    const SharedPtr<Object> &given = *value;
    const Class *wanted = parameter.type();
    if (!given || !given->type() || !wanted)
        return true;
    if (given->isA(wanted) || wanted == Inspector::self()->type(Inspector::Void))
        return true;
    const bool toPointer = parameter.attribute().isPointer();
    if (given->type()->canConvertTo(wanted, given->objectAttribute().isPointer(), toPointer)) {
        SharedPtr<Object> converted = given->type()->convertTo(given, wanted, toPointer);
        if (converted && converted->isA(wanted)) {
            *value = converted;
            return true;
        }
    }
    *error = QStringLiteral("class %1 neither is nor converts to %2")
                 .arg(given->type()->fullyQualifiedClassName(), wanted->fullyQualifiedClassName());
    return false;
}

// Every argument checked against its parameter, positions from 1; the
// refusal goes to the inspector, which the runner asks for the reason.
bool fitArguments(const char *operation, const QString &member, const Signature &signature, ObjectList *arguments)
{
    int i = 0;
    for (const Argument &parameter : signature) {
        if (i >= arguments->size())
            break;
        QString reason;
        if (fitValue(parameter, &(*arguments)[i++], &reason))
            continue;
        const QString text = QStringLiteral("Hook::%1: argument %2 of %3: %4")
                                 .arg(QLatin1String(operation), number(i), member, reason);
        refuseCall(text);
        return false;
    }
    return true;
}

QString memberName(const Class *cls, const QString &name)
{
    return cls->fullyQualifiedClassName() + QLatin1String("::") + name;
}

} // namespace

// The object and class that a property or method call addresses; false
// after the operation's line.
struct MemberTarget
{
    SharedPtr<Object> object;
    const Class *cls = nullptr;
};

static bool memberTarget(Hook *hook, const char *operation, int id, bool refuseNull, MemberTarget *target)
{
    const QString prefix = QStringLiteral("Hook::") + QLatin1String(operation);
    if (id < 0) {
        target->cls = classOfNegatedId(id);
        if (!target->cls) {
            refuseCall(prefix + QStringLiteral(": invalid class id") + (id == INT_MIN ? QStringLiteral("2147483648")
                                                                                  : number(-id)));
            return false;
        }
        return true;
    }
    target->object = hook->objectById(id);
    if (!target->object) {
        refuseCall(prefix + QStringLiteral(": invalid object id") + number(id));
        return false;
    }
    if (refuseNull && target->object->isNull()) {
        const QString verb = QLatin1String(operation) == QLatin1String("getProperty") ? QStringLiteral("get")
                                                                                       : QStringLiteral("set");
        refuseCall(prefix + QStringLiteral(": Cannot ") + verb + QStringLiteral(" property on NULL object with id ")
                + number(id));
        return false;
    }
    target->cls = target->object->type();
    if (!target->cls) {
        refuseCall(prefix + QStringLiteral(": invalid object id") + number(id));
        return false;
    }
    return true;
}

SharedPtr<Object> Hook::getProperty(int id, int index)
{
    MemberTarget target;
    if (!memberTarget(this, "getProperty", id, true, &target))
        return SharedPtr<Object>();
    const Property *property = target.cls->property(index);
    if (!property) {
        refuseCall(QStringLiteral("Hook::getProperty: invalid property id ") + number(index)
                + QStringLiteral(" for class ") + target.cls->fullyQualifiedClassName());
        return SharedPtr<Object>();
    }
    return property->get(target.object);
}

bool Hook::setProperty(int id, int index, int valueId)
{
    MemberTarget target;
    if (!memberTarget(this, "setProperty", id, true, &target))
        return false;
    const Property *property = target.cls->property(index);
    if (!property) {
        refuseCall(QStringLiteral("Hook::setProperty: invalid property id ") + number(index)
                + QStringLiteral(" for class ") + target.cls->fullyQualifiedClassName());
        return false;
    }
    SharedPtr<Object> value = objectById(valueId);
    QString reason;
    if (!fitValue(property->type(), &value, &reason)) {
        const QString text = QStringLiteral("Hook::setProperty: value of %1: %2")
                                 .arg(memberName(target.cls, property->name()), reason);
        refuseCall(text);
        return false;
    }
    return property->set(target.object, value);
}

SharedPtr<Object> Hook::invoke(int id, int index, const FList<int> &argumentIds)
{
    MemberTarget target;
    // A null object is the method's to judge.
    if (!memberTarget(this, "invoke", id, false, &target))
        return SharedPtr<Object>();
    // The index was meant for the class of a cast that was refused: it
    // would name another member of the object's own class.
    const auto handle = d_func()->objects.find(id);
    if (handle != d_func()->objects.end() && !handle->refusedCast.isEmpty()) {
        refuseCall(QStringLiteral("Hook::invoke: ") + std::exchange(handle->refusedCast, QString()));
        return SharedPtr<Object>();
    }
    const Method *method = target.cls->method(index);
    if (!method) {
        refuseCall(QStringLiteral("Hook::invoke: invalid method id ") + number(index) + QStringLiteral(" for class ")
                + target.cls->fullyQualifiedClassName());
        return SharedPtr<Object>();
    }
    ObjectList arguments = idsToObjects(argumentIds);
    if (!fitArguments("invoke", memberName(target.cls, method->name()), method->signature(), &arguments))
        return SharedPtr<Object>();
    return method->invoke(target.object, arguments);
}

SharedPtr<Object> Hook::construct(int classId, int index, const FList<int> &argumentIds)
{
    const Class *cls = Inspector::self()->type(classId);
    if (!cls) {
        refuseCall(QStringLiteral("Hook::construct: invalid class id ") + number(classId));
        return SharedPtr<Object>();
    }
    const Constructor *constructor = cls->constructor(index);
    if (!constructor) {
        refuseCall(QStringLiteral("Hook::construct: invalid constructor id ") + number(index));
        return SharedPtr<Object>();
    }
    ObjectList arguments = idsToObjects(argumentIds);
    if (!fitArguments("construct", memberName(cls, cls->className()), constructor->signature(), &arguments))
        return SharedPtr<Object>();
    return constructor->construct(arguments);
}

void Hook::sendEvent(int index, int receiverId, const FList<int> &argumentIds)
{
    const Class *global = Inspector::self()->globalClass();
    const Event *event = global ? global->event(index) : nullptr;
    if (!event) {
        hookLogLine(QStringLiteral("Hook::sendEvent: invalid event"));
        return;
    }
    const SharedPtr<Object> receiver = objectById(receiverId);
    if (!receiver) {
        hookLogLine(QStringLiteral("Hook::sendEvent: invalid receiver"));
        return;
    }
    ObjectList arguments = idsToObjects(argumentIds);
    // The event's handlers read the arguments as its parameters' types.
    if (!fitArguments("sendEvent", memberName(global, event->name()), event->signature(), &arguments))
        return;
    Inspector::self()->sendEvent(event, receiver, arguments);
}

bool Hook::installEventHandler1(int id, const QString &eventName, const QString &handler)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        hookLogLine(QStringLiteral("Hook::handleCall: F_InstallEventHandler1: Invalid object"));
        return false;
    }
    Inspector::self()->installObjectEventHandler(object, eventName, handler);
    Q_EMIT eventHandlerRegistered(eventName);
    return true;
}

bool Hook::uninstallEventHandler1(int id, const QString &eventName, const QString &handler)
{
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        hookLogLine(QStringLiteral("Hook::handleCall: F_UninstallEventHandler1: Invalid object"));
        return false;
    }
    Inspector::self()->uninstallObjectEventHandler(object, eventName, handler);
    return true;
}

bool Hook::installEventHandler2(const QString &className, const QString &eventName, const QString &handler)
{
    Inspector::self()->installClassEventHandler(className, eventName, handler);
    Q_EMIT eventHandlerRegistered(eventName);
    return true;
}

bool Hook::uninstallEventHandler2(const QString &className, const QString &eventName, const QString &handler)
{
    Inspector::self()->uninstallClassEventHandler(className, eventName, handler);
    return true;
}

bool Hook::installEventHandler3(const QString &eventName, const QString &handler)
{
    Inspector::self()->installGlobalEventHandler(eventName, handler);
    Q_EMIT eventHandlerRegistered(eventName);
    return true;
}

bool Hook::uninstallEventHandler3(const QString &eventName, const QString &handler)
{
    Inspector::self()->uninstallGlobalEventHandler(eventName, handler);
    return true;
}

bool Hook::canConvertTo(int fromClass, int toClass, bool fromPointer, bool toPointer)
{
    Inspector *inspector = Inspector::self();
    const Class *from = inspector->type(fromClass);
    if (!from) {
        hookLogLine(QStringLiteral("Hook::canConvertTo: invalid fromClassId ") + number(fromClass));
        return false;
    }
    return from->canConvertTo(inspector->type(toClass), fromPointer, toPointer, nullptr);
}

// The "from" class reads the object's data as its own, so the object must
// be of that class.
static bool objectOfClass(const char *operation, const SharedPtr<Object> &object, int id, const Class *from)
{
    if (object->isA(from))
        return true;
    hookLogLine(QStringLiteral("Hook::%1: object with id %2 is of class %3, not %4")
                .arg(QLatin1String(operation), number(id), object->className(), from->fullyQualifiedClassName()));
    return false;
}

SharedPtr<Object> Hook::convertTo(int fromClass, int id, int toClass, bool toPointer)
{
    Inspector *inspector = Inspector::self();
    const Class *from = inspector->type(fromClass);
    if (!from) {
        hookLogLine(QStringLiteral("Hook::convertTo: invalid fromClassId ") + number(fromClass));
        return SharedPtr<Object>();
    }
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        hookLogLine(QStringLiteral("Hook::convertTo: invalid object id") + number(id));
        return SharedPtr<Object>();
    }
    if (!objectOfClass("convertTo", object, id, from))
        return SharedPtr<Object>();
    return from->convertTo(object, inspector->type(toClass), toPointer);
}

SharedPtr<Object> Hook::convertToInterface(int fromClass, int id, const QString &interfaceName)
{
    const Class *from = Inspector::self()->type(fromClass);
    if (!from) {
        hookLogLine(QStringLiteral("Hook::convertToInterface: invalid fromClassId ") + number(fromClass));
        return SharedPtr<Object>();
    }
    const SharedPtr<Object> object = objectById(id);
    if (!object) {
        hookLogLine(QStringLiteral("Hook::convertToInterface: invalid object id ") + number(id));
        return SharedPtr<Object>();
    }
    if (!objectOfClass("convertToInterface", object, id, from))
        return SharedPtr<Object>();
    return from->convertToInterface(object, interfaceName);
}

} // namespace Wexel
