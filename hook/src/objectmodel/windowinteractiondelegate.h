#pragma once

#include "delegate.h"
#include "functioncallresult.h"
#include "object.h"
#include "rect.h"

namespace Wexel {

// How the window functions handle windows of a class.
class WindowInteractionDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = WindowInteraction;
    explicit WindowInteractionDelegate(const QString &className) : Delegate(className, WindowInteraction) {}

    virtual FunctionCallResult<void> closeWindow(SharedPtr<Object> object) = 0;
    virtual FunctionCallResult<void> maximizeWindow(SharedPtr<Object> object) = 0;
    virtual FunctionCallResult<void> minimizeWindow(SharedPtr<Object> object) = 0;
    virtual FunctionCallResult<void> moveWindowTo(SharedPtr<Object> object, int x, int y) = 0;
    virtual FunctionCallResult<void> resizeWindowTo(SharedPtr<Object> object, int width, int height) = 0;
    virtual FunctionCallResult<void> restoreWindow(SharedPtr<Object> object) = 0;
    virtual FunctionCallResult<void> setFullscreenWindow(SharedPtr<Object> object);
    virtual FunctionCallResult<void> setForegroundWindow(SharedPtr<Object> object);
    virtual FunctionCallResult<void> setFocusedWindow(SharedPtr<Object> object);
    virtual FunctionCallResult<SharedPtr<Object>> focusedWindow();
    virtual FunctionCallResult<Rect<>> windowGeometry(SharedPtr<Object> object);
};

} // namespace Wexel
