#ifndef WEXEL_ACTIVATEAPPLICATION_H
#define WEXEL_ACTIVATEAPPLICATION_H

namespace Wexel {

// Raises and activates every visible top-level widget that is not embedded in
// a graphics scene, then the window that was active, so that it ends up in
// front, then processes pending events once. The argument is not used.
void activateApplication(int processId);

} // namespace Wexel

#endif // WEXEL_ACTIVATEAPPLICATION_H
