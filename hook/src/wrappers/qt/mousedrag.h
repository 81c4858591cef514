#ifndef WEXEL_QTWRAPPER_MOUSEDRAG_H
#define WEXEL_QTWRAPPER_MOUSEDRAG_H

// mouseDrag and dragItemBy, one function under two names: press at (x, y)
// of the object, move by (dx, dy), release, through the class's
// interaction delegate.

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

// The first argument, then x, y, dx, dy, modifier and button.
Signature mouseDragSignature(const Argument &first);

SharedPtr<Object> dragItemByByName(void **args, const Class *);
SharedPtr<Object> dragItemByByObject(const ObjectList &args, const Class *);

GlobalMethod *mouseDragByNameMethod();
GlobalMethod *dragItemByByNameMethod();
GlobalMethod *createMouseDragByObjectMethod(const QString &className);
GlobalMethod *createDragItemByByObjectMethod(const QString &className);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MOUSEDRAG_H
