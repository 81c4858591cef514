#include "qwindowwindowinteractiondelegate.h"

#include "qobjectwrapper.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

namespace Wexel {
namespace QtWrapper {

namespace {
int s_focusWaitMs = 5000;
}

QWindowWindowInteractionDelegate::QWindowWindowInteractionDelegate()
    : WindowInteractionDelegate(QStringLiteral("QWindow"))
{
}

int QWindowWindowInteractionDelegate::focusWaitMs()
{
    return s_focusWaitMs;
}

void QWindowWindowInteractionDelegate::setFocusWaitMs(int msecs)
{
    s_focusWaitMs = msecs;
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::unwrapToplevelQWindow(SharedPtr<Object> object,
                                                                                 QWindow **window)
{
    *window = unwrapQObject<QWindow>(object);
    const QString type = object ? object->className() : QString();
    if (!*window)
        return FunctionCallResult<void>::error(QStringLiteral("Cannot interact with null object of type %1").arg(type));
    if (!(*window)->isTopLevel())
        return FunctionCallResult<void>::error(
            QStringLiteral("Cannot replay window interaction on non-toplevel object of type %1").arg(type));
    return FunctionCallResult<void>::success();
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::callWindowFunc(SharedPtr<Object> object,
                                                                          void (QWindow::*function)())
{
    QWindow *window = nullptr;
    const FunctionCallResult<void> unwrapped = unwrapToplevelQWindow(object, &window);
    if (!unwrapped.isError())
        (window->*function)();
    return unwrapped;
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::closeWindow(SharedPtr<Object> object)
{
    QWindow *window = nullptr;
    const FunctionCallResult<void> unwrapped = unwrapToplevelQWindow(object, &window);
    if (!unwrapped.isError())
        window->close();
    return unwrapped;
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::maximizeWindow(SharedPtr<Object> object)
{
    return callWindowFunc(object, &QWindow::showMaximized);
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::minimizeWindow(SharedPtr<Object> object)
{
    return callWindowFunc(object, &QWindow::showMinimized);
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::restoreWindow(SharedPtr<Object> object)
{
    return callWindowFunc(object, &QWindow::showNormal);
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::setFullscreenWindow(SharedPtr<Object> object)
{
    return callWindowFunc(object, &QWindow::showFullScreen);
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::setForegroundWindow(SharedPtr<Object> object)
{
    return callWindowFunc(object, &QWindow::raise);
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::moveWindowTo(SharedPtr<Object> object, int x, int y)
{
    QWindow *window = nullptr;
    const FunctionCallResult<void> unwrapped = unwrapToplevelQWindow(object, &window);
    if (!unwrapped.isError())
        window->setGeometry(QRect(QPoint(x, y), window->geometry().size()));
    return unwrapped;
}

FunctionCallResult<void> QWindowWindowInteractionDelegate::resizeWindowTo(SharedPtr<Object> object, int width,
                                                                          int height)
{
    QWindow *window = nullptr;
    const FunctionCallResult<void> unwrapped = unwrapToplevelQWindow(object, &window);
    if (!unwrapped.isError())
        window->setGeometry(QRect(window->geometry().topLeft(), QSize(width, height)));
    return unwrapped;
}

// Asks for activation until the window has the focus or the wait is over;
// user input stays queued meanwhile.
FunctionCallResult<void> QWindowWindowInteractionDelegate::setFocusedWindow(SharedPtr<Object> object)
{
    QWindow *window = nullptr;
    const FunctionCallResult<void> unwrapped = unwrapToplevelQWindow(object, &window);
    if (unwrapped.isError())
        return unwrapped;
    if (window->flags() & Qt::WindowDoesNotAcceptFocus)
        return FunctionCallResult<void>::success();
    QElapsedTimer clock;
    clock.start();
    while (QGuiApplication::focusWindow() != window && clock.elapsed() < s_focusWaitMs) {
        window->requestActivate();
        QThread::msleep(50);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    }
    if (QGuiApplication::focusWindow() != window)
        return FunctionCallResult<void>::error(QStringLiteral("Could not set focus on toplevel window"));
    return FunctionCallResult<void>::success();
}

// A widget's window is left to the widget delegate.
FunctionCallResult<SharedPtr<Object>> QWindowWindowInteractionDelegate::focusedWindow()
{
    QWindow *window = QGuiApplication::focusWindow();
    if (!window || window->inherits("QWidgetWindow"))
        return FunctionCallResult<SharedPtr<Object>>::success(SharedPtr<Object>());
    return FunctionCallResult<SharedPtr<Object>>::success(wrapAndRegisterQObject(window));
}

FunctionCallResult<ScreenRectangle> QWindowWindowInteractionDelegate::windowGeometry(SharedPtr<Object> object)
{
    QWindow *window = nullptr;
    const FunctionCallResult<void> unwrapped = unwrapToplevelQWindow(object, &window);
    if (unwrapped.isError())
        return FunctionCallResult<ScreenRectangle>::error(unwrapped.errorMessage());
    const QRect geometry = window->geometry();
    return FunctionCallResult<ScreenRectangle>::success(
        ScreenRectangle(geometry.x(), geometry.y(), geometry.width(), geometry.height()));
}

} // namespace QtWrapper
} // namespace Wexel
