#pragma once

#include "touchbuilder.h"

namespace Wexel {

// A straight movement from the start point to the end point.
class LineMovement : public TouchBuilder::Movement
{
public:
    LineMovement(quint32 startTime, quint32 duration, float x0, float y0, float x1, float y1)
        : Movement(startTime, duration), x1(x1), y1(y1), x0(x0), y0(y0) {}

    void sample(float t, TouchBuilder::Point &point) const override;

    float x1;
    float y1;
    float x0;
    float y0;
};

} // namespace Wexel
