#ifndef WEXEL_QTWRAPPER_MOUSECLICK_H
#define WEXEL_QTWRAPPER_MOUSECLICK_H

// mouseClick and doubleClick: at the object's centre with the left button
// (O), or at (x, y) with a modifier and a button (OCMB). The object forms'
// list callbacks of OCMB stay inside the file: the window functions own
// those names.

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

SharedPtr<Object> mouseClickSimpleImpl(SharedPtr<Object> object);
SharedPtr<Object> mouseClickImpl(SharedPtr<Object> object, int x, int y, int modifier, int button);
SharedPtr<Object> doubleClickSimpleImpl(SharedPtr<Object> object);
SharedPtr<Object> doubleClickImpl(SharedPtr<Object> object, int x, int y, int modifier, int button);

SharedPtr<Object> mouseClickSimpleByObject(const ObjectList &args, const Class *);
SharedPtr<Object> doubleClickSimpleByObject(const ObjectList &args, const Class *);
SharedPtr<Object> mouseClickSimpleByName(void **args, const Class *);
SharedPtr<Object> mouseClickByName(void **args, const Class *);
SharedPtr<Object> doubleClickSimpleByName(void **args, const Class *);
SharedPtr<Object> doubleClickByName(void **args, const Class *);

GlobalMethod *mouseClickOByNameMethod();
GlobalMethod *mouseClickOCMBByNameMethod();
GlobalMethod *doubleClickOByNameMethod();
GlobalMethod *doubleClickOCMBByNameMethod();

GlobalMethod *createMouseClickOMethod(const QString &className);
GlobalMethod *createMouseClickOCMBMethod(const QString &className);
GlobalMethod *createDoubleClickOMethod(const QString &className);
GlobalMethod *createDoubleClickOCMBMethod(const QString &className);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MOUSECLICK_H
