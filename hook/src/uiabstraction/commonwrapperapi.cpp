#include "commonwrapperapi.h"

#include "globalclass.h"
#include "hook.h"
#include "inputenumclasses.h"
#include "inspector.h"
#include "nativeinterface.h"
#include "nativemodifiers.h"
#include "screenrectangleclass.h"

namespace Wexel {

namespace {
using Result = FunctionCallResult<void>;

SharedPtr<Object> fail(const QString &message)
{
    Inspector::self()->setError(message);
    return SharedPtr<Object>();
}

SharedPtr<Object> answer(const Result &result)
{
    return result.isError() ? fail(result.errorMessage()) : Inspector::self()->voidObject();
}

NativeInterface *native()
{
    Hook *hook = Hook::instance();
    return hook ? hook->nativeInterface() : nullptr;
}

const QString NoPlugin = QStringLiteral("Platform plugin not set");

SharedPtr<Object> argAt(const ObjectList &args, int index)
{
    return args.size() > index ? args.at(index) : SharedPtr<Object>();
}

bool isNullArgument(const SharedPtr<Object> &object)
{
    return !object || object->isNull();
}

FunctionCallResult<NativePoint> pointFromArgument(const SharedPtr<Object> &object)
{
    using PointResult = FunctionCallResult<NativePoint>;
    if (isNullArgument(object))
        return PointResult(NativePoint(), QStringLiteral("Null geometry specified"));
    if (object->isA(objectModelScreenRectangleClass())) {
        const ScreenRectangle rectangle = unwrapScreenRectangle(object);
        if (!rectangle.isValid())
            return PointResult(NativePoint(), QStringLiteral("Invalid rectangle"));
        const ScreenPoint centre = rectangle.center();
        return PointResult::success(NativePoint(centre.x, centre.y, -1));
    }
    if (object->isA(screenPointClass())) {
        const ScreenPoint point = unwrapScreenPoint(object);
        return PointResult::success(NativePoint(point.x, point.y, -1));
    }
    return PointResult(NativePoint(), QStringLiteral("Argument must be a ScreenRectangle or ScreenPoint"));
}

// The native mask of the argument at index, none without one.
FunctionCallResult<int> modifiersAt(const ObjectList &args, int index)
{
    if (args.size() <= index)
        return FunctionCallResult<int>::success(0);
    return wexelModifiersToNative(args.at(index) ? args.at(index)->toInteger() : 0);
}

int intAt(const ObjectList &args, int index, int fallback)
{
    return args.size() > index && args.at(index) ? args.at(index)->toInteger() : fallback;
}

// The position of the first argument and the native modifiers of the
// second, checked in that order; the interface to act on, if all is well.
struct PointedCall
{
    QString error;
    NativePoint point;
    int modifiers = 0;
    NativeInterface *interface = nullptr;
};

PointedCall pointedCall(const ObjectList &args)
{
    PointedCall call;
    const FunctionCallResult<NativePoint> point = pointFromArgument(argAt(args, 0));
    const FunctionCallResult<int> modifiers = modifiersAt(args, 1);
    call.interface = native();
    if (point.isError())
        call.error = point.errorMessage();
    else if (modifiers.isError())
        call.error = modifiers.errorMessage();
    else if (!call.interface)
        call.error = NoPlugin;
    call.point = point.value();
    call.modifiers = modifiers.value();
    return call;
}

SharedPtr<Object> consoleClickImpl(const ObjectList &args, bool doubleClick)
{
    const PointedCall call = pointedCall(args);
    if (!call.error.isEmpty())
        return fail(call.error);
    const auto button = MouseButton::Value(intAt(args, 2, MouseButton::LeftButton));
    if (doubleClick)
        return answer(call.interface->doubleClick(button, call.point, call.modifiers));
    return answer(call.interface->pointerClick(button, call.point, call.modifiers, 1));
}

SharedPtr<Object> consoleMouseClick(const ObjectList &args, const Class *)
{
    return consoleClickImpl(args, false);
}

SharedPtr<Object> consoleDoubleClick(const ObjectList &args, const Class *)
{
    return consoleClickImpl(args, true);
}

SharedPtr<Object> consoleTapObject(const ObjectList &args, const Class *)
{
    const PointedCall call = pointedCall(args);
    if (!call.error.isEmpty())
        return fail(call.error);
    return answer(call.interface->tap(call.point, call.modifiers));
}

SharedPtr<Object> consoleTouchInput(const ObjectList &args, TouchType type)
{
    const FunctionCallResult<NativePoint> point = pointFromArgument(argAt(args, 0));
    if (point.isError())
        return fail(point.errorMessage());
    NativeInterface *interface = native();
    if (!interface)
        return fail(NoPlugin);
    return answer(interface->touch(type, point.value(), unsigned(intAt(args, 1, 0)), 0));
}

SharedPtr<Object> consoleTouchPress(const ObjectList &args, const Class *)
{
    return consoleTouchInput(args, TouchType::TouchPress);
}

SharedPtr<Object> consoleTouchMove(const ObjectList &args, const Class *)
{
    return consoleTouchInput(args, TouchType::TouchMove);
}

SharedPtr<Object> consoleTouchRelease(const ObjectList &args, const Class *)
{
    return consoleTouchInput(args, TouchType::TouchRelease);
}

SharedPtr<Object> consoleTouchAndDragImpl(const ObjectList &args, bool offset)
{
    const FunctionCallResult<NativePoint> start = pointFromArgument(argAt(args, 0));
    if (start.isError())
        return fail(start.errorMessage());
    NativePoint end;
    int modifierIndex = 2;
    if (offset) {
        if (isNullArgument(argAt(args, 1)) || isNullArgument(argAt(args, 2)))
            return fail(QStringLiteral("Null offset specified"));
        end = NativePoint(start.value().x + args.at(1)->toInteger(), start.value().y + args.at(2)->toInteger(), -1);
        modifierIndex = 3;
    } else {
        const FunctionCallResult<NativePoint> second = pointFromArgument(argAt(args, 1));
        if (second.isError())
            return fail(second.errorMessage());
        end = second.value();
    }
    const FunctionCallResult<int> modifiers = modifiersAt(args, modifierIndex);
    if (modifiers.isError())
        return fail(modifiers.errorMessage());
    NativeInterface *interface = native();
    if (!interface)
        return fail(NoPlugin);
    return answer(interface->touchAndDrag(start.value(), end, modifiers.value()));
}

SharedPtr<Object> consoleTouchAndDragObject(const ObjectList &args, const Class *)
{
    return consoleTouchAndDragImpl(args, false);
}

SharedPtr<Object> consoleTouchAndDragOffset(const ObjectList &args, const Class *)
{
    return consoleTouchAndDragImpl(args, true);
}

QString stringAt(const ObjectList &args, int index)
{
    return args.size() > index && args.at(index) ? args.at(index)->toString() : QString();
}

SharedPtr<Object> sendNativeEvent(const ObjectList &args, const Class *)
{
    NativeInterface *interface = native();
    if (!interface)
        return fail(NoPlugin);
    return answer(interface->sendTextToWindow(stringAt(args, 0), stringAt(args, 1)));
}

SharedPtr<Object> nativeType(const ObjectList &args, const Class *)
{
    NativeInterface *interface = native();
    if (!interface)
        return fail(NoPlugin);
    return answer(interface->sendKeyEventToFocusWindow(stringAt(args, 0)));
}

SharedPtr<Object> nativeMouseClick(const ObjectList &args, const Class *)
{
    NativeInterface *interface = native();
    if (!interface)
        return fail(NoPlugin);
    const NativePoint point(intAt(args, 0, 0), intAt(args, 1, 0), -1);
    return answer(interface->pointerClick(MouseButton::Value(intAt(args, 2, 0)), point));
}

SharedPtr<Object> setClipboardTextForwarder(const ObjectList &args, const Class *)
{
    NativeInterface *interface = native();
    if (!interface)
        return fail(NoPlugin);
    return answer(interface->setClipboardText(stringAt(args, 0)));
}

SharedPtr<Object> getClipboardTextForwarder(const ObjectList &, const Class *)
{
    NativeInterface *interface = native();
    if (!interface)
        return fail(NoPlugin);
    const FunctionCallResult<QString> text = interface->getClipboardText();
    if (text.isError())
        return fail(text.errorMessage());
    return Inspector::self()->createPrimitive(text.value().toUtf8().constData());
}

const Class *primitiveClass(int id)
{
    return Inspector::self()->type(id);
}

Argument voidResult()
{
    return Argument(primitiveClass(Inspector::Void), ObjectAttribute::Value());
}

void addGlobalMethod(GlobalMethod::ListFunction callback, const char *name, const Signature &signature,
                     const Argument &result = voidResult())
{
    auto *global = const_cast<GlobalClass *>(static_cast<const GlobalClass *>(Inspector::self()->globalClass()));
    global->addMethod(new GlobalMethod(callback, result, QString::fromLatin1(name), signature));
}

Argument enumArg(const char *name, const char *className, const char *enumName)
{
    const Class *owner = Inspector::self()->type(QString::fromLatin1(className));
    const Enum *e = owner ? owner->enumerator(QString::fromLatin1(enumName)) : nullptr;
    return Argument(QString::fromLatin1(name), primitiveClass(Inspector::Int), ObjectAttribute::Value(), e);
}

Argument intArg(const char *name)
{
    return Argument(QString::fromLatin1(name), primitiveClass(Inspector::Int), ObjectAttribute::Value(), nullptr);
}

Argument stringArg(const char *name)
{
    return Argument(QString::fromLatin1(name), primitiveClass(Inspector::Char), ObjectAttribute::Pointer(), nullptr);
}
} // namespace

void CommonWrapperAPI::registerTypes()
{
    new MouseButtonClass;
    new KeyboardModifierClass;
}

void CommonWrapperAPI::registerConsoleFunctions()
{
    const Argument rectangle(objectModelScreenRectangleClass(), ObjectAttribute::Pointer());
    const Argument point(screenPointClass(), ObjectAttribute::Pointer());
    const Argument modifiers = enumArg("modifiers", "KeyboardModifier", "Key");
    const Argument button = enumArg("button", "MouseButton", "ButtonValue");
    const Argument touchPoint = intArg("touchPoint");
    const Argument dx = intArg("dx");
    const Argument dy = intArg("dy");

    for (const auto &[name, handler] : {std::pair{"doubleClick", &consoleDoubleClick},
                                        std::pair{"mouseClick", &consoleMouseClick}}) {
        for (const Argument &at : {rectangle, point}) {
            addGlobalMethod(handler, name, Signature(at));
            addGlobalMethod(handler, name, Signature(at, modifiers));
            addGlobalMethod(handler, name, Signature(at, modifiers, button));
        }
    }
    for (const Argument &at : {rectangle, point}) {
        addGlobalMethod(&consoleTapObject, "tapObject", Signature(at));
        addGlobalMethod(&consoleTapObject, "tapObject", Signature(at, modifiers));
    }
    for (const auto &[name, handler] : {std::pair{"touchPress", &consoleTouchPress},
                                        std::pair{"touchMove", &consoleTouchMove},
                                        std::pair{"touchRelease", &consoleTouchRelease}}) {
        for (const Argument &at : {rectangle, point}) {
            addGlobalMethod(handler, name, Signature(at));
            addGlobalMethod(handler, name, Signature(at, touchPoint));
        }
    }
    for (const Argument &at : {rectangle, point}) {
        addGlobalMethod(&consoleTouchAndDragObject, "touchAndDrag", Signature(at, at));
        addGlobalMethod(&consoleTouchAndDragObject, "touchAndDrag", Signature(at, at, modifiers));
        addGlobalMethod(&consoleTouchAndDragOffset, "touchAndDrag", Signature(at, dx, dy));
        addGlobalMethod(&consoleTouchAndDragOffset, "touchAndDrag", Signature(at, dx, dy, modifiers));
    }
}

void CommonWrapperAPI::registerNativeFunctions()
{
    addGlobalMethod(&sendNativeEvent, "sendNativeEvent", Signature(stringArg("window"), stringArg("event")));
    addGlobalMethod(&nativeType, "nativeType", Signature(stringArg("string")));
    addGlobalMethod(&nativeMouseClick, "nativeMouseClick", Signature(intArg("x"), intArg("y"), intArg("button")));
}

void CommonWrapperAPI::registerClipboardFunctions()
{
    addGlobalMethod(&setClipboardTextForwarder, "setClipboardText", Signature(stringArg("string")));
    addGlobalMethod(&getClipboardTextForwarder, "getClipboardText", Signature(),
                    Argument(primitiveClass(Inspector::Char), ObjectAttribute::Pointer()));
}

} // namespace Wexel
