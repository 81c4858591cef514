#ifndef WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H
#define WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H

// Stand-ins for services that other parts of the Qt adapter provide: the
// GUI event clock, event time stamps, the cursor-animation switch and the
// adapter's native interface. Each is the smallest form the native input
// code needs and goes once the real one is in.

#include <QtCore/QtGlobal>

class QWindow;

namespace Wexel {
class NativeInterface;
}

namespace QGuiPrivateHeaders {
// Milliseconds on Qt GUI's event clock.
qint64 eventTimeElapsed();
} // namespace QGuiPrivateHeaders

namespace Wexel {
namespace QtWrapper {

// The X server's time on xcb, else the GUI event clock.
quint64 qtEventTimestamp(QWindow *window);
// The X server's current time for the window's screen; 0 when not to be had.
quint64 qtXcbTimestamp(QWindow *window);
// True unless WEXEL_CURSOR_ANIMATION is "0"; read once.
bool useCursorAnimation();
// The native interface of the hook's platform plug-in; null without a hook.
NativeInterface *applicationNativeInterface();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H
