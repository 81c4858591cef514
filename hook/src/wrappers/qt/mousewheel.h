#ifndef WEXEL_QTWRAPPER_MOUSEWHEEL_H
#define WEXEL_QTWRAPPER_MOUSEWHEEL_H

#include "object.h"

namespace Wexel {
namespace QtWrapper {

// Moves the pointer to (x, y) of the object and posts it a wheel event of
// dx, dy degrees; false, with the inspector's error, without a geometry.
bool objectMouseWheel(SharedPtr<Object> object, int x, int y, int dx, int dy, int modifiers);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MOUSEWHEEL_H
