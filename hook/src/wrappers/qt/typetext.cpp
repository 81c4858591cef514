/*
 * Implements type(object, text) for scripts. One entry point takes wrapped objects and the other
 * raw name arguments; both unpack them and meet in typeTextImpl, which hands the text to the
 * object's interaction delegate. The remaining functions build the descriptors that bind these
 * entry points to the script name.
 */
#include "typetext.h"

#include "globalfunctions.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qtarguments.h"
#include "windowhelpers.h"

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> typeTextImpl(SharedPtr<Object> object, const QString &text)
{
    if (!object || object->isNull())
        return failWith(QStringLiteral("Can't type on null object of type ") + classNameOf(object));
    InteractionDelegate *delegate = interactionDelegateOf(object);
    if (!delegate)
        return failWith(QStringLiteral("Don't know how to click on an object of type ") + object->className());
    prepareDesktopForAction();
    return resultOf(delegate->typeText(object, text));
}

SharedPtr<Object> typeTextByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args[0];
    // A missing or null text becomes a null QString and still reaches the delegate, while a
    // missing object ends in typeTextImpl's null-object error.
    const QString text = args.size() > 1 && args[1] ? args[1]->toString() : QString();
    return typeTextImpl(object, text);
}

SharedPtr<Object> typeTextByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    // An unresolved name returns null at once, so typeTextImpl adds no null-object error of its
    // own.
    return object ? typeTextImpl(object, nameArgument(args[1])) : SharedPtr<Object>();
}

GlobalMethod *typeTextByNameMethod()
{
    // Built on the first call and shared afterwards, so each recorded type() call can refer to one
    // descriptor.
    static GlobalMethod *const method =
        new GlobalMethod(&typeTextByName, voidReturn(), QStringLiteral("type"),
                         Signature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag),
                                   charArg(QStringLiteral("text"), ObjectAttribute::PointerFlag)),
                         true);
    return method;
}

GlobalMethod *createTypeTextByObjectMethod(const Class *cls)
{
    return new GlobalMethod(&typeTextByObject, voidReturn(), QStringLiteral("type"),
                            Signature(pointerArg(cls, QStringLiteral("object")),
                                      charArg(QStringLiteral("text"), ObjectAttribute::PointerFlag)));
}

GlobalMethod *createTypeTextByObjectMethod(const QString &className)
{
    return createTypeTextByObjectMethod(Inspector::self()->type(className));
}

} // namespace QtWrapper
} // namespace Wexel
