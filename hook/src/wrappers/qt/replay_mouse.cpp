#include "replay_mouse.h"

#include "replaycommandsequence.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>

namespace Wexel {
namespace QtWrapper {

namespace {

struct LastClick
{
    QWindow *window = nullptr;
    QPoint pos;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
};

LastClick sLastClick;

SharedPtr<ReplayCommand> mouseStep(QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                                   unsigned delay)
{
    return SharedPtr<ReplayCommand>(new MouseCommand(type, global, button, delay));
}

SharedPtr<ReplayCommand> cursorAt(const QPoint &global)
{
    return SharedPtr<ReplayCommand>(new MouseCursorCommand(global));
}

} // namespace

void startReplay(QWindow *window, Qt::KeyboardModifiers modifiers, const ReplayCommandQueue &queue)
{
    (new ReplayCommandSequence(window, modifiers))->execute(queue);
}

int doubleClickPreventionDelay()
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (interval < MouseCommand::lastPressTime())
        return int(ReplayCommand::defaultDelay());
    return interval + 20;
}

ReplayCommandQueue mouseSingleClickCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                                            Qt::KeyboardModifiers modifiers, int delayAfterPress)
{
    const bool repeat = sLastClick.window == window && sLastClick.pos == pos && sLastClick.button == button
                        && sLastClick.modifiers == modifiers;
    sLastClick = {window, pos, button, modifiers};
    const QPoint global = window->mapToGlobal(pos);
    ReplayCommandQueue queue = mouseCursorMoveTo(global);
    const unsigned pressDelay = repeat ? unsigned(doubleClickPreventionDelay()) : ReplayCommand::defaultDelay();
    queue << mouseStep(QEvent::MouseButtonPress, global, button, pressDelay);
    queue << mouseStep(QEvent::MouseButtonRelease, global, button,
                       delayAfterPress > 0 ? unsigned(delayAfterPress) : ReplayCommand::defaultDelay());
    return queue;
}

ReplayCommandQueue mouseDoubleClickCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button)
{
    const QPoint global = window->mapToGlobal(pos);
    const unsigned delay = ReplayCommand::defaultDelay();
    ReplayCommandQueue queue = mouseCursorMoveTo(global);
    for (int i = 0; i < 2; ++i) {
        queue << mouseStep(QEvent::MouseButtonPress, global, button, delay);
        queue << mouseStep(QEvent::MouseButtonRelease, global, button, delay);
    }
    return queue;
}

ReplayCommandQueue mousePressCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button)
{
    const QPoint global = window->mapToGlobal(pos);
    ReplayCommandQueue queue = mouseCursorMoveTo(global);
    queue << mouseStep(QEvent::MouseButtonPress, global, button, ReplayCommand::defaultDelay());
    return queue;
}

ReplayCommandQueue mouseReleaseCommands(QWindow *window, const QPoint &pos, Qt::MouseButton button)
{
    const QPoint global = window->mapToGlobal(pos);
    ReplayCommandQueue queue;
    queue << mouseStep(QEvent::MouseButtonRelease, global, button, ReplayCommand::defaultDelay());
    queue << cursorAt(global);
    return queue;
}

ReplayCommandQueue mouseDragCommands(QWindow *window, const QPoint &start, const QPoint &delta,
                                     Qt::MouseButton button, int delayAfterPress, int offset)
{
    const QPoint startGlobal = window->mapToGlobal(start);
    const QPoint first = startGlobal + QPoint(offset, 0);
    const QPoint end = window->mapToGlobal(start + delta) + QPoint(offset, 0);
    const unsigned delay = ReplayCommand::defaultDelay();
    ReplayCommandQueue queue = mouseCursorMoveTo(startGlobal);
    queue << mouseStep(QEvent::MouseButtonPress, startGlobal, button, delay);
    if (delayAfterPress > 0)
        queue << SharedPtr<ReplayCommand>(new EmptyCommand(unsigned(delayAfterPress)));
    if (first != startGlobal)
        queue << mouseStep(QEvent::MouseMove, first, Qt::NoButton, delay);
    for (const QPoint &position : calculateDragPositions(first, end))
        queue << mouseStep(QEvent::MouseMove, position, Qt::NoButton, delay);
    queue << mouseStep(QEvent::MouseButtonRelease, end, button, delay);
    queue << cursorAt(end);
    return queue;
}

void replayMouseSingleClick(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers, int delayAfterPress)
{
    startReplay(window, modifiers, mouseSingleClickCommands(window, pos, button, modifiers, delayAfterPress));
}

void replayMouseDoubleClick(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                            Qt::KeyboardModifiers modifiers)
{
    startReplay(window, modifiers, mouseDoubleClickCommands(window, pos, button));
}

void replayMousePress(QWindow *window, const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    startReplay(window, modifiers, mousePressCommands(window, pos, button));
}

void replayMouseRelease(QWindow *window, const QPoint &pos, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers)
{
    startReplay(window, modifiers, mouseReleaseCommands(window, pos, button));
}

void replayMouseDrag(QWindow *window, const QPoint &start, const QPoint &delta, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers, int delayAfterPress, int offset)
{
    startReplay(window, modifiers, mouseDragCommands(window, start, delta, button, delayAfterPress, offset));
}

} // namespace QtWrapper
} // namespace Wexel
