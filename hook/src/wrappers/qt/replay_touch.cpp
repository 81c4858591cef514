#include "replay_touch.h"

#include "replay_mouse.h"
#include "touchcommand.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>

namespace Wexel {
namespace QtWrapper {

namespace {

struct LastTap
{
    QWindow *window = nullptr;
    QPoint pos;
    Qt::KeyboardModifiers modifiers;
};

LastTap sLastTap;

SharedPtr<ReplayCommand> touchStep(const QPoint &global, TouchBuilder::PointerState state, unsigned delay)
{
    return SharedPtr<ReplayCommand>(new TouchCommand(global, state, delay));
}

SharedPtr<ReplayCommand> cursorAt(const QPoint &global)
{
    return SharedPtr<ReplayCommand>(new MouseCursorCommand(global));
}

} // namespace

int doubleTapPreventionDelay()
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (interval < TouchCommand::lastPressTime())
        return int(ReplayCommand::defaultDelay());
    return interval + 20;
}

std::vector<TouchBuilder::Point> mapPointsToGlobal(const std::vector<TouchBuilder::Point> &points,
                                                   const QWindow *window)
{
    std::vector<TouchBuilder::Point> result = points;
    for (TouchBuilder::Point &point : result) {
        const QPoint global = window->mapToGlobal(QPoint(int(point.x), int(point.y)));
        point.x = float(global.x());
        point.y = float(global.y());
    }
    return result;
}

ReplayCommandQueue touchSingleTapCommands(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers,
                                          int delayAfterPress)
{
    const bool repeat = sLastTap.window == window && sLastTap.pos == pos && sLastTap.modifiers == modifiers;
    sLastTap = {window, pos, modifiers};
    const QPoint global = window->mapToGlobal(pos);
    ReplayCommandQueue queue = mouseCursorMoveTo(global);
    queue << touchStep(global, TouchBuilder::Down,
                       repeat ? unsigned(doubleTapPreventionDelay()) : ReplayCommand::defaultDelay());
    queue << touchStep(global, TouchBuilder::Up,
                       delayAfterPress > 0 ? unsigned(delayAfterPress) : ReplayCommand::defaultDelay());
    return queue;
}

ReplayCommandQueue touchDoubleTapCommands(QWindow *window, const QPoint &pos)
{
    const QPoint global = window->mapToGlobal(pos);
    const unsigned delay = ReplayCommand::defaultDelay();
    ReplayCommandQueue queue = mouseCursorMoveTo(global);
    for (int i = 0; i < 2; ++i) {
        queue << touchStep(global, TouchBuilder::Down, delay);
        queue << touchStep(global, TouchBuilder::Up, delay);
    }
    return queue;
}

ReplayCommandQueue touchPressCommands(QWindow *window, const QPoint &pos)
{
    const QPoint global = window->mapToGlobal(pos);
    ReplayCommandQueue queue = mouseCursorMoveTo(global);
    queue << touchStep(global, TouchBuilder::Down, ReplayCommand::defaultDelay());
    return queue;
}

ReplayCommandQueue touchReleaseCommands(QWindow *window, const QPoint &pos)
{
    const QPoint global = window->mapToGlobal(pos);
    ReplayCommandQueue queue;
    queue << touchStep(global, TouchBuilder::Up, ReplayCommand::defaultDelay());
    queue << cursorAt(global);
    return queue;
}

ReplayCommandQueue touchDragCommands(QWindow *window, const QPoint &start, const QPoint &delta, int delayAfterPress,
                                     int offset)
{
    const QPoint startGlobal = window->mapToGlobal(start);
    const QPoint first = startGlobal + QPoint(offset, 0);
    const QPoint end = window->mapToGlobal(start + delta) + QPoint(offset, 0);
    const unsigned delay = ReplayCommand::defaultDelay();
    ReplayCommandQueue queue = mouseCursorMoveTo(startGlobal);
    queue << touchStep(startGlobal, TouchBuilder::Down, delay);
    if (delayAfterPress > 0)
        queue << SharedPtr<ReplayCommand>(new EmptyCommand(unsigned(delayAfterPress)));
    if (offset > 0)
        queue << touchStep(first, TouchBuilder::Move, delay);
    for (const QPoint &position : calculateDragPositions(first, end))
        queue << touchStep(position, TouchBuilder::Move, delay);
    queue << touchStep(end, TouchBuilder::Up, delay);
    queue << cursorAt(end);
    return queue;
}

ReplayCommandQueue touchGestureCommands(QWindow *window, const TouchBuilder::MultiTouchInfo &info)
{
    ReplayCommandQueue queue;
    quint32 previous = 0;
    for (const TouchBuilder::Sample &sample : info.samples) {
        const unsigned delay = sample.timestamp > previous ? sample.timestamp - previous : 0;
        queue << SharedPtr<ReplayCommand>(new TouchCommand(mapPointsToGlobal(sample.points, window), delay));
        previous = sample.timestamp;
    }
    return queue;
}

void replayTouchSingleTap(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers, int delayAfterPress)
{
    startReplay(window, modifiers, touchSingleTapCommands(window, pos, modifiers, delayAfterPress));
}

void replayTouchDoubleTap(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    startReplay(window, modifiers, touchDoubleTapCommands(window, pos));
}

void replayTouchPress(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    startReplay(window, modifiers, touchPressCommands(window, pos));
}

void replayTouchRelease(QWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers)
{
    startReplay(window, modifiers, touchReleaseCommands(window, pos));
}

void replayTouchDrag(QWindow *window, const QPoint &start, const QPoint &delta, Qt::KeyboardModifiers modifiers,
                     int delayAfterPress, int offset)
{
    startReplay(window, modifiers, touchDragCommands(window, start, delta, delayAfterPress, offset));
}

void replayTouchGesture(QWindow *window, const TouchBuilder::MultiTouchInfo &info, Qt::KeyboardModifiers modifiers)
{
    startReplay(window, modifiers, touchGestureCommands(window, info));
}

} // namespace QtWrapper
} // namespace Wexel
