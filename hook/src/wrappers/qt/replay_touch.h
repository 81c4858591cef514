#ifndef WEXEL_QTWRAPPER_REPLAY_TOUCH_H
#define WEXEL_QTWRAPPER_REPLAY_TOUCH_H

#include "mousecommand.h"
#include "touchbuilder.h"

#include <QtCore/QPoint>

#include <vector>

class QWindow;

namespace Wexel {
namespace QtWrapper {

// Touch actions on a window at window-local positions, replayed by a
// self-deleting sequence.
void replayTouchSingleTap(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers, int delayAfterPress);
void replayTouchDoubleTap(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers);
void replayTouchPress(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers);
void replayTouchRelease(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers);
void replayTouchDrag(QWindow *window, const QPoint &start, const QPoint &delta, Qt::KeyboardModifiers modifiers,
                     int delayAfterPress, int offset);
void replayTouchGesture(QWindow *window, const TouchBuilder::MultiTouchInfo &info, Qt::KeyboardModifiers modifiers);

// The steps each of the above queues.
ReplayCommandQueue touchSingleTapCommands(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers,
                                          int delayAfterPress);
ReplayCommandQueue touchDoubleTapCommands(QWindow *window, const QPoint &pos);
ReplayCommandQueue touchPressCommands(QWindow *window, const QPoint &pos);
ReplayCommandQueue touchReleaseCommands(QWindow *window, const QPoint &pos);
ReplayCommandQueue touchDragCommands(QWindow *window, const QPoint &start, const QPoint &delta, int delayAfterPress,
                                     int offset);
// Samples out of order wait 0 ms rather than a wrapped delay.
ReplayCommandQueue touchGestureCommands(QWindow *window, const TouchBuilder::MultiTouchInfo &info);

int doubleTapPreventionDelay();
std::vector<TouchBuilder::Point> mapPointsToGlobal(const std::vector<TouchBuilder::Point> &points,
                                                   const QWindow *window);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAY_TOUCH_H
