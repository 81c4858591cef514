#ifndef WEXEL_QTWRAPPER_QWINDOWINTERACTIONDELEGATE_H
#define WEXEL_QTWRAPPER_QWINDOWINTERACTIONDELEGATE_H

#include "interactiondelegate.h"

class QWindow;

namespace Wexel {
namespace QtWrapper {

// Input on windows without widgets: unwraps the window, checks it and
// replays through timed sequences or platform key input.
class QWindowInteractionDelegate : public InteractionDelegate
{
public:
    QWindowInteractionDelegate();
    ~QWindowInteractionDelegate() override;

    bool click(SharedPtr<Object> object) override;
    bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    FunctionCallResult<void> mousePress(SharedPtr<Object> object, int x, int y, int button, int modifiers,
                                        bool press) override;
    bool doubleClick(SharedPtr<Object> object) override;
    bool doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    bool clickButton(SharedPtr<Object> object) override;
    FunctionCallResult<void> setFocus(SharedPtr<Object> object) override;
    FunctionCallResult<void> typeText(SharedPtr<Object> object, const QString &text) override;
    bool openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers) override;
    FunctionCallResult<void> ensureReady(SharedPtr<Object> object) override;
    bool ensureVisible(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> dragItemBy(SharedPtr<Object> object, int x, int y, int dx, int dy, int button,
                                 int modifiers) override;
    FunctionCallResult<void> wheel(SharedPtr<Object> object, int x, int y, int dx, int dy, int modifiers) override;
    FunctionCallResult<void> longMouseClick(SharedPtr<Object> object, int x, int y, int button,
                                            int modifiers) override;
    FunctionCallResult<void> longMouseDrag(SharedPtr<Object> object, int x, int y, int dx, int dy, int button,
                                           int modifiers) override;
    FunctionCallResult<void> tapObject(SharedPtr<Object> object, int x, int y, int modifiers,
                                       int delayAfterPress) override;
    FunctionCallResult<void> touchAndDrag(SharedPtr<Object> object, int x, int y, int dx, int dy, int modifiers,
                                          int delayAfterPress) override;
    FunctionCallResult<void> doubleTap(SharedPtr<Object> object, int x, int y, int modifiers) override;
    FunctionCallResult<void> touchPressOrRelease(SharedPtr<Object> object, int x, int y, int modifiers,
                                                 bool press) override;
};

// Files the window delegate with the delegate registry, once.
void addQWindowInteractionDelegate();

// "<null>", "untitled window of type \"C\"" or "window \"T\" of type \"C\"".
QString formattedWindowName(QWindow *window);
bool ignoreWindowFocusFailure();
void postFakeWindowActivation(QWindow *window);
// Asks for activation until the window has focus or the time is up.
void tryWindowRequestActivate(QWindow *window, int timeoutMs);
FunctionCallResult<void> checkBlockedByModalWindow(QWindow *window);
// Hooks for window systems that disable windows or open sheets; false here.
bool isWindowDisabled(QWindow *window);
bool hasSheetOpen(QWindow *window);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QWINDOWINTERACTIONDELEGATE_H
