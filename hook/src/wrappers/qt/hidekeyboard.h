#ifndef WEXEL_QTWRAPPER_HIDEKEYBOARD_H
#define WEXEL_QTWRAPPER_HIDEKEYBOARD_H

#include "globalclass.h"

namespace Wexel {
namespace QtWrapper {

// hideKeyboard(): hides the input method's panel, shown or not.
SharedPtr<Object> hideKeyboard(void **args, const Class *);
void registerHideKeyboardFunctions();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_HIDEKEYBOARD_H
