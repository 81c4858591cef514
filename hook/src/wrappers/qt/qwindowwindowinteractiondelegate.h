#ifndef WEXEL_QTWRAPPER_QWINDOWWINDOWINTERACTIONDELEGATE_H
#define WEXEL_QTWRAPPER_QWINDOWWINDOWINTERACTIONDELEGATE_H

#include "windowinteractiondelegate.h"

class QWindow;

namespace Wexel {
namespace QtWrapper {

// The window functions on top-level QWindows. Positions and sizes are the
// client area's, in global logical coordinates; nothing waits for the
// window system except the focus request.
class QWindowWindowInteractionDelegate : public WindowInteractionDelegate
{
public:
    QWindowWindowInteractionDelegate();

    FunctionCallResult<void> closeWindow(SharedPtr<Object> object) override;
    FunctionCallResult<void> maximizeWindow(SharedPtr<Object> object) override;
    FunctionCallResult<void> minimizeWindow(SharedPtr<Object> object) override;
    FunctionCallResult<void> moveWindowTo(SharedPtr<Object> object, int x, int y) override;
    FunctionCallResult<void> resizeWindowTo(SharedPtr<Object> object, int width, int height) override;
    FunctionCallResult<void> restoreWindow(SharedPtr<Object> object) override;
    FunctionCallResult<void> setFullscreenWindow(SharedPtr<Object> object) override;
    FunctionCallResult<void> setForegroundWindow(SharedPtr<Object> object) override;
    FunctionCallResult<void> setFocusedWindow(SharedPtr<Object> object) override;
    FunctionCallResult<SharedPtr<Object>> focusedWindow() override;
    FunctionCallResult<ScreenRectangle> windowGeometry(SharedPtr<Object> object) override;

    static FunctionCallResult<void> unwrapToplevelQWindow(SharedPtr<Object> object, QWindow **window);
    static FunctionCallResult<void> callWindowFunc(SharedPtr<Object> object, void (QWindow::*function)());

    // How long the focus request waits for the window system, 5000 ms
    // unless a test shortens it.
    static int focusWaitMs();
    static void setFocusWaitMs(int msecs);
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QWINDOWWINDOWINTERACTIONDELEGATE_H
