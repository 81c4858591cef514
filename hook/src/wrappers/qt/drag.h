#ifndef WEXEL_QTWRAPPER_DRAG_H
#define WEXEL_QTWRAPPER_DRAG_H

// startDrag, dropOn and dragAndDrop. Tags name the argument groups: N an
// object by name, O an object, C its coordinates, A a drop action, B a
// button. Names arrive as string objects; only the by-name dragAndDrop
// looks its target up when the drop is due.

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> startDragNC(const ObjectList &args, const Class *);
SharedPtr<Object> startDragOC(const ObjectList &args, const Class *);
SharedPtr<Object> dropOnNC(const ObjectList &args, const Class *);
SharedPtr<Object> dropOnOCA(const ObjectList &args, const Class *);
SharedPtr<Object> dragAndDropNameToName(const ObjectList &args, const Class *);
SharedPtr<Object> dragAndDropObjectToObject(const ObjectList &args, const Class *);
SharedPtr<Object> dragAndDropObjectToName(const ObjectList &args, const Class *);

GlobalMethod *startDragByNameMethod();
GlobalMethod *dropOnByNameMethod();
GlobalMethod *dragAndDropNCNCAMethod();
GlobalMethod *dragAndDropNCNCABMethod();

GlobalMethod *createStartDragOCMethod(const QString &className);
GlobalMethod *createDropOnOCAMethod(const QString &className);
GlobalMethod *createDragAndDropOCOCAMethod(const Class *sourceClass, const Class *targetClass);
GlobalMethod *createDragAndDropOCOCAMethod(const QString &className);
GlobalMethod *createDragAndDropOCNCAMethod(const QString &className);
GlobalMethod *createDragAndDropOCNCABMethod(const QString &className);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_DRAG_H
