#ifndef WEXEL_QTWRAPPER_FUNCTIONS_H
#define WEXEL_QTWRAPPER_FUNCTIONS_H

#include "object.h"

namespace Wexel {

class Class;
class InteractionDelegate;

namespace QtWrapper {

// The bodies of the script functions on QWindow objects: the window comes
// first in the arguments. Success is the void object; failure a null handle
// with the inspector's error.
SharedPtr<Object> mouseClickByObject(const ObjectList &args, const Class *);
SharedPtr<Object> longMouseClickByObject(const ObjectList &args, const Class *);
SharedPtr<Object> doubleClickByObject(const ObjectList &args, const Class *);
SharedPtr<Object> mouseDragByObject(const ObjectList &args, const Class *);
SharedPtr<Object> longMouseDragByObject(const ObjectList &args, const Class *);
SharedPtr<Object> mouseWheelByObject(const ObjectList &args, const Class *);
SharedPtr<Object> typeByObject(const ObjectList &args, const Class *);
SharedPtr<Object> tapObjectByObject(const ObjectList &args, const Class *);
SharedPtr<Object> doubleTapByObject(const ObjectList &args, const Class *);
SharedPtr<Object> touchAndDragByObject(const ObjectList &args, const Class *);
SharedPtr<Object> touchPressByObject(const ObjectList &args, const Class *);
SharedPtr<Object> touchReleaseByObject(const ObjectList &args, const Class *);
SharedPtr<Object> gestureByQWindowObject(const ObjectList &args, const Class *);
SharedPtr<Object> closeWindowByObject(const ObjectList &args, const Class *);
SharedPtr<Object> moveWindowByObject(const ObjectList &args, const Class *);
SharedPtr<Object> setWindowSizeByObject(const ObjectList &args, const Class *);
SharedPtr<Object> setWindowStateByObject(const ObjectList &args, const Class *);
// dragAndDrop with the source first: (source, target), (source, target,
// action), (source, sx, sy, target, tx, ty) and with the action last.
SharedPtr<Object> dragAndDropOO(const ObjectList &args, const Class *);
SharedPtr<Object> dragAndDropOOA(const ObjectList &args, const Class *);
SharedPtr<Object> dragAndDropOCOC(const ObjectList &args, const Class *);
SharedPtr<Object> dragAndDropOCOCA(const ObjectList &args, const Class *);

// Click, long click and double click: by the count of arguments, the
// object included, (button), (modifier, button), (x, y, button) or
// (x, y, modifier, button); -1, -1, 0 and 1 otherwise.
void parseMouseArguments(const ObjectList &args, int *x, int *y, int *modifier, int *button);
// The object's interaction delegate once it is there, visible and ready;
// null after the error has been set.
InteractionDelegate *ensureValidVisibleAndReady(SharedPtr<Object> object, int x, int y, const QString &action);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_FUNCTIONS_H
