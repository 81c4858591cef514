#include "beziermovement.h"

namespace Wexel {

BezierMovement::BezierMovement(quint32 startTime, quint32 duration, float x0, float y0, float x1, float y1,
                               float x2, float y2, float x3, float y3)
    : Movement(startTime, duration), x3(x3), y3(y3), x0(x0), y0(y0),
      ax(x3 - x0 + 3 * (x1 - x2)), bx(3 * (x0 - 2 * x1 + x2)), cx(3 * (x1 - x0)),
      ay(y3 - y0 + 3 * (y1 - y2)), by(3 * (y0 - 2 * y1 + y2)), cy(3 * (y1 - y0))
{
}

void BezierMovement::sample(float t, TouchBuilder::Point &point) const
{
    point.x = x0 + cx * t + bx * t * t + ax * t * t * t;
    point.y = y0 + cy * t + by * t * t + ay * t * t * t;
}

} // namespace Wexel
