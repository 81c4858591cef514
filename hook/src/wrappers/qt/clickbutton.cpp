#include "clickbutton.h"

#include "globalfunctions.h"
#include "interactiondelegate.h"
#include "qtarguments.h"
#include "windowhelpers.h"

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> clickButtonImpl(SharedPtr<Object> object)
{
    // An empty handle is a null object without a class.
    if (!object || object->isNull())
        return failWith(QStringLiteral("Can't click on null object of type ") + classNameOf(object));
    InteractionDelegate *delegate = interactionDelegateOf(object);
    if (!delegate)
        return failWith(QStringLiteral("Don't know how to click on an object of type ") + object->className());
    prepareDesktopForAction();
    return resultOf(delegate->clickButton(object));
}

SharedPtr<Object> clickButtonByObject(const ObjectList &args, const Class *)
{
    return clickButtonImpl(args.empty() ? SharedPtr<Object>() : args[0]);
}

SharedPtr<Object> clickButtonByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    return object ? clickButtonImpl(object) : SharedPtr<Object>();
}

GlobalMethod *clickButtonByNameMethod()
{
    static GlobalMethod *const method =
        new GlobalMethod(&clickButtonByName, voidReturn(), QStringLiteral("clickButton"),
                         Signature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)), true);
    return method;
}

GlobalMethod *createClickButtonByObjectMethod(const Class *cls)
{
    return new GlobalMethod(&clickButtonByObject, voidReturn(), QStringLiteral("clickButton"),
                            Signature(pointerArg(cls, QStringLiteral("object"))));
}

} // namespace QtWrapper
} // namespace Wexel
