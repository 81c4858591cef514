/*
 * Chooses the platform plug-in by a chain of tests on the running application and its Qt platform
 * name, where the first match wins. Without a QGuiApplication there is no platform to ask, so that
 * test comes first. Each path returns a newly created plug-in or the one the Wayland factory made,
 * never null.
 */
#include "createplatformplugin.h"

#include "nullplatformplugin.h"
#include "qpaplatformplugin.h"
#include "qtplatformplugin.h"
#include "windowgeometrydelegate.h"

#include <QtGui/QGuiApplication>
#include <QtGui/qpa/qplatformnativeinterface.h>

namespace Wexel {
namespace QtWrapper {

bool isQPAPlatform(const QString &name)
{
    // Prefixes rather than whole names, so "eglfs_kms" would match "eglfs"; the comparison is
    // case-sensitive and needs the lower-cased name.
    static const char *const prefixes[] = {"eglfs",     "linuxfb", "bsdfb",   "directfb", "offscreen",
                                           "vnc",       "openwfd", "android", "kosfb"};
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

PlatformPlugin *createPlatformPlugin()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return new NullPlatformPlugin(QStringLiteral("Not supported in terminal applications"));
    const QString platformName = WindowSystemSeam::platformName();
    const QString name = platformName.toLower();
    if (name == QLatin1String("xcb"))
        return new QtPlatformPlugin(QStringLiteral("Native functions not supported: Wexel compiled without Xlib support"));
    if (name.startsWith(QLatin1String("wayland"))) {
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        // The display stays null without a native interface, and the Wayland factory is still
        // asked.
        void *display = native ? native->nativeResourceForWindow("display", nullptr) : nullptr;
        const FunctionCallResult<PlatformPlugin *> wayland = tryCreateWaylandPlatformPlugin(display);
        if (!wayland.isError() && wayland.value())
            return wayland.value();
        // Reached on an error and also on a success that carries no plug-in.
        return new QtPlatformPlugin(wayland.errorMessage());
    }
    if (isQPAPlatform(name))
        return new QPAPlatformPlugin;
    return new QtPlatformPlugin(
        QStringLiteral("Native functions are not supported on QPA platform '%1'").arg(platformName));
}

} // namespace QtWrapper
} // namespace Wexel
