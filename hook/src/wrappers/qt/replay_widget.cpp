#include "replay_widget.h"

#include "command.h"
#include "commandqueue.h"
#include "finputevents.h"
#include "inputconstants.h"
#include "inspector.h"
#include "nativeinterface.h"
#include "qtwrapper.h"
#include "qtwutil.h"
#include "sendqevent.h"
#include "setcursor.h"
#include "windowhelpers.h"
#include "wrapperconfig.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>

namespace Wexel {
namespace QtWrapper {

namespace {

bool useNativeMouseEvents()
{
    const Application *application = Application::self();
    return application && application->wrapperConfig() && application->wrapperConfig()->useNativeMouseEvents();
}

NativePoint nativeOf(const Point<> &point)
{
    return point.isValid() ? NativePoint(point.x, point.y, point.extra) : NativePoint();
}

// The pointer's travel; where it fails the input still follows.
void movePointer(QWidget *widget, const QPoint &local)
{
    NativeInterface *native = adapterNativeInterface();
    if (!native)
        return;
    set_cursor(native, nativeOf(geometryDelegateMapToNative(widget, local)), useCursorAnimation(), widget, true);
}

bool runNative(const CommandQueue &queue)
{
    NativeInterface *native = adapterNativeInterface();
    const FunctionCallResult<void> result =
        native ? queue.executeWith(native) : FunctionCallResult<void>::error(QStringLiteral("Platform plugin not set"));
    if (result.isError()) {
        Inspector::self()->setError(result.errorMessage());
        return false;
    }
    return true;
}

void post(QWidget *widget, QEvent::Type type, const QPoint &local, const QPoint &global, int button, int state)
{
    postInputEvent(widget, FMouseEvent::construct(type, local, global, button, state));
}

void post(QWidget *widget, QEvent::Type type, const QPoint &local, int button, int state)
{
    post(widget, type, local, widget->mapToGlobal(local), button, state);
}

} // namespace

int nativeButtonOf(int qtButton)
{
    switch (qtButton) {
    case Qt::LeftButton:
        return MouseButton::LeftButton;
    case Qt::RightButton:
        return MouseButton::RightButton;
    case Qt::MiddleButton:
        return MouseButton::MiddleButton;
    default:
        return MouseButton::NoButton;
    }
}

bool clickImpl(QWidget *widget, int x, int y, int modifiers, int button, int clickCount)
{
    QWidget *target = widget ? getEventWidget(widget) : nullptr;
    if (!target)
        return false;
    if (blockedByModal(target, false))
        return false;
    if (auto *view = qobject_cast<QAbstractItemView *>(target))
        target = view->viewport();
    closePopup(target, x, y);
    setFocusForClick(target);
    const QPoint local(x, y);
    const Point<> global = geometryDelegateMapToGlobal(target, local);
    // A corner at (0, 0) is a real place on a screen: only an invalid
    // point means the mapping failed.
    if (!global.isValid()) {
        Inspector::self()->setError(QStringLiteral("No geometry found for object"));
        return false;
    }
    const QPoint at(global.x, global.y);
    const NativePoint native = nativeOf(geometryDelegateMapToNative(target, local));
    movePointer(target, local);
    if (useNativeMouseEvents()) {
        const auto nativeButton = MouseButton::Value(nativeButtonOf(button));
        CommandQueue queue;
        queue.add(new MouseMoveTo(native));
        for (int i = 0; i < clickCount; ++i) {
            queue.add(new MouseButtonPress(nativeButton));
            queue.add(new MouseButtonRelease(nativeButton));
        }
        return runNative(queue);
    }
    const int pressState = modifiers | button;
    const int releaseState = clickCount == 1 ? pressState & ~button : pressState;
    post(target, QEvent::MouseMove, local, at, Qt::NoButton, 0);
    post(target, QEvent::MouseButtonPress, local, at, button, pressState);
    post(target, QEvent::MouseButtonRelease, local, at, button, releaseState);
    if (clickCount == 2) {
        post(target, QEvent::MouseButtonDblClick, local, at, button, pressState);
        post(target, QEvent::MouseButtonRelease, local, at, button, releaseState);
    }
    return true;
}

bool clickButton(QAbstractButton *button)
{
    if (!button || blockedByModal(button, false))
        return false;
    setFocusForClick(button);
    const QPoint centre = buttonRect(button).center();
    movePointer(button, centre);
    if (useNativeMouseEvents()) {
        const NativePoint native = nativeOf(geometryDelegateMapToNative(button, centre));
        CommandQueue queue;
        queue.add(new MouseClick(native.x, native.y, MouseButton::LeftButton));
        return runNative(queue);
    }
    post(button, QEvent::MouseMove, centre, Qt::NoButton, 0);
    post(button, QEvent::MouseButtonPress, centre, Qt::LeftButton, 0);
    post(button, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::LeftButton);
    return true;
}

bool dragItemImpl(QWidget *widget, int x, int y, int dx, int dy, int modifiers, int button, int)
{
    if (!widget) {
        Inspector::self()->setError(QStringLiteral("dragItem: invalid widget"));
        return false;
    }
    QWidget *target = getEventWidget(widget);
    setFocusForClick(target);
    const QPoint from(x, y), to(x + dx, y + dy);
    movePointer(target, from);
    post(target, QEvent::MouseMove, from, Qt::NoButton, 0);
    const int state = modifiers | button;
    int held = state & FInputState::ModifierMask;
    for (int each : {int(Qt::LeftButton), int(Qt::MiddleButton), int(Qt::RightButton)}) {
        if (state & each) {
            post(target, QEvent::MouseButtonPress, from, each, held);
            held |= each;
        }
    }
    movePointer(target, to);
    post(target, QEvent::MouseMove, to, Qt::NoButton, state);
    // Every release starts from the modifiers alone, so no button stays
    // held after the first one.
    const int released = state & FInputState::ModifierMask;
    for (int each : {int(Qt::RightButton), int(Qt::MiddleButton), int(Qt::LeftButton)}) {
        if (state & each)
            post(target, QEvent::MouseButtonRelease, to, each, released);
    }
    return true;
}

bool openContextMenuImpl(QWidget *widget, int x, int y, int modifiers)
{
    QWidget *target = widget ? getEventWidget(widget) : nullptr;
    if (!target || blockedByModal(target, false))
        return false;
    closePopup(target, x, y);
    setFocusForClick(target);
    const QPoint at(x, y);
    movePointer(target, at);
    post(target, QEvent::MouseMove, at, Qt::NoButton, 0);
    const int state = modifiers & ~(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    post(target, QEvent::MouseButtonPress, at, Qt::RightButton, state);
    postInputEvent(target, FContextMenuEvent::construct(QContextMenuEvent::Mouse, at, state));
    return true;
}

} // namespace QtWrapper
} // namespace Wexel
