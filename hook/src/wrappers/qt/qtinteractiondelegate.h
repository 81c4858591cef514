#ifndef WEXEL_QTWRAPPER_QTINTERACTIONDELEGATE_H
#define WEXEL_QTWRAPPER_QTINTERACTIONDELEGATE_H

#include "interactiondelegate.h"

namespace Wexel {

// Widgets: makes them visible (a tool bar's overflow), checks that they
// can take input and hands the action to the widget replay.
class QWidgetInteractionDelegate : public InteractionDelegate
{
public:
    explicit QWidgetInteractionDelegate(const QString &className = QStringLiteral("QWidget"));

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
    FunctionCallResult<void> tapObject(SharedPtr<Object> object, int x, int y, int modifiers,
                                       int delayAfterPress) override;
};

namespace QtWrapper {

// A click at the widget's centre with the left button, or at (x, y).
bool replayClickOnWidgetObject(SharedPtr<Object> object, int clickCount);
bool replayClickOnWidgetObject(SharedPtr<Object> object, int x, int y, int modifiers, int button, int clickCount);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QTINTERACTIONDELEGATE_H
