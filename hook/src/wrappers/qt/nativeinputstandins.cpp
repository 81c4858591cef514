#include "nativeinputstandins.h"

#include "environment.h"
#include "hook.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/qpa/qplatformnativeinterface.h>
#include <QtGui/qpa/qwindowsysteminterface_p.h>

namespace QGuiPrivateHeaders {

qint64 eventTimeElapsed()
{
    return QWindowSystemInterfacePrivate::eventTime.elapsed();
}

} // namespace QGuiPrivateHeaders

namespace Wexel {
namespace QtWrapper {

quint64 qtXcbTimestamp(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !window)
        return 0;
    return quint64(quintptr(native->nativeResourceForScreen(QByteArrayLiteral("gettimestamp"), window->screen())));
}

quint64 qtEventTimestamp(QWindow *window)
{
    static const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    if (xcb) {
        if (const quint64 stamp = qtXcbTimestamp(window))
            return stamp;
    }
    return quint64(QGuiPrivateHeaders::eventTimeElapsed());
}

bool useCursorAnimation()
{
    static const bool animate = Environment::getVariable("WEXEL_CURSOR_ANIMATION") != "0";
    return animate;
}

NativeInterface *applicationNativeInterface()
{
    Hook *hook = Hook::instance();
    return hook ? hook->nativeInterface() : nullptr;
}

} // namespace QtWrapper
} // namespace Wexel
