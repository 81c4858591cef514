#ifndef WEXEL_QTWRAPPER_TOUCHCOMMAND_H
#define WEXEL_QTWRAPPER_TOUCHCOMMAND_H

#include "replaycommand.h"
#include "touchbuilder.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPoint>
#include <QtGui/QEventPoint>

#include <vector>

namespace Wexel {
namespace QtWrapper {

// One touch event of one or more fingers at global logical positions.
class TouchCommand : public ReplayCommand
{
public:
    TouchCommand(const std::vector<TouchBuilder::Point> &points, unsigned delay);
    // Finger 0, no pressure or size given.
    TouchCommand(const QPoint &globalPosition, TouchBuilder::PointerState state, unsigned delay);
    ~TouchCommand() override;

    void execute(QWindow *window, ReplayState &state) const override;
    const std::vector<TouchBuilder::Point> &points() const { return m_points; }

    // Milliseconds since the last one-finger press; 99999 before the first.
    static int lastPressTime();

private:
    static QElapsedTimer sLastSingleTouchPressTimer;
    const std::vector<TouchBuilder::Point> m_points;
};

QEventPoint toQtTouchPoint(QWindow *window, const TouchBuilder::Point &point);
// A pressure not given is full while the finger is down and none after.
double toQtPressure(TouchBuilder::PointerState state, float pressure);
QEventPoint::State toQtTouchPointState(TouchBuilder::PointerState state);

} // namespace QtWrapper
} // namespace Wexel

#endif // WEXEL_QTWRAPPER_TOUCHCOMMAND_H
