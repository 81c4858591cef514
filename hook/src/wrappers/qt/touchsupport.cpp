#include "touchsupport.h"

#include "globalfunctions.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qobjectwrapper.h"
#include "qtarguments.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "replay_touch.h"

#include <QtWidgets/QWidget>

#include <utility>

namespace Wexel {
namespace QtWrapper {

GlobalMethod *tapObjectMethod = nullptr;
GlobalMethod *tapObjectMethodWithXY = nullptr;
GlobalMethod *tapObjectMethodWithModifiers = nullptr;
GlobalMethod *gestureMethod = nullptr;

namespace {

struct Tap
{
    int x = -1, y = -1, modifiers = 0, delayAfterPress = 0;
};

SharedPtr<Object> tap(SharedPtr<Object> object, const Tap &tap)
{
    if (InteractionDelegate *delegate = interactionDelegateOf(object))
        return resultOf(delegate->tapObject(object, tap.x, tap.y, tap.modifiers, tap.delayAfterPress));
    return succeeded();
}

int intAt(const ObjectList &args, int index)
{
    return args[index] ? args[index]->toInteger() : 0;
}

// The application's own lookup, which sets no error of its own.
SharedPtr<Object> namedObject(void *utf8Name)
{
    const QString name = nameArgument(utf8Name);
    Application *application = Application::self();
    const SharedPtr<Object> object = application ? application->findObject(name) : SharedPtr<Object>();
    if (!object)
        failWith(QStringLiteral("Object not found: '") + name + QLatin1Char('\''));
    return object;
}

int rawInt(void **args, int index)
{
    return *static_cast<int *>(args[index]);
}

// The by-name forms by their count of arguments after the name.
template<int Count>
SharedPtr<Object> tapObjectByName(void **args, const Class *)
{
    const SharedPtr<Object> object = namedObject(args[0]);
    if (!object)
        return SharedPtr<Object>();
    Tap values;
    if (Count >= 2) {
        values.x = rawInt(args, 1);
        values.y = rawInt(args, 2);
    }
    if (Count >= 3)
        values.modifiers = rawInt(args, 3);
    if (Count >= 4)
        values.delayAfterPress = rawInt(args, 4);
    return tap(object, values);
}

SharedPtr<Object> gestureByName(void **args, const Class *)
{
    const SharedPtr<Object> object = namedObject(args[0]);
    if (!object)
        return SharedPtr<Object>();
    auto *builder = static_cast<TouchBuilder *>(args[1]);
    if (!builder)
        return failWith(QStringLiteral("Can't execute null gesture on object ") + nameArgument(args[0]));
    QWidget *widget = unwrapQObject<QWidget>(object);
    if (!widget)
        return failWith(invalidTypeText(object, nameArgument(args[0])));
    return widgetGesture(widget, builder);
}

Signature tapSignature(const Argument &object, int count)
{
    Signature signature(object);
    if (count >= 2) {
        signature.append(intArg(QStringLiteral("x")));
        signature.append(intArg(QStringLiteral("y")));
    }
    if (count >= 3)
        signature.append(intArg(QStringLiteral("modifiers")));
    if (count >= 4)
        signature.append(intArg(QStringLiteral("delayAfterPress")));
    return signature;
}

Argument builderArg()
{
    return classArg("GestureBuilder", QStringLiteral("touchBuilder"), ObjectAttribute::PointerFlag);
}

GlobalMethod *added(GlobalMethod *method)
{
    addGlobalMethod(method);
    return method;
}

GlobalMethod *tapByObjectForm(const QString &className, int count)
{
    return added(new GlobalMethod(
        &touchTapByObject, voidReturn(), QStringLiteral("tapObject"),
        tapSignature(pointerArg(Inspector::self()->type(className), QStringLiteral("object")), count)));
}

GlobalMethod *tapByNameForm(GlobalMethod::RawFunction function, int count)
{
    return added(new GlobalMethod(function, voidReturn(), QStringLiteral("tapObject"),
                                  tapSignature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag), count),
                                  true));
}

} // namespace

SharedPtr<Object> touchTapByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args[0];
    if (!object || object->isNull())
        return failWith(QStringLiteral("Can't tap on null object of type ") + classNameOf(object));
    Tap values;
    if (args.size() > 2) {
        values.x = intAt(args, 1);
        values.y = intAt(args, 2);
    }
    if (args.size() > 3)
        values.modifiers = intAt(args, 3);
    if (args.size() > 4)
        values.delayAfterPress = intAt(args, 4);
    return tap(object, values);
}

SharedPtr<Object> touchGestureByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = args.empty() ? SharedPtr<Object>() : args[0];
    if (!object || object->isNull())
        return failWith(QStringLiteral("Can't execute gesture on null object of type ") + classNameOf(object));
    QWidget *widget = unwrapQObject<QWidget>(object);
    auto *builder = args.size() > 1 && args[1] ? static_cast<TouchBuilder *>(args[1]->data()) : nullptr;
    if (!builder)
        return failWith(QStringLiteral("Can't execute null gesture on object ")
                        + (widget ? widget->objectName() : object->toString()));
    return widgetGesture(widget, builder);
}

SharedPtr<Object> widgetGesture(QWidget *widget, TouchBuilder *builder)
{
    QWidget *target = getEventWidget(widget);
    if (!target)
        return failWith(QStringLiteral("Can't execute gesture on null object of type QWidget"));
    if (builder->gestures.empty())
        return failWith(QStringLiteral("Empty GestureBuilder"));
    TouchBuilder::MultiTouchInfo &gesture = builder->gestures.back();
    gesture.updatePointerStates();
    QWidget *window = target->window();
    for (TouchBuilder::Sample &sample : gesture.samples) {
        for (TouchBuilder::Point &point : sample.points) {
            const QPoint mapped = target->mapTo(window, QPoint(int(point.x), int(point.y)));
            point.x = float(mapped.x());
            point.y = float(mapped.y());
        }
    }
    replayTouchGesture(window->windowHandle(), gesture, Qt::NoModifier);
    return succeeded();
}

void initTouchFunctions()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    const QString widget = QStringLiteral("QWidget");
    tapByObjectForm(widget, 4);
    tapObjectMethodWithModifiers = tapByObjectForm(widget, 3);
    tapObjectMethodWithXY = tapByObjectForm(widget, 2);
    tapObjectMethod = tapByObjectForm(widget, 1);
    for (int count = 4; count >= 1; --count)
        tapByObjectForm(QStringLiteral("QModelIndex"), count);
    tapByNameForm(&tapObjectByName<4>, 4);
    tapByNameForm(&tapObjectByName<3>, 3);
    tapByNameForm(&tapObjectByName<2>, 2);
    tapByNameForm(&tapObjectByName<1>, 1);
    gestureMethod = added(new GlobalMethod(
        &touchGestureByObject, voidReturn(), QStringLiteral("gesture"),
        Signature(classArg("QWidget", QStringLiteral("object"), ObjectAttribute::PointerFlag), builderArg())));
    added(new GlobalMethod(&gestureByName, voidReturn(), QStringLiteral("gesture"),
                           Signature(charArg(QStringLiteral("object"), ObjectAttribute::PointerFlag), builderArg()),
                           true));
}

} // namespace QtWrapper
} // namespace Wexel
