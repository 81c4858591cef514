#ifndef WEXEL_QTWRAPPER_CLICKBUTTON_H
#define WEXEL_QTWRAPPER_CLICKBUTTON_H

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

// clickButton(object): the button's click through its interaction delegate.
SharedPtr<Object> clickButtonImpl(SharedPtr<Object> object);
SharedPtr<Object> clickButtonByObject(const ObjectList &args, const Class *);
SharedPtr<Object> clickButtonByName(void **args, const Class *);
GlobalMethod *clickButtonByNameMethod();
GlobalMethod *createClickButtonByObjectMethod(const Class *cls);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_CLICKBUTTON_H
