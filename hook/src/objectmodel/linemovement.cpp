#include "linemovement.h"

namespace Wexel {

void LineMovement::sample(float t, TouchBuilder::Point &point) const
{
    point.x = x0 + (x1 - x0) * t;
    point.y = y0 + (y1 - y0) * t;
}

} // namespace Wexel
