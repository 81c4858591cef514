#ifndef WEXEL_SETCURSOR_H
#define WEXEL_SETCURSOR_H

#include "functioncallresult.h"
#include "nativeinterface.h"

namespace Wexel {

// Brings the pointer from where it is to the target; see move_cursor. A
// failed position query moves nothing.
FunctionCallResult<void> set_cursor(NativeInterface *native, const NativePoint &target, bool animate,
                                    void *context, bool warp);
// Without animation one jump to the target. With it, the pointer travels the
// straight line at one pixel of the longer axis per millisecond of wall
// time, then lands on the target itself. Warp places the pointer instead of
// moving it. The first failing call ends the travel with its result.
FunctionCallResult<void> move_cursor(NativeInterface *native, const NativePoint &start, const NativePoint &target,
                                     bool animate, bool warp);

} // namespace Wexel

#endif // WEXEL_SETCURSOR_H
