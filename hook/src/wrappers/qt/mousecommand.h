#ifndef WEXEL_QTWRAPPER_MOUSECOMMAND_H
#define WEXEL_QTWRAPPER_MOUSECOMMAND_H

#include "replaycommand.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QQueue>

namespace Wexel {
namespace QtWrapper {

// One mouse press, release or move injected into the window at a global
// logical position, as the window system would deliver it.
class MouseCommand : public ReplayCommand
{
public:
    // A move carries no button, whatever is given.
    MouseCommand(QEvent::Type type, const QPoint &globalPosition, Qt::MouseButton button, unsigned delay);
    ~MouseCommand() override;

    void execute(QWindow *window, ReplayState &state) const override;

    QEvent::Type type() const { return m_type; }
    QPoint globalPosition() const { return m_globalPosition; }
    Qt::MouseButton button() const { return m_button; }

    // Milliseconds since the last replayed press; 99999 before the first.
    static int lastPressTime();

private:
    static QElapsedTimer sLastPressTimer;
    const QEvent::Type m_type;
    const QPoint m_globalPosition;
    const Qt::MouseButton m_button;
};

// Places the native pointer at a global logical position, scaled to the
// window's screen.
class MouseCursorCommand : public ReplayCommand
{
public:
    explicit MouseCursorCommand(const QPoint &globalPosition);
    ~MouseCursorCommand() override;

    void execute(QWindow *window, ReplayState &state) const override;

    QPoint position() const { return m_position; }

private:
    const QPoint m_position;
};

using ReplayCommandQueue = QQueue<SharedPtr<ReplayCommand>>;

// Cursor steps from the pointer's position to the target in halving steps,
// or one step to the target when the pointer does not travel.
ReplayCommandQueue mouseCursorMoveTo(const QPoint &target);
// From the start to the end, halving the remaining distance each time; the
// start comes first and the end once, last.
QList<QPoint> calculateDragPositions(const QPoint &from, const QPoint &to);
// Half the distance, at least one unit; 0 for 0.
int stepTo(int distance);
QPoint stepTo(const QPoint &distance);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_MOUSECOMMAND_H
