#include "nativemouseclick.h"

#include "globalfunctions.h"
#include "inputconstants.h"
#include "inspector.h"
#include "nativeinterface.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "replay_widget.h"
#include "windowhelpers.h"

#include <QtWidgets/QWidget>

namespace Wexel {
namespace QtWrapper {

namespace {
int intAt(const ObjectList &args, int index)
{
    return index < int(args.size()) && args[index] ? args[index]->toInteger() : 0;
}

SharedPtr<Object> clickFromList(SharedPtr<Object> object, const ObjectList &args)
{
    return nativeMouseClickImpl(object, intAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4));
}

Signature clickSignature(const Argument &object)
{
    return Signature(object, intArg(QStringLiteral("x")), intArg(QStringLiteral("y")), modifierArg(), buttonArg());
}
}

SharedPtr<Object> nativeMouseClickImpl(SharedPtr<Object> object, int x, int y, int, int button)
{
    QWidget *widget = unwrapQObject<QWidget>(object);
    if (!widget)
        return failWith(QStringLiteral("Can't click on null/invalid object of type ") + classNameOf(object));
    widget = getEventWidget(widget);
    const int nativeButton = nativeButtonOf(button);
    // An error of an earlier call must not pass for this one's.
    if (nativeButton == MouseButton::NoButton)
        return failWith(QStringLiteral("Invalid button %1").arg(button));
    const Point<> point = geometryDelegateMapToNative(widget, QPoint(x, y));
    if (!point.isValid())
        return failWith(QStringLiteral("No geometry found for object"));
    NativeInterface *native = adapterNativeInterface();
    if (!native)
        return failWith(QStringLiteral("Platform plugin not set"));
    return resultOf(
        native->pointerClick(MouseButton::Value(nativeButton), NativePoint(point.x, point.y, point.extra)));
}

SharedPtr<Object> nativeMouseClickByObject(const ObjectList &args, const Class *)
{
    return clickFromList(args.empty() ? SharedPtr<Object>() : args[0], args);
}

SharedPtr<Object> nativeMouseClickByName(const ObjectList &args, const Class *)
{
    const QString name = args.empty() || !args[0] ? QString() : args[0]->toString();
    const SharedPtr<Object> object = Inspector::self()->findObject(name);
    return object ? clickFromList(object, args) : SharedPtr<Object>();
}

GlobalMethod *nativeMouseClickByNameMethod()
{
    return new GlobalMethod(&nativeMouseClickByName, voidReturn(), QStringLiteral("nativeMouseClick"),
                            clickSignature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag)));
}

GlobalMethod *nativeMouseClickByObjectMethod()
{
    return new GlobalMethod(
        &nativeMouseClickByObject, voidReturn(), QStringLiteral("nativeMouseClick"),
        clickSignature(classArg("QWidget", QStringLiteral("object"), ObjectAttribute::PointerFlag)));
}

void registerNativeMouseClickFunctions()
{
    addGlobalMethod(nativeMouseClickByNameMethod());
    addGlobalMethod(nativeMouseClickByObjectMethod());
}

} // namespace QtWrapper
} // namespace Wexel
