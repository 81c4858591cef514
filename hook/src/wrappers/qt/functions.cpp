#include "functions.h"

#include "class.h"
#include "delegatefactory.h"
#include "inspector.h"
#include "interactiondelegate.h"
#include "qobjectwrapper.h"
#include "replaydraganddrop.h"
#include "replay_touch.h"
#include "windowstate.h"
#include "touchbuilder.h"

#include <QtGui/QWindow>

namespace Wexel {
namespace QtWrapper {

namespace {

int intAt(const ObjectList &args, int index, int fallback = 0)
{
    return index < args.size() && args[index] ? args[index]->toInteger() : fallback;
}

SharedPtr<Object> fail(const QString &text)
{
    Inspector::self()->setError(text);
    return SharedPtr<Object>();
}

SharedPtr<Object> done()
{
    return Inspector::self()->voidObject();
}

SharedPtr<Object> handled(const FunctionCallResult<void> &result)
{
    return result.isError() ? fail(result.errorMessage()) : done();
}

SharedPtr<Object> firstOf(const ObjectList &args)
{
    return args.empty() ? SharedPtr<Object>() : args[0];
}

QString classNameOf(SharedPtr<Object> object)
{
    return object ? object->className() : QString();
}

SharedPtr<Object> clickBody(const ObjectList &args, bool longClick)
{
    const SharedPtr<Object> object = firstOf(args);
    int x, y, modifier, button;
    parseMouseArguments(args, &x, &y, &modifier, &button);
    InteractionDelegate *delegate = ensureValidVisibleAndReady(object, x, y, QStringLiteral("click"));
    if (!delegate)
        return SharedPtr<Object>();
    if (longClick)
        return handled(delegate->longMouseClick(object, x, y, button, modifier));
    return delegate->click(object, x, y, button, modifier) ? done() : SharedPtr<Object>();
}

SharedPtr<Object> dragBody(const ObjectList &args, bool longDrag)
{
    const SharedPtr<Object> object = firstOf(args);
    const int x = intAt(args, 1), y = intAt(args, 2), dx = intAt(args, 3), dy = intAt(args, 4);
    const int modifier = intAt(args, 5), button = intAt(args, 6, Qt::LeftButton);
    InteractionDelegate *delegate = ensureValidVisibleAndReady(object, x, y, QStringLiteral("drag"));
    if (!delegate)
        return SharedPtr<Object>();
    if (longDrag)
        return handled(delegate->longMouseDrag(object, x, y, dx, dy, button, modifier));
    return delegate->dragItemBy(object, x, y, dx, dy, button, modifier) ? done() : SharedPtr<Object>();
}

SharedPtr<Object> tapOrDoubleTapByObject(const ObjectList &args, bool doubleTap)
{
    const SharedPtr<Object> object = firstOf(args);
    int x = -1, y = -1, modifier = 0, delayAfterPress = 0;
    switch (args.size()) {
    case 2:
        modifier = intAt(args, 1);
        break;
    case 3:
        x = intAt(args, 1);
        y = intAt(args, 2);
        break;
    case 4:
    case 5:
        x = intAt(args, 1);
        y = intAt(args, 2);
        modifier = intAt(args, 3);
        delayAfterPress = intAt(args, 4);
        break;
    default:
        break;
    }
    InteractionDelegate *delegate = ensureValidVisibleAndReady(
        object, -1, -1, doubleTap ? QStringLiteral("double-tap") : QStringLiteral("tap"));
    if (!delegate)
        return SharedPtr<Object>();
    if (doubleTap)
        return handled(delegate->doubleTap(object, x, y, modifier));
    return handled(delegate->tapObject(object, x, y, modifier, delayAfterPress));
}

SharedPtr<Object> singleTouchByObject(const ObjectList &args, bool press)
{
    const SharedPtr<Object> object = firstOf(args);
    if (!object || object->isNull())
        return fail(QStringLiteral("Cannot replay replay touch interaction on null object of type %1")
                        .arg(classNameOf(object)));
    const int modifier = args.size() > 3 ? intAt(args, 3) : 0;
    auto *delegate = getDelegate<InteractionDelegate>(object->type());
    if (!delegate)
        return fail(QStringLiteral("Don't know how to replay touch interaction on object of type %1")
                        .arg(object->className()));
    return handled(delegate->touchPressOrRelease(object, intAt(args, 1), intAt(args, 2), modifier, press));
}

QWindow *windowOf(const ObjectList &args)
{
    return unwrapQObject<QWindow>(firstOf(args));
}

// The state's name in the script enumeration; empty for a value it lacks.
QString windowStateName(int value)
{
    return QLatin1String(WindowState::valueAsString(WindowState::Value(value)));
}

} // namespace

void parseMouseArguments(const ObjectList &args, int *x, int *y, int *modifier, int *button)
{
    *x = -1;
    *y = -1;
    *button = Qt::LeftButton;
    *modifier = 0;
    switch (args.size()) {
    case 2:
        *button = intAt(args, 1);
        break;
    case 3:
        *modifier = intAt(args, 1);
        *button = intAt(args, 2);
        break;
    case 4:
        *x = intAt(args, 1);
        *y = intAt(args, 2);
        *button = intAt(args, 3);
        break;
    case 5:
        *x = intAt(args, 1);
        *y = intAt(args, 2);
        *modifier = intAt(args, 3);
        *button = intAt(args, 4);
        break;
    default:
        break;
    }
}

InteractionDelegate *ensureValidVisibleAndReady(SharedPtr<Object> object, int x, int y, const QString &action)
{
    const QString className = object && object->type() ? object->type()->className() : QString();
    if (!object || object->isNull()) {
        fail(QStringLiteral("Can't replay %1 on null object of type %2.").arg(action, className));
        return nullptr;
    }
    auto *delegate = getDelegate<InteractionDelegate>(object->type());
    if (!delegate) {
        fail(QStringLiteral("Don't know how to replay %1 on object of type %2.").arg(action, className));
        return nullptr;
    }
    if (!delegate->ensureVisible(object, x, y)) {
        fail(QStringLiteral("Can't replay %1 on object of type %2 since bringing it into view failed.")
                 .arg(action, className));
        return nullptr;
    }
    const FunctionCallResult<void> ready = delegate->ensureReady(object);
    if (ready.isError()) {
        fail(QStringLiteral("Can't replay %1 on object of type %2 because it is not ready: %3")
                 .arg(action, className, ready.errorMessage()));
        return nullptr;
    }
    return delegate;
}

SharedPtr<Object> mouseClickByObject(const ObjectList &args, const Class *)
{
    return clickBody(args, false);
}

SharedPtr<Object> longMouseClickByObject(const ObjectList &args, const Class *)
{
    return clickBody(args, true);
}

SharedPtr<Object> doubleClickByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = firstOf(args);
    int x, y, modifier, button;
    parseMouseArguments(args, &x, &y, &modifier, &button);
    InteractionDelegate *delegate = ensureValidVisibleAndReady(object, x, y, QStringLiteral("double-click"));
    if (!delegate)
        return SharedPtr<Object>();
    return delegate->doubleClick(object, x, y, button, modifier) ? done() : SharedPtr<Object>();
}

SharedPtr<Object> mouseDragByObject(const ObjectList &args, const Class *)
{
    return dragBody(args, false);
}

SharedPtr<Object> longMouseDragByObject(const ObjectList &args, const Class *)
{
    return dragBody(args, true);
}

SharedPtr<Object> mouseWheelByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = firstOf(args);
    const int x = intAt(args, 1), y = intAt(args, 2);
    InteractionDelegate *delegate = ensureValidVisibleAndReady(object, x, y, QStringLiteral("mouse-wheel"));
    if (!delegate)
        return SharedPtr<Object>();
    return handled(delegate->wheel(object, x, y, intAt(args, 3), intAt(args, 4), intAt(args, 5)));
}

SharedPtr<Object> typeByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = firstOf(args);
    const QString text = args.size() > 1 && args[1] ? args[1]->toString() : QString();
    InteractionDelegate *delegate = ensureValidVisibleAndReady(object, -1, -1, QStringLiteral("type"));
    if (!delegate)
        return SharedPtr<Object>();
    return handled(delegate->typeText(object, text));
}

SharedPtr<Object> tapObjectByObject(const ObjectList &args, const Class *)
{
    return tapOrDoubleTapByObject(args, false);
}

SharedPtr<Object> doubleTapByObject(const ObjectList &args, const Class *)
{
    return tapOrDoubleTapByObject(args, true);
}

SharedPtr<Object> touchAndDragByObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = firstOf(args);
    const int modifier = args.size() == 6 || args.size() == 7 ? intAt(args, 5) : 0;
    const int delayAfterPress = args.size() >= 7 ? intAt(args, 6) : 0;
    InteractionDelegate *delegate = ensureValidVisibleAndReady(object, -1, -1, QStringLiteral("touch-drag"));
    if (!delegate)
        return SharedPtr<Object>();
    return handled(delegate->touchAndDrag(object, intAt(args, 1), intAt(args, 2), intAt(args, 3), intAt(args, 4),
                                          modifier, delayAfterPress));
}

SharedPtr<Object> touchPressByObject(const ObjectList &args, const Class *)
{
    return singleTouchByObject(args, true);
}

SharedPtr<Object> touchReleaseByObject(const ObjectList &args, const Class *)
{
    return singleTouchByObject(args, false);
}

SharedPtr<Object> gestureByQWindowObject(const ObjectList &args, const Class *)
{
    const SharedPtr<Object> object = firstOf(args);
    auto *builder = args.size() > 1 && args[1] ? static_cast<TouchBuilder *>(args[1]->data()) : nullptr;
    if (!builder)
        return fail(QStringLiteral("Can't execute null gesture on object of type %1").arg(classNameOf(object)));
    if (builder->gestures.empty())
        return fail(QStringLiteral("Can't execute empty gesture on object of type %1").arg(classNameOf(object)));
    if (!ensureValidVisibleAndReady(object, -1, -1, QStringLiteral("gesture")))
        return SharedPtr<Object>();
    QWindow *window = unwrapQObject<QWindow>(object);
    if (!window)
        return fail(QStringLiteral("Can't execute null gesture on object of type %1").arg(classNameOf(object)));
    TouchBuilder::MultiTouchInfo &gesture = builder->gestures.back();
    gesture.updatePointerStates();
    replayTouchGesture(window, gesture, Qt::NoModifier);
    return done();
}

SharedPtr<Object> closeWindowByObject(const ObjectList &args, const Class *)
{
    QWindow *window = windowOf(args);
    if (!window)
        return fail(QStringLiteral("Cannot close window, got null object of type %1").arg(classNameOf(firstOf(args))));
    window->close();
    return done();
}

SharedPtr<Object> moveWindowByObject(const ObjectList &args, const Class *)
{
    QWindow *window = windowOf(args);
    if (!window)
        return fail(QStringLiteral("Cannot move window, got null object of type %1").arg(classNameOf(firstOf(args))));
    window->setPosition(window->geometry().topLeft() + QPoint(intAt(args, 1), intAt(args, 2)));
    return done();
}

SharedPtr<Object> setWindowSizeByObject(const ObjectList &args, const Class *)
{
    QWindow *window = windowOf(args);
    if (!window)
        return fail(
            QStringLiteral("Cannot set window size, got null object of type %1").arg(classNameOf(firstOf(args))));
    window->resize(intAt(args, 1), intAt(args, 2));
    return done();
}

SharedPtr<Object> setWindowStateByObject(const ObjectList &args, const Class *)
{
    QWindow *window = windowOf(args);
    if (!window)
        return fail(
            QStringLiteral("Cannot set window state, got null object of type %1").arg(classNameOf(firstOf(args))));
    const int value = intAt(args, 1);
    static const Qt::WindowState states[] = {Qt::WindowNoState, Qt::WindowMaximized, Qt::WindowMinimized,
                                             Qt::WindowFullScreen};
    if (value < 1 || value > 4)
        return fail(QStringLiteral("setWindowState: Unknown state '%1'.").arg(windowStateName(value)));
    window->setWindowState(states[value - 1]);
    return done();
}

namespace {

SharedPtr<Object> objectAt(const ObjectList &args, int index)
{
    return index < args.size() ? args[index] : SharedPtr<Object>();
}

} // namespace

SharedPtr<Object> dragAndDropOO(const ObjectList &args, const Class *)
{
    return replayDragAndDrop(objectAt(args, 0), objectAt(args, 1));
}

SharedPtr<Object> dragAndDropOOA(const ObjectList &args, const Class *)
{
    return replayDragAndDrop(objectAt(args, 0), objectAt(args, 1), intAt(args, 2));
}

SharedPtr<Object> dragAndDropOCOC(const ObjectList &args, const Class *)
{
    return replayDragAndDrop(objectAt(args, 0), intAt(args, 1), intAt(args, 2), objectAt(args, 3), intAt(args, 4),
                             intAt(args, 5));
}

SharedPtr<Object> dragAndDropOCOCA(const ObjectList &args, const Class *)
{
    return replayDragAndDrop(objectAt(args, 0), intAt(args, 1), intAt(args, 2), objectAt(args, 3), intAt(args, 4),
                             intAt(args, 5), intAt(args, 6));
}

} // namespace QtWrapper
} // namespace Wexel
