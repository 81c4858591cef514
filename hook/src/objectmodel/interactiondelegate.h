#pragma once

#include "delegate.h"
#include "functioncallresult.h"
#include "object.h"

namespace Wexel {

// How the replay functions act on objects of a class. The defaults refuse
// with a text that names the action and the object.
class InteractionDelegate : public Delegate
{
public:
    static constexpr Type DelegateKind = Interaction;
    explicit InteractionDelegate(const QString &className) : Delegate(className, Interaction) {}

    virtual bool click(SharedPtr<Object> object) = 0;
    virtual bool click(SharedPtr<Object> object, int x, int y, int button, int modifiers) = 0;
    virtual FunctionCallResult<void> mousePress(SharedPtr<Object> object, int x, int y, int button,
                                                int modifiers, bool press);
    virtual bool doubleClick(SharedPtr<Object> object);
    virtual bool doubleClick(SharedPtr<Object> object, int x, int y, int button, int modifiers);
    virtual bool clickButton(SharedPtr<Object> object);
    virtual FunctionCallResult<void> setFocus(SharedPtr<Object> object);
    virtual FunctionCallResult<void> typeText(SharedPtr<Object> object, const QString &text);
    virtual bool openContextMenu(SharedPtr<Object> object, int x, int y, int modifiers) = 0;
    // An error says why the object cannot take input yet.
    virtual FunctionCallResult<void> ensureReady(SharedPtr<Object> object) = 0;
    virtual bool ensureVisible(SharedPtr<Object> object, int x, int y);
    virtual SharedPtr<Object> dragItemBy(SharedPtr<Object> object, int x, int y, int dx, int dy,
                                         int button, int modifiers);
    virtual FunctionCallResult<void> wheel(SharedPtr<Object> object, int x, int y, int dx, int dy,
                                           int modifiers);
    virtual FunctionCallResult<void> longMouseClick(SharedPtr<Object> object, int x, int y, int button,
                                                    int modifiers);
    virtual FunctionCallResult<void> longMouseDrag(SharedPtr<Object> object, int x, int y, int dx, int dy,
                                                   int button, int modifiers);
    virtual FunctionCallResult<void> tapObject(SharedPtr<Object> object, int x, int y, int modifiers,
                                               int count);
    virtual FunctionCallResult<void> touchAndDrag(SharedPtr<Object> object, int x, int y, int dx, int dy,
                                                  int modifiers, int duration);
    virtual FunctionCallResult<void> doubleTap(SharedPtr<Object> object, int x, int y, int modifiers);
    virtual FunctionCallResult<void> touchPressOrRelease(SharedPtr<Object> object, int x, int y, int id,
                                                         bool press);

    // "Cannot <action> on ..." for an empty handle, a null object or any other.
    static QString unsupportedText(const QString &action, SharedPtr<Object> object);
};

} // namespace Wexel
