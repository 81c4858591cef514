#include "setfocus.h"

#include "globalfunctions.h"
#include "interactiondelegate.h"
#include "qtarguments.h"
#include "windowhelpers.h"

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> setFocusImpl(SharedPtr<Object> object)
{
    if (!object || object->isNull())
        return failWith(QStringLiteral("Cannot set focus on null object"));
    InteractionDelegate *delegate = interactionDelegateOf(object);
    if (!delegate)
        return failWith(QStringLiteral("object has no interaction delegate"));
    prepareDesktopForAction();
    return resultOf(delegate->setFocus(object));
}

SharedPtr<Object> setFocusByObject(const ObjectList &args, const Class *)
{
    return setFocusImpl(args.empty() ? SharedPtr<Object>() : args[0]);
}

SharedPtr<Object> setFocusByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    return object ? setFocusImpl(object) : SharedPtr<Object>();
}

GlobalMethod *setFocusByNameMethod()
{
    static GlobalMethod *const method =
        new GlobalMethod(&setFocusByName, voidReturn(), QStringLiteral("setFocus"),
                         Signature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)), true);
    return method;
}

GlobalMethod *createSetFocusByObjectMethod(const Class *cls)
{
    return new GlobalMethod(&setFocusByObject, voidReturn(), QStringLiteral("setFocus"),
                            Signature(pointerArg(cls, QStringLiteral("object"))));
}

} // namespace QtWrapper
} // namespace Wexel
