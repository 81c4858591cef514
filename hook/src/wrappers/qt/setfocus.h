#ifndef WEXEL_QTWRAPPER_SETFOCUS_H
#define WEXEL_QTWRAPPER_SETFOCUS_H

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

// setFocus(object): keyboard focus through the interaction delegate.
SharedPtr<Object> setFocusImpl(SharedPtr<Object> object);
SharedPtr<Object> setFocusByObject(const ObjectList &args, const Class *);
SharedPtr<Object> setFocusByName(void **args, const Class *);
GlobalMethod *setFocusByNameMethod();
GlobalMethod *createSetFocusByObjectMethod(const Class *cls);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_SETFOCUS_H
