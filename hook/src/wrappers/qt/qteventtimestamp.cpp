#include "qteventtimestamp.h"

#include "qguiprivateheaders.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/qpa/qplatformnativeinterface.h>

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
    static const bool onXcb = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onXcb) {
        if (const quint64 stamp = qtXcbTimestamp(window))
            return stamp;
    }
    return QGuiPrivateHeaders::eventTimeElapsed();
}

} // namespace QtWrapper
} // namespace Wexel
