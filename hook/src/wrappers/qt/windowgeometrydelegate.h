#ifndef WEXEL_QTWRAPPER_WINDOWGEOMETRYDELEGATE_H
#define WEXEL_QTWRAPPER_WINDOWGEOMETRYDELEGATE_H

#include "geometrydelegate.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <functional>

class QWindow;

namespace Wexel {

class WindowManager;

namespace QtWrapper {

// Where a QWindow is: its client area, in global logical coordinates and in
// native pixels. A window reports no children and no focus proxy.
class WindowGeometryDelegate : public GeometryDelegate
{
public:
    WindowGeometryDelegate();

    Rect<> globalBounds(SharedPtr<Object> object) override;
    Rect<> nativeGlobalBounds(SharedPtr<Object> object) override;
    Point<> relativeToNative(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> childAt(SharedPtr<Object> object, int x, int y) override;
    SharedPtr<Object> focusProxy(SharedPtr<Object> object) override;
};

// The offset to add to the native positions of a window: (0, 0) except on
// Wayland with a window manager, which knows where the surface really is.
QPoint globalPositionFixup(QWindow *window);
// The platform plug-in's window manager; null without a hook or a manager.
// An error from the plug-in is logged as a warning.
WindowManager *getWindowManager();
QPoint toNativePixels(const QPoint &point, QWindow *window);
QRect toNativePixels(const QRect &rect, QWindow *window);

// What the fix-up reads of the window system, read once; tests stand in for
// it, since no compositor runs where they do.
class WindowSystemSeam
{
public:
    using SurfaceLookup = std::function<void *(QWindow *)>;
    // The platform's name; Qt's until set.
    static QString platformName();
    static void setPlatformName(const QString &name);
    // The native surface of a window; the platform's "surface" resource
    // until set.
    static void setSurfaceLookup(SurfaceLookup lookup);
    // Forgets the window manager and native interface found so far.
    static void reset();
};

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WINDOWGEOMETRYDELEGATE_H
