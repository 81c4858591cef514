#include "nativeinterface.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

namespace Wexel {

namespace {
using Result = FunctionCallResult<void>;

// The first error of steps that all ran.
Result firstError(std::initializer_list<Result> results)
{
    for (const Result &result : results) {
        if (result.isError())
            return result;
    }
    return Result::success();
}
}

NativeInterface::~NativeInterface() = default;

void NativeInterface::desktopScreenshot(ResponseListener<Screenshot> *listener, const NativeRect &rect,
                                        int screen)
{
    listener->response(desktopScreenshot(rect, screen));
}

QStringList NativeInterface::getCapabilities() const
{
    return {};
}

FunctionCallResult<Screenshot> NativeInterface::desktopScreenshot(const NativeRect &rect, int)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return FunctionCallResult<Screenshot>::error(
            QStringLiteral("WinNativeInterface::desktopScreenshot: Cannot take screenshot without a primary QScreen"));
    }
    const bool whole = rect.width < 0 || rect.height < 0;
    const QPoint origin = whole ? primary->geometry().topLeft() : QPoint(rect.x, rect.y);
    const QPixmap pixmap = whole ? primary->grabWindow(0, 0, 0, -1, -1)
                                 : primary->grabWindow(0, rect.x, rect.y, rect.width, rect.height);
    if (pixmap.isNull())
        return FunctionCallResult<Screenshot>::error(QStringLiteral("Qt screenshooter returned a null image"));
    return FunctionCallResult<Screenshot>::success(Screenshot(pixmap.toImage(), origin, 1.0, 1.0));
}

void NativeInterface::recordScreen(unsigned, const QMap<QString, QVariant> &,
                                   ResponseListener<BinaryStream *> *listener)
{
    listener->error(QStringLiteral("Video streaming is not yet implemented on the current platform. "
                                   "You may experience performance problems"));
}

FunctionCallResult<void> NativeInterface::pointerPress(MouseButton::Value button, bool pressed,
                                                       const NativePoint &point, int nativeModifiers,
                                                       int clickCount)
{
    if (point.isValid()) {
        const Result moved = pointerMove(point);
        if (moved.isError())
            return moved;
    }
    if (pressed) {
        const Result held = pressReleaseModifiers(nativeModifiers, true);
        if (held.isError())
            return held;
        return pointerButton(button, true, point, clickCount);
    }
    // The modifiers come up even when the button did not, so none stays held.
    const Result released = pointerButton(button, false, point, clickCount);
    const Result modifiers = pressReleaseModifiers(nativeModifiers, false);
    return released.isError() ? released : modifiers;
}

FunctionCallResult<void> NativeInterface::pointerClick(MouseButton::Value button, const NativePoint &point,
                                                       int nativeModifiers, int clickCount)
{
    const Result pressed = pointerPress(button, true, point, nativeModifiers, clickCount);
    if (pressed.isError())
        return pressed;
    return pointerPress(button, false, point, nativeModifiers, clickCount);
}

FunctionCallResult<void> NativeInterface::doubleClick(MouseButton::Value button, const NativePoint &point,
                                                      int nativeModifiers)
{
    const Result first = pointerClick(button, point, nativeModifiers, 1);
    if (first.isError())
        return first;
    return pointerClick(button, point, nativeModifiers, 2);
}

FunctionCallResult<void> NativeInterface::pointerDrag(const NativePoint &, int, int, int)
{
    return Result::error(
        QStringLiteral("The old drag and drop API is not implemented in the current platform plugin"));
}

void NativeInterface::extraKeys(ResponseListener<ExtraKeyList> *listener)
{
    listener->success(ExtraKeyList());
}

FunctionCallResult<void> NativeInterface::tap(const NativePoint &point, int nativeModifiers)
{
    const Result held = pressReleaseModifiers(nativeModifiers, true);
    const Result pressed = touch(TouchType::TouchPress, point, 0, 0);
    const Result released = touch(TouchType::TouchRelease, point, 0, 0);
    const Result modifiers = pressReleaseModifiers(nativeModifiers, false);
    return firstError({held, pressed, released, modifiers});
}

FunctionCallResult<void> NativeInterface::touchAndDrag(const NativePoint &start, const NativePoint &end,
                                                       int nativeModifiers)
{
    // Half the remaining distance, truncated, and the last unit whole.
    const auto advance = [](int &current, int target) {
        const int distance = target - current;
        if (distance == 1 || distance == -1)
            current += distance;
        else
            current += distance / 2;
    };
    const Result held = pressReleaseModifiers(nativeModifiers, true);
    const Result pressed = touch(TouchType::TouchPress, start, 0, 0);
    int x = start.x;
    int y = start.y;
    while (x != end.x || y != end.y) {
        advance(x, end.x);
        advance(y, end.y);
        touch(TouchType::TouchMove, NativePoint(x, y, -1), 0, 0);
    }
    const Result released = touch(TouchType::TouchRelease, end, 0, 0);
    const Result modifiers = pressReleaseModifiers(nativeModifiers, false);
    return firstError({held, pressed, released, modifiers});
}

bool NativeInterface::supressFlush(bool)
{
    return false;
}

FunctionCallResult<void> NativeInterface::pointerClick(MouseButton::Value button, const NativePoint &point)
{
    const Result moved = pointerMove(point);
    const Result pressed = pointerButton(button, true, point, 1);
    const Result released = pointerButton(button, false, point, 1);
    return firstError({moved, pressed, released});
}

FunctionCallResult<void> NativeInterface::wheelRoll(int steps, int nativeModifiers)
{
    const Result held = pressReleaseModifiers(nativeModifiers, true);
    const Result rolled = wheelRoll(steps);
    const Result modifiers = pressReleaseModifiers(nativeModifiers, false);
    return firstError({held, rolled, modifiers});
}

FunctionCallResult<void> NativeInterface::pointerDragAndDrop(const NativePoint &point, int dx, int dy,
                                                             MouseButton::Value button, int nativeModifiers)
{
    const Result begun = pointerDragAndDropBegin(point, button, 9);
    if (begun.isError())
        return begun;
    return pointerDragAndDropEnd(NativePoint(point.x + dx, point.y + dy, -1), button, nativeModifiers, true);
}

} // namespace Wexel
