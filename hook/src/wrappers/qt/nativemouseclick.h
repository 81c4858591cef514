#ifndef WEXEL_QTWRAPPER_NATIVEMOUSECLICK_H
#define WEXEL_QTWRAPPER_NATIVEMOUSECLICK_H

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

// nativeMouseClick(object, x, y, modifier, button): the platform's own
// pointer clicks the widget; no modifier keys are pressed.
SharedPtr<Object> nativeMouseClickImpl(SharedPtr<Object> object, int x, int y, int modifiers, int button);
SharedPtr<Object> nativeMouseClickByObject(const ObjectList &args, const Class *);
SharedPtr<Object> nativeMouseClickByName(const ObjectList &args, const Class *);
GlobalMethod *nativeMouseClickByNameMethod();
GlobalMethod *nativeMouseClickByObjectMethod();
void registerNativeMouseClickFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_NATIVEMOUSECLICK_H
