#ifndef WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H
#define WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H

// Stand-ins for services that other parts of the Qt adapter provide: the
// cursor-animation switch and the adapter's native interface. Each is the smallest form the native input
// code needs and goes once the real one is in.

#include <QtCore/QtGlobal>

namespace Wexel {
class NativeInterface;
}

namespace Wexel {
namespace QtWrapper {

// True unless WEXEL_CURSOR_ANIMATION is "0"; read once.
bool useCursorAnimation();
// The native interface of the hook's platform plug-in; null without a hook.
NativeInterface *applicationNativeInterface();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H
