#pragma once

#include "delegate.h"
#include "functioncallresult.h"
#include "object.h"
#include "screenrectangleclass.h"

namespace Wexel {

// How the window functions handle windows of a class. Each delegate made adds
// the "_wexel_window_" functions for its class to the global class; the first
// one also adds "_wexel_window_focused".
class WindowInteractionDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = WindowInteraction;
    explicit WindowInteractionDelegate(const QString &className);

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
    virtual FunctionCallResult<ScreenRectangle> windowGeometry(SharedPtr<Object> object);

    // Adds the ten functions that take a window of the class.
    static void registerWindowInteractionMethods(const Class *cls);
};

} // namespace Wexel
