#include "windowgeometrydelegate.h"

#include "hook.h"
#include "log.h"
#include "platformplugin.h"
#include "qobjectwrapper.h"
#include "windowmanager.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <QtGui/qpa/qplatformnativeinterface.h>

#include <optional>

namespace Wexel {
namespace QtWrapper {

namespace {
struct WindowSystem
{
    std::optional<QString> platformName;
    WindowSystemSeam::SurfaceLookup surfaceLookup;
    bool managerLooked = false;
    WindowManager *manager = nullptr;
    bool interfaceLooked = false;
    QPlatformNativeInterface *nativeInterface = nullptr;
};

WindowSystem &windowSystem()
{
    static WindowSystem system;
    return system;
}

// Shown windows only: a hidden one has no place on screen.
QWindow *visibleWindow(const SharedPtr<Object> &object)
{
    QWindow *window = unwrapQObject<QWindow>(object);
    return window && window->isVisible() ? window : nullptr;
}

QRect clientRect(QWindow *window)
{
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}
}

QString WindowSystemSeam::platformName()
{
    WindowSystem &system = windowSystem();
    if (!system.platformName)
        system.platformName = QGuiApplication::platformName();
    return *system.platformName;
}

void WindowSystemSeam::setPlatformName(const QString &name)
{
    windowSystem().platformName = name;
}

void WindowSystemSeam::setSurfaceLookup(SurfaceLookup lookup)
{
    windowSystem().surfaceLookup = std::move(lookup);
}

void WindowSystemSeam::reset()
{
    WindowSystem &system = windowSystem();
    system.managerLooked = false;
    system.manager = nullptr;
    system.interfaceLooked = false;
    system.nativeInterface = nullptr;
}

WindowManager *getWindowManager()
{
    Hook *hook = Hook::instance();
    PlatformPlugin *plugin = hook ? hook->platformPlugin() : nullptr;
    if (!plugin)
        return nullptr;
    const FunctionCallResult<WindowManager *> manager = plugin->windowManager();
    if (manager.isError()) {
        Log::warning("The wayland compositor is missing its plugin; object global bounds may be off");
        return nullptr;
    }
    return manager.value();
}

QPoint globalPositionFixup(QWindow *window)
{
    if (!window || !WindowSystemSeam::platformName().startsWith(QLatin1String("wayland")))
        return QPoint(0, 0);
    WindowSystem &system = windowSystem();
    if (!system.managerLooked) {
        system.managerLooked = true;
        system.manager = getWindowManager();
    }
    if (!system.manager)
        return QPoint(0, 0);
    void *surface = nullptr;
    if (system.surfaceLookup) {
        surface = system.surfaceLookup(window);
    } else {
        if (!system.interfaceLooked) {
            system.interfaceLooked = true;
            system.nativeInterface = QGuiApplication::platformNativeInterface();
        }
        if (!system.nativeInterface)
            return QPoint(0, 0);
        surface = system.nativeInterface->nativeResourceForWindow(QByteArrayLiteral("surface"), window);
    }
    if (!surface)
        return QPoint(0, 0);
    const FunctionCallResult<QRect> geometry = system.manager->surfaceGeometry(surface);
    if (geometry.isError())
        return QPoint(0, 0);
    return geometry.value().topLeft() - window->framePosition();
}

QPoint toNativePixels(const QPoint &point, QWindow *window)
{
    return QHighDpi::toNativePixels(point, window);
}

QRect toNativePixels(const QRect &rect, QWindow *window)
{
    return QHighDpi::toNativePixels(rect, window);
}

WindowGeometryDelegate::WindowGeometryDelegate() : GeometryDelegate(QStringLiteral("QWindow")) {}

Rect<> WindowGeometryDelegate::globalBounds(SharedPtr<Object> object)
{
    QWindow *window = visibleWindow(object);
    if (!window)
        return Rect<>(0, 0, -1, -1, -1);
    const QRect client = clientRect(window);
    return Rect<>(client.x(), client.y(), client.width(), client.height(), -1);
}

Rect<> WindowGeometryDelegate::nativeGlobalBounds(SharedPtr<Object> object)
{
    QWindow *window = visibleWindow(object);
    if (!window)
        return Rect<>(0, 0, -1, -1, -1);
    const QRect native = toNativePixels(clientRect(window), window).translated(globalPositionFixup(window));
    return Rect<>(native.x(), native.y(), native.width(), native.height(), -1);
}

Point<> WindowGeometryDelegate::relativeToNative(SharedPtr<Object> object, int x, int y)
{
    QWindow *window = visibleWindow(object);
    if (!window)
        return Point<>();
    const Point<> global = relativeToGlobal(object, x, y);
    const QPoint native = toNativePixels(QPoint(global.x, global.y), window) + globalPositionFixup(window);
    return Point<>(native.x(), native.y(), -1);
}

SharedPtr<Object> WindowGeometryDelegate::childAt(SharedPtr<Object>, int, int)
{
    return SharedPtr<Object>();
}

SharedPtr<Object> WindowGeometryDelegate::focusProxy(SharedPtr<Object>)
{
    return SharedPtr<Object>();
}

} // namespace QtWrapper
} // namespace Wexel
