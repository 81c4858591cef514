#ifndef WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H
#define WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H

// Stand-in for a service that another part of the Qt adapter provides: the
// adapter's native interface. It is the smallest form the native input
// code needs and goes once the real one is in.

#include <QtCore/QtGlobal>

namespace Wexel {
class NativeInterface;
}

namespace Wexel {
namespace QtWrapper {

// The native interface of the hook's platform plug-in; null without a hook.
NativeInterface *applicationNativeInterface();

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_NATIVEINPUTSTANDINS_H
