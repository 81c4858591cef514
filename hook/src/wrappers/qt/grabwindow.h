#ifndef WEXEL_QTWRAPPER_GRABWINDOW_H
#define WEXEL_QTWRAPPER_GRABWINDOW_H

#include "functioncallresult.h"

#include <QtCore/QRect>
#include <QtGui/QPixmap>

class QWindow;

namespace Wexel {
namespace QtWrapper {

// False, with the inspector's error, for a hidden, unexposed or minimized
// window, tested in that order.
bool isWindowGrabbable(QWindow *window, const QRect &rect);
// The rectangle of the window (its logical coordinates) as its screen has it.
QPixmap nativeGrabWindow(QWindow *window, const QRect &rect);
// The checked grab with the pointer hidden, turned by the display
// rotation; the error is also the inspector's.
FunctionCallResult<QPixmap> grabWindowPixmap(QWindow *window, const QRect &rect);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_GRABWINDOW_H
