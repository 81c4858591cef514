#include "mouseclick.h"

#include "globalfunctions.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qtarguments.h"
#include "windowhelpers.h"

namespace Wexel {
namespace QtWrapper {

namespace {

struct Click
{
    bool twice;
    bool atPoint;
    int x = 0, y = 0, modifier = 0, button = Qt::LeftButton;
};

SharedPtr<Object> clickImplOf(SharedPtr<Object> object, const Click &click)
{
    if (!object || object->isNull())
        return failWith((click.twice ? QStringLiteral("Can't doubleclick on null object of type ")
                                     : QStringLiteral("Can't click on null object of type "))
                        + classNameOf(object));
    InteractionDelegate *delegate = interactionDelegateOf(object);
    if (!delegate)
        return failWith((click.twice ? QStringLiteral("Don't know how to doubleclick on an object of type ")
                                     : QStringLiteral("Don't know how to click on an object of type "))
                        + object->className());
    prepareDesktopForAction();
    if (click.twice)
        return resultOf(click.atPoint ? delegate->doubleClick(object, click.x, click.y, click.button, click.modifier)
                                      : delegate->doubleClick(object));
    return resultOf(click.atPoint ? delegate->click(object, click.x, click.y, click.button, click.modifier)
                                  : delegate->click(object));
}

int intAt(const ObjectList &args, int index)
{
    return index < int(args.size()) && args[index] ? args[index]->toInteger() : 0;
}

// Exactly five elements carry modifier and button; otherwise none and left.
Click clickFromList(const ObjectList &args, bool twice)
{
    Click click{twice, true};
    click.x = intAt(args, 1);
    click.y = intAt(args, 2);
    if (args.size() == 5) {
        click.modifier = intAt(args, 3);
        click.button = intAt(args, 4);
    }
    return click;
}

Click clickFromRaw(void **args, bool twice)
{
    Click click{twice, true};
    click.x = *static_cast<int *>(args[1]);
    click.y = *static_cast<int *>(args[2]);
    click.modifier = *static_cast<int *>(args[3]);
    click.button = *static_cast<int *>(args[4]);
    return click;
}

SharedPtr<Object> firstOf(const ObjectList &args)
{
    return args.empty() ? SharedPtr<Object>() : args[0];
}

SharedPtr<Object> mouseClickByObject(const ObjectList &args, const Class *)
{
    return clickImplOf(firstOf(args), clickFromList(args, false));
}

SharedPtr<Object> doubleClickByObject(const ObjectList &args, const Class *)
{
    return clickImplOf(firstOf(args), clickFromList(args, true));
}

Signature ocmbSignature(const Argument &object)
{
    return Signature(object, intArg(QStringLiteral("x")), intArg(QStringLiteral("y")), modifierArg(), buttonArg());
}

GlobalMethod *byName(GlobalMethod::RawFunction function, const char *name, bool ocmb)
{
    const Argument object = charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag);
    return new GlobalMethod(function, voidReturn(), QLatin1String(name),
                            ocmb ? ocmbSignature(object) : Signature(object), true);
}

GlobalMethod *byObject(GlobalMethod::ListFunction function, const char *name, const QString &className, bool ocmb)
{
    const Argument object = pointerArg(Inspector::self()->type(className), QStringLiteral("object"));
    return new GlobalMethod(function, voidReturn(), QLatin1String(name),
                            ocmb ? ocmbSignature(object) : Signature(object));
}

} // namespace

SharedPtr<Object> mouseClickSimpleImpl(SharedPtr<Object> object)
{
    return clickImplOf(object, Click{false, false});
}

SharedPtr<Object> mouseClickImpl(SharedPtr<Object> object, int x, int y, int modifier, int button)
{
    return clickImplOf(object, Click{false, true, x, y, modifier, button});
}

SharedPtr<Object> doubleClickSimpleImpl(SharedPtr<Object> object)
{
    return clickImplOf(object, Click{true, false});
}

SharedPtr<Object> doubleClickImpl(SharedPtr<Object> object, int x, int y, int modifier, int button)
{
    return clickImplOf(object, Click{true, true, x, y, modifier, button});
}

SharedPtr<Object> mouseClickSimpleByObject(const ObjectList &args, const Class *)
{
    return mouseClickSimpleImpl(firstOf(args));
}

SharedPtr<Object> doubleClickSimpleByObject(const ObjectList &args, const Class *)
{
    return doubleClickSimpleImpl(firstOf(args));
}

SharedPtr<Object> mouseClickSimpleByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    return object ? mouseClickSimpleImpl(object) : SharedPtr<Object>();
}

SharedPtr<Object> mouseClickByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    return object ? clickImplOf(object, clickFromRaw(args, false)) : SharedPtr<Object>();
}

SharedPtr<Object> doubleClickSimpleByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    return object ? doubleClickSimpleImpl(object) : SharedPtr<Object>();
}

SharedPtr<Object> doubleClickByName(void **args, const Class *)
{
    const SharedPtr<Object> object = findObjectByName(args[0]);
    return object ? clickImplOf(object, clickFromRaw(args, true)) : SharedPtr<Object>();
}

GlobalMethod *mouseClickOByNameMethod()
{
    static GlobalMethod *const method = byName(&mouseClickSimpleByName, "mouseClick", false);
    return method;
}

GlobalMethod *mouseClickOCMBByNameMethod()
{
    static GlobalMethod *const method = byName(&mouseClickByName, "mouseClick", true);
    return method;
}

GlobalMethod *doubleClickOByNameMethod()
{
    static GlobalMethod *const method = byName(&doubleClickSimpleByName, "doubleClick", false);
    return method;
}

GlobalMethod *doubleClickOCMBByNameMethod()
{
    static GlobalMethod *const method = byName(&doubleClickByName, "doubleClick", true);
    return method;
}

GlobalMethod *createMouseClickOMethod(const QString &className)
{
    return byObject(&mouseClickSimpleByObject, "mouseClick", className, false);
}

GlobalMethod *createMouseClickOCMBMethod(const QString &className)
{
    return byObject(&mouseClickByObject, "mouseClick", className, true);
}

GlobalMethod *createDoubleClickOMethod(const QString &className)
{
    return byObject(&doubleClickSimpleByObject, "doubleClick", className, false);
}

GlobalMethod *createDoubleClickOCMBMethod(const QString &className)
{
    return byObject(&doubleClickByObject, "doubleClick", className, true);
}

} // namespace QtWrapper
} // namespace Wexel
