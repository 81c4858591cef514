#ifndef WEXEL_QTWRAPPER_GRABWINDOW_H
#define WEXEL_QTWRAPPER_GRABWINDOW_H

#include "functioncallresult.h"
#include "object.h"
#include "objectlist.h"

#include <QtCore/QRect>
#include <QtGui/QPixmap>

class QWindow;

namespace Wexel {

class Class;

namespace QtWrapper {

// False, with the inspector's error, for a hidden, unexposed or minimized
// window, tested in that order.
bool isWindowGrabbable(QWindow *window, const QRect &rect);
// The rectangle of the window (its logical coordinates) as its screen has it.
QPixmap nativeGrabWindow(QWindow *window, const QRect &rect);
// The checked grab with the pointer hidden, turned by the display
// rotation; the error is also the inspector's.
FunctionCallResult<QPixmap> grabWindowPixmap(QWindow *window, const QRect &rect);
// The same grab as a script "QPixmap"; the null handle with the
// inspector's error on failure.
SharedPtr<Object> grabWindow(QWindow *window, const QRect &rect);
// The picture turned by the display rotation as a script "QPixmap".
SharedPtr<Object> createResultObject(const QPixmap &pixmap);
// The configured display rotation, 0 without an adapter.
int configuredDisplayRotation();

// grabWidget of a window object: the whole window.
SharedPtr<Object> grabQWindow(const ObjectList &args, const Class *);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_GRABWINDOW_H
