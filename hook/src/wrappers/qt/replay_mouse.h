#ifndef WEXEL_QTWRAPPER_REPLAY_MOUSE_H
#define WEXEL_QTWRAPPER_REPLAY_MOUSE_H

#include "mousecommand.h"

#include <QtCore/QPoint>

class QWindow;

namespace Wexel {
namespace QtWrapper {

// Mouse actions on a window at window-local positions, replayed by a
// self-deleting sequence; each returns once the sequence has started.
void replayMouseSingleClick(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers, int delayAfterPress);
void replayMouseDoubleClick(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers);
void replayMousePress(QWindow *window, const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
void replayMouseRelease(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers);
void replayMouseDrag(QWindow *window, const QPoint &start, const QPoint &delta, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers, int delayAfterPress, int offset);

// The steps each of the above queues. A single click also remembers itself
// for the next one's repeat test.
ReplayCommandQueue mouseSingleClickCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers, int delayAfterPress);
ReplayCommandQueue mouseDoubleClickCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button);
ReplayCommandQueue mousePressCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button);
ReplayCommandQueue mouseReleaseCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button);
ReplayCommandQueue mouseDragCommands(QWindow *window, const QPoint &start, const QPoint &delta,
                                     Qt::MouseButton button, int delayAfterPress, int offset);

// The wait before a press that repeats the last click, so that Qt does not
// join the two into a double click.
int doubleClickPreventionDelay();

// Starts a self-deleting sequence for the steps.
void startReplay(QWindow *window, Qt::KeyboardModifiers modifiers, const ReplayCommandQueue &queue);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_REPLAY_MOUSE_H
