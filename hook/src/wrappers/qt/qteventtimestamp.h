#ifndef WEXEL_QTEVENTTIMESTAMP_H
#define WEXEL_QTEVENTTIMESTAMP_H

#include <QtCore/QtGlobal>

class QWindow;

namespace Wexel {
namespace QtWrapper {

// The time stamp of an injected input event: the X server's time on xcb,
// else Qt's GUI event clock.
quint64 qtEventTimestamp(QWindow *window);
// The X server's current time for the window's screen; 0 when not to be had.
quint64 qtXcbTimestamp(QWindow *window);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTEVENTTIMESTAMP_H
