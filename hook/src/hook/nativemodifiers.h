#ifndef WEXEL_NATIVEMODIFIERS_H
#define WEXEL_NATIVEMODIFIERS_H

#include "functioncallresult.h"

namespace Wexel {

// The hook's modifier bits (Control, Shift, Alt, Win, Command) as the
// native interface takes them; an error for bits that name no modifier.
FunctionCallResult<int> wexelModifiersToNative(int modifiers);
// The way back; bits without a hook modifier are dropped.
int nativeModifiersToWexel(int nativeModifiers);

} // namespace Wexel

#endif // WEXEL_NATIVEMODIFIERS_H
