#ifndef WEXEL_QTWRAPPER_WINDOWHELPERS_H
#define WEXEL_QTWRAPPER_WINDOWHELPERS_H

#include "point.h"
#include "rect.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QInputDevice>

class QObject;
class QPointingDevice;
class QWidget;
class QWindow;

namespace Wexel {
namespace QtWrapper {

// A point or rectangle in an object's own coordinates, mapped through the
// geometry delegate of the object's class; the invalid point at (0, 0) when
// the class has none.
Point<> geometryDelegateMapToGlobal(QObject *object, const QPoint &point);
Rect<> geometryDelegateMapToGlobal(QObject *object, const QRect &rect);
Point<> geometryDelegateMapToNative(QObject *object, const QPoint &point);
// Both corners are mapped, so the size follows the native scale.
Rect<> geometryDelegateMapToNative(QObject *object, const QRect &rect);

// Whether the pointer travels animated: unless WEXEL_CURSOR_ANIMATION is
// exactly "0". useCursorAnimation reads it on first use only.
bool getCursorAnimationSetting();
bool useCursorAnimation();

// Hides the pointer over the application's windows while it lives, so that
// grabs do not show it. Guards nest.
class CursorCleaner
{
public:
    CursorCleaner();
    ~CursorCleaner();
    CursorCleaner(const CursorCleaner &) = delete;
    CursorCleaner &operator=(const CursorCleaner &) = delete;
};

// Called just before every scripted action acts on its object; nothing on
// the platforms served here needs preparing.
void prepareDesktopForAction();

// The top-level widget whose native window the window is; null for one
// that belongs to no widget.
QWidget *findToplevelWidgetForWindow(QWindow *window);
// The outermost window above the window, or the window itself.
QWindow *getToplevelWindow(QWindow *window);
// A pointing device of the type that reports positions or areas; the
// synthetic touch screen when there is none. Never null.
const QPointingDevice *suitableTouchDevice(QInputDevice::DeviceType type);

} // namespace QtWrapper

// The first descendant, depth first and each child before its own children,
// that inherits the class; the object itself is not tested.
class FObject
{
public:
    static QObject *findChildByInheritance(const QObject *object, const char *className);
};

} // namespace Wexel

#endif // WEXEL_QTWRAPPER_WINDOWHELPERS_H
