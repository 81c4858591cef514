#include "multitypeglobalfunctionregistrar.h"

#include "functions.h"
#include "globalfunctions.h"
#include "grabwindow.h"
#include "qtarguments.h"
#include "setfocus.h"

#include <QtCore/QVarLengthArray>

#include <initializer_list>
#include <utility>
#include <vector>

namespace Wexel {
namespace QtWrapper {

namespace {

Argument intNamed(const char *name)
{
    return intArg(QLatin1String(name));
}

// The object argument of the class, then the others.
Signature objectSignature(const Class *cls, const std::vector<Argument> &rest)
{
    Signature signature(pointerArg(cls, QStringLiteral("object")));
    for (const Argument &argument : rest)
        signature.append(argument);
    return signature;
}

template<int N>
void reg(ImplementationFunction function, const char *name, const Class *cls, const std::vector<Argument> &rest)
{
    MultiTypeGlobalFunctionRegistrar<N>(function, voidReturn(), QLatin1String(name), objectSignature(cls, rest), cls);
}

// The five click shapes: (), (button), (x, y, button), (x, y, modifier,
// button), (modifier, button), keys in that order.
template<int O, int OB, int OCB, int OCBM, int OBM>
void clickShapes(ImplementationFunction function, const char *name, const Class *cls)
{
    reg<O>(function, name, cls, {});
    reg<OB>(function, name, cls, {buttonArg()});
    reg<OCB>(function, name, cls, {intNamed("x"), intNamed("y"), buttonArg()});
    reg<OCBM>(function, name, cls, {intNamed("x"), intNamed("y"), modifierArg(), buttonArg()});
    reg<OBM>(function, name, cls, {modifierArg(), buttonArg()});
}

std::vector<Argument> dragArguments()
{
    return {intNamed("x"), intNamed("y"), intNamed("dx"), intNamed("dy"), modifierArg(), buttonArg()};
}

const Class *classNamed(const char *name)
{
    return Inspector::self()->type(QLatin1String(name));
}

} // namespace

GlobalClass *globalClassForRegistration()
{
    return const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
}

SharedPtr<Object> invokeStoredGlobalMethod(const GlobalMethod *method, const ObjectList &args, const Class *cls)
{
    if (method->listFunction())
        return method->listFunction()(args, cls);
    if (!method->rawFunction())
        return SharedPtr<Object>();
    QVarLengthArray<void *, 8> data(args.size());
    for (int i = 0; i < args.size(); ++i) {
        data[i] = nullptr;
        const SharedPtr<Object> &argument = args[i];
        if (argument && argument->type())
            argument->type()->convert(argument, &data[i]);
    }
    return method->rawFunction()(data.data(), cls);
}

void registerInteractionOverloadsFor(const Class *cls)
{
    addGlobalMethod(createSetFocusByObjectMethod(cls));
    clickShapes<18, 19, 21, 22, 20>(&mouseClickByObject, "mouseClick", cls);
    clickShapes<12, 13, 15, 16, 14>(&longMouseClickByObject, "longMouseClick", cls);
    reg<23>(&mouseDragByObject, "mouseDrag", cls, dragArguments());
    reg<17>(&longMouseDragByObject, "longMouseDrag", cls, dragArguments());
    reg<24>(&mouseWheelByObject, "mouseWheel", cls,
            {intNamed("x"), intNamed("y"), intNamed("xdegrees"), intNamed("ydegrees"), modifierArg()});
    clickShapes<1, 2, 4, 5, 3>(&doubleClickByObject, "doubleClick", cls);
    reg<40>(&typeByObject, "type", cls, {charArg(QStringLiteral("text"), ObjectAttribute::PointerFlag)});
    reg<28>(&tapObjectByObject, "tapObject", cls, {});
    reg<29>(&tapObjectByObject, "tapObject", cls, {intNamed("x"), intNamed("y")});
    reg<32>(&tapObjectByObject, "tapObject", cls, {modifierArg()});
    reg<30>(&tapObjectByObject, "tapObject", cls, {intNamed("x"), intNamed("y"), modifierArg()});
    reg<31>(&tapObjectByObject, "tapObject", cls,
            {intNamed("x"), intNamed("y"), modifierArg(), intNamed("delayAfterPress")});
    reg<6>(&doubleTapByObject, "doubleTap", cls, {});
    reg<7>(&doubleTapByObject, "doubleTap", cls, {intNamed("x"), intNamed("y")});
    reg<9>(&doubleTapByObject, "doubleTap", cls, {modifierArg()});
    reg<8>(&doubleTapByObject, "doubleTap", cls, {intNamed("x"), intNamed("y"), modifierArg()});
    reg<33>(&touchAndDragByObject, "touchAndDrag", cls, {intNamed("x"), intNamed("y"), intNamed("dx"), intNamed("dy")});
    reg<34>(&touchAndDragByObject, "touchAndDrag", cls,
            {intNamed("x"), intNamed("y"), intNamed("dx"), intNamed("dy"), modifierArg()});
    reg<35>(&touchAndDragByObject, "touchAndDrag", cls,
            {intNamed("x"), intNamed("y"), intNamed("dx"), intNamed("dy"), modifierArg(), intNamed("delayAfterPress")});
    reg<36>(&touchPressByObject, "touchPress", cls, {intNamed("x"), intNamed("y")});
    reg<37>(&touchPressByObject, "touchPress", cls, {intNamed("x"), intNamed("y"), modifierArg()});
    reg<38>(&touchReleaseByObject, "touchRelease", cls, {intNamed("x"), intNamed("y")});
    reg<39>(&touchReleaseByObject, "touchRelease", cls, {intNamed("x"), intNamed("y"), modifierArg()});
    for (const char *target : {"QGraphicsItem", "QModelIndex", "QWidget", "QWindow"})
        registerDragAndDropOverloadsWithTarget(cls, classNamed(target));
}

void registerDragAndDropOverloadsWithTarget(const Class *sourceClass, const Class *targetClass)
{
    const Argument source = pointerArg(sourceClass, QStringLiteral("source"));
    const Argument target = pointerArg(targetClass, QStringLiteral("target"));
    const auto add = [](ImplementationFunction function, const Signature &signature) {
        addGlobalMethod(new GlobalMethod(function, voidReturn(), QStringLiteral("dragAndDrop"), signature));
    };
    add(&dragAndDropOO, Signature(source, target));
    add(&dragAndDropOOA, Signature(source, target, actionArg()));
    add(&dragAndDropOCOC, Signature(source, intNamed("sx"), intNamed("sy"), target, intNamed("tx"), intNamed("ty")));
    add(&dragAndDropOCOCA, Signature(source, intNamed("sx"), intNamed("sy"), target, intNamed("tx"), intNamed("ty"),
                                     actionArg()));
}

void registerFlickODOverload(ImplementationFunction function, const Argument &object)
{
    MultiTypeGlobalFunctionRegistrar<10>(function, voidReturn(), QStringLiteral("flick"),
                                         Signature(object, intNamed("dx"), intNamed("dy")), object.type());
}

void setupQWindowFunctions()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    const Class *window = classNamed("QWindow");
    registerInteractionOverloadsFor(window);
    auto *grab = new GlobalMethod(&grabQWindow, classArg("QPixmap", QString(), 0), QStringLiteral("grabWidget"),
                                  Signature(pointerArg(window, QStringLiteral("object"))));
    deprecateGrabWidget(grab);
    addGlobalMethod(grab);
    reg<11>(&gestureByQWindowObject, "gesture", window,
            {classArg("GestureBuilder", QStringLiteral("gestureBuilder"), ObjectAttribute::PointerFlag)});
    reg<0>(&closeWindowByObject, "closeWindow", window, {});
    reg<25>(&moveWindowByObject, "moveWindow", window, {intNamed("dx"), intNamed("dy")});
    reg<26>(&setWindowSizeByObject, "setWindowSize", window, {intNamed("width"), intNamed("height")});
    reg<27>(&setWindowStateByObject, "setWindowState", window, {windowStateArg()});
}

#define WEXEL_BY_NAME_ACCESSOR(name, key)                                                                             \
    GlobalMethod *name() { return MultiTypeGlobalFunctionRegistrar<key>::byNameMethod; }

WEXEL_BY_NAME_ACCESSOR(closeWindowByNameFn, 0)
WEXEL_BY_NAME_ACCESSOR(doubleClickOByNameFn, 1)
WEXEL_BY_NAME_ACCESSOR(doubleClickOBByNameFn, 2)
WEXEL_BY_NAME_ACCESSOR(doubleClickOBMByNameFn, 3)
WEXEL_BY_NAME_ACCESSOR(doubleClickOCBByNameFn, 4)
WEXEL_BY_NAME_ACCESSOR(doubleClickOCBMByNameFn, 5)
WEXEL_BY_NAME_ACCESSOR(doubleTapOByNameFn, 6)
WEXEL_BY_NAME_ACCESSOR(doubleTapOCByNameFn, 7)
WEXEL_BY_NAME_ACCESSOR(doubleTapOCMByNameFn, 8)
WEXEL_BY_NAME_ACCESSOR(doubleTapOMByNameFn, 9)
WEXEL_BY_NAME_ACCESSOR(flickODByNameFn, 10)
WEXEL_BY_NAME_ACCESSOR(gestureOGByNameFn, 11)
WEXEL_BY_NAME_ACCESSOR(longMouseClickOByNameFn, 12)
WEXEL_BY_NAME_ACCESSOR(longMouseClickOBByNameFn, 13)
WEXEL_BY_NAME_ACCESSOR(longMouseClickOBMByNameFn, 14)
WEXEL_BY_NAME_ACCESSOR(longMouseClickOCBByNameFn, 15)
WEXEL_BY_NAME_ACCESSOR(longMouseClickOCBMByNameFn, 16)
WEXEL_BY_NAME_ACCESSOR(longMouseDragByNameFn, 17)
WEXEL_BY_NAME_ACCESSOR(mouseClickOByNameFn, 18)
WEXEL_BY_NAME_ACCESSOR(mouseClickOBByNameFn, 19)
WEXEL_BY_NAME_ACCESSOR(mouseClickOBMByNameFn, 20)
WEXEL_BY_NAME_ACCESSOR(mouseClickOCBByNameFn, 21)
WEXEL_BY_NAME_ACCESSOR(mouseClickOCBMByNameFn, 22)
WEXEL_BY_NAME_ACCESSOR(mouseDragByNameFn, 23)
WEXEL_BY_NAME_ACCESSOR(mouseWheelByNameFn, 24)
WEXEL_BY_NAME_ACCESSOR(moveWindowByNameFn, 25)
WEXEL_BY_NAME_ACCESSOR(setWindowSizeByNameFn, 26)
WEXEL_BY_NAME_ACCESSOR(setWindowStateByNameFn, 27)
WEXEL_BY_NAME_ACCESSOR(tapObjectOByNameFn, 28)
WEXEL_BY_NAME_ACCESSOR(tapObjectOCByNameFn, 29)
WEXEL_BY_NAME_ACCESSOR(tapObjectOCMByNameFn, 30)
WEXEL_BY_NAME_ACCESSOR(tapObjectOCMDByNameFn, 31)
WEXEL_BY_NAME_ACCESSOR(tapObjectOMByNameFn, 32)
WEXEL_BY_NAME_ACCESSOR(touchAndDragOCDByNameFn, 33)
WEXEL_BY_NAME_ACCESSOR(touchAndDragOCDMByNameFn, 34)
WEXEL_BY_NAME_ACCESSOR(touchAndDragOCDMDByNameFn, 35)
WEXEL_BY_NAME_ACCESSOR(touchPressOCByNameFn, 36)
WEXEL_BY_NAME_ACCESSOR(touchPressOCMByNameFn, 37)
WEXEL_BY_NAME_ACCESSOR(touchReleaseOCByNameFn, 38)
WEXEL_BY_NAME_ACCESSOR(touchReleaseOCMByNameFn, 39)
WEXEL_BY_NAME_ACCESSOR(typeByNameFn, 40)

#undef WEXEL_BY_NAME_ACCESSOR

} // namespace QtWrapper
} // namespace Wexel
