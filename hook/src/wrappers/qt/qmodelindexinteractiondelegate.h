#ifndef WEXEL_QTWRAPPER_QMODELINDEXINTERACTIONDELEGATE_H
#define WEXEL_QTWRAPPER_QMODELINDEXINTERACTIONDELEGATE_H

#include "interactiondelegate.h"

namespace Wexel {
namespace QtWrapper {

// Clicks, context menus and taps on items: the item is made reachable (a
// combo box's popup opened), scrolled into view and hit in the viewport of
// the view that shows it. Points are offsets from the item's top-left
// corner; only (-1, -1) means its centre.
class QModelIndexInteractionDelegate : public InteractionDelegate
{
public:
    QModelIndexInteractionDelegate();
    bool click(SharedPtr<Object> object) override;
    bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    bool doubleClick(SharedPtr<Object> object) override;
    bool doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    FunctionCallResult<void> setFocus(SharedPtr<Object> object) override;
    FunctionCallResult<void> typeText(SharedPtr<Object> object, const QString &text) override;
    // Never scrolls; combo-box entries get none.
    bool openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers) override;
    FunctionCallResult<void> ensureReady(SharedPtr<Object> object) override;
    bool ensureVisible(SharedPtr<Object> object, int x, int y) override;
    FunctionCallResult<void> tapObject(SharedPtr<Object> object, int x, int y, int modifiers,
                                       int delayAfterPress) override;

private:
    bool doClicks(SharedPtr<Object> object, int x, int y, int modifiers, int button, int count);
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QMODELINDEXINTERACTIONDELEGATE_H
