#include "mousecommand.h"

#include "qteventtimestamp.h"
#include "qtwrapper.h"
#include "windowhelpers.h"
#include "nativeinterface.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

// QtGui's entry point for injecting mouse input, declared only by the test
// library's headers, which the hook does not use.
Q_DECL_IMPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                       Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                       Qt::KeyboardModifiers mods, int timestamp);

namespace Wexel {
namespace QtWrapper {

namespace {
qreal screenRatio(QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}
}

QElapsedTimer MouseCommand::sLastPressTimer;

MouseCommand::MouseCommand(QEvent::Type type, const QPoint &globalPosition, Qt::MouseButton button,
                           unsigned delay)
    : ReplayCommand(delay),
      m_type(type),
      m_globalPosition(globalPosition),
      m_button(type == QEvent::MouseMove ? Qt::NoButton : button)
{
}

MouseCommand::~MouseCommand() = default;

void MouseCommand::execute(QWindow *window, ReplayState &state) const
{
    if (!window)
        return;
    const QPoint local = window->mapFromGlobal(m_globalPosition);
    if (m_type == QEvent::MouseButtonPress) {
        sLastPressTimer.start();
        state.buttons |= m_button;
    } else if (m_type == QEvent::MouseButtonRelease) {
        state.buttons &= ~Qt::MouseButtons(m_button);
    }
    qt_handleMouseEvent(window, QPointF(local), QPointF(m_globalPosition), state.buttons, m_button, m_type,
                        state.modifiers, int(qtEventTimestamp(window)));
}

int MouseCommand::lastPressTime()
{
    if (!sLastPressTimer.isValid())
        return 99999;
    return int(sLastPressTimer.elapsed());
}

MouseCursorCommand::MouseCursorCommand(const QPoint &globalPosition)
    : ReplayCommand(ReplayCommand::defaultDelay()), m_position(globalPosition)
{
}

MouseCursorCommand::~MouseCursorCommand() = default;

void MouseCursorCommand::execute(QWindow *window, ReplayState &) const
{
    NativeInterface *native = adapterNativeInterface();
    if (!native)
        return;
    const QPointF scaled = QPointF(m_position) * screenRatio(window ? window->screen() : nullptr);
    native->pointerWarp(NativePoint(int(scaled.x()), int(scaled.y()), -1));
}

ReplayCommandQueue mouseCursorMoveTo(const QPoint &target)
{
    ReplayCommandQueue chain;
    NativeInterface *native = adapterNativeInterface();
    if (useCursorAnimation() && native) {
        const FunctionCallResult<NativePoint> position = native->pointerPosition();
        if (!position.isError()) {
            // The pointer reports native pixels while the chain, like its
            // target, is in logical ones.
            QScreen *screen = QGuiApplication::screenAt(target);
            const QPointF start = QPointF(position.value().x, position.value().y) / screenRatio(screen);
            for (const QPoint &point : calculateDragPositions(start.toPoint(), target))
                chain.enqueue(SharedPtr<ReplayCommand>(new MouseCursorCommand(point)));
        }
    }
    if (chain.isEmpty())
        chain.enqueue(SharedPtr<ReplayCommand>(new MouseCursorCommand(target)));
    return chain;
}

QList<QPoint> calculateDragPositions(const QPoint &from, const QPoint &to)
{
    QList<QPoint> positions;
    QPoint point = from;
    while (point != to) {
        positions.append(point);
        point += stepTo(to - point);
    }
    positions.append(to);
    return positions;
}

int stepTo(int distance)
{
    if (distance > 0)
        return qMax(distance / 2, 1);
    if (distance < 0)
        return qMin(distance / 2, -1);
    return 0;
}

QPoint stepTo(const QPoint &distance)
{
    return QPoint(stepTo(distance.x()), stepTo(distance.y()));
}

} // namespace QtWrapper
} // namespace Wexel
