#include "touchcommand.h"

#include "faketouchdevice.h"

#include <QtGui/QWindow>
#include <QtGui/private/qeventpoint_p.h>
#include <QtGui/qtestsupport_gui.h>

#include <algorithm>

namespace Wexel {
namespace QtWrapper {

QElapsedTimer TouchCommand::sLastSingleTouchPressTimer;

TouchCommand::TouchCommand(const std::vector<TouchBuilder::Point> &points, unsigned delay)
    : ReplayCommand(delay), m_points(points)
{
}

TouchCommand::TouchCommand(const QPoint &globalPosition, TouchBuilder::PointerState state, unsigned delay)
    : ReplayCommand(delay),
      m_points{TouchBuilder::Point(0, float(globalPosition.x()), float(globalPosition.y()), -1, -1, state)}
{
}

TouchCommand::~TouchCommand() = default;

void TouchCommand::execute(QWindow *window, ReplayState &state) const
{
    if (m_points.size() == 1 && m_points.front().state == TouchBuilder::Down)
        sLastSingleTouchPressTimer.start();
    QList<QEventPoint> points;
    points.reserve(qsizetype(m_points.size()));
    for (const TouchBuilder::Point &point : m_points)
        points << toQtTouchPoint(window, point);
    qt_handleTouchEvent(window, fakeTouchDevice(), points, state.modifiers);
}

int TouchCommand::lastPressTime()
{
    if (!sLastSingleTouchPressTimer.isValid())
        return 99999;
    return int(sLastSingleTouchPressTimer.elapsed());
}

QEventPoint toQtTouchPoint(QWindow *window, const TouchBuilder::Point &point)
{
    const QPoint global(int(point.x), int(point.y));
    const QPoint local = window->mapFromGlobal(global);
    const qreal diameter = std::max(qreal(point.size), qreal(0));
    QEventPoint result(point.pointer, toQtTouchPointState(point.state), QPointF(local), QPointF(global));
    QMutableEventPoint::setPressure(result, toQtPressure(point.state, point.pressure));
    QMutableEventPoint::setPosition(result, QPointF(local));
    QMutableEventPoint::setEllipseDiameters(result, QSizeF(diameter, diameter));
    return result;
}

double toQtPressure(TouchBuilder::PointerState state, float pressure)
{
    if (pressure >= 0)
        return double(pressure);
    return state == TouchBuilder::Down || state == TouchBuilder::Move ? 1.0 : 0.0;
}

QEventPoint::State toQtTouchPointState(TouchBuilder::PointerState state)
{
    switch (state) {
    case TouchBuilder::Down:
        return QEventPoint::State::Pressed;
    case TouchBuilder::Up:
        return QEventPoint::State::Released;
    default:
        return QEventPoint::State::Updated;
    }
}

} // namespace QtWrapper
} // namespace Wexel
