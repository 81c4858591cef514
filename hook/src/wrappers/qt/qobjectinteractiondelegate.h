#ifndef WEXEL_QTWRAPPER_QOBJECTINTERACTIONDELEGATE_H
#define WEXEL_QTWRAPPER_QOBJECTINTERACTIONDELEGATE_H

#include "interactiondelegate.h"

namespace Wexel {
namespace QtWrapper {

// The fallback for QObjects without a more specific delegate: every action
// is refused with a text naming it and the class; the object is always
// ready.
class QObjectInteractionDelegate : public InteractionDelegate
{
public:
    explicit QObjectInteractionDelegate(const QString &className = QStringLiteral("QObject"));

    bool click(SharedPtr<Object> object) override;
    bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    bool doubleClick(SharedPtr<Object> object) override;
    bool doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers) override;
    bool clickButton(SharedPtr<Object> object) override;
    FunctionCallResult<void> setFocus(SharedPtr<Object> object) override;
    FunctionCallResult<void> typeText(SharedPtr<Object> object, const QString &text) override;
    bool openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers) override;
    FunctionCallResult<void> ensureReady(SharedPtr<Object> object) override;
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_QOBJECTINTERACTIONDELEGATE_H
