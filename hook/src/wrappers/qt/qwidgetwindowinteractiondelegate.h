#ifndef WEXEL_QTWRAPPER_QWIDGETWINDOWINTERACTIONDELEGATE_H
#define WEXEL_QTWRAPPER_QWIDGETWINDOWINTERACTIONDELEGATE_H

#include "windowinteractiondelegate.h"

class QWidget;

namespace Wexel {
namespace QtWrapper {

// The window functions on top-level widgets. Move, resize and geometry work
// on the client area (QWidget::geometry); the outcome of Qt's calls is not
// examined, so a close the widget refuses still succeeds.
class QWidgetWindowInteractionDelegate : public WindowInteractionDelegate
{
public:
    QWidgetWindowInteractionDelegate();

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

    bool unwrapToplevelQWidget(SharedPtr<Object> object, QWidget *&widget, QString &error) const;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QWIDGETWINDOWINTERACTIONDELEGATE_H
