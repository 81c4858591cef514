#pragma once

#include "touchbuilder.h"

namespace Wexel {

// A cubic curve from P0 through the control points P1 and P2 to P3, kept in
// power form so that a sample is one polynomial per axis.
class BezierMovement : public TouchBuilder::Movement
{
public:
    BezierMovement(quint32 startTime, quint32 duration, float x0, float y0, float x1, float y1, float x2,
                   float y2, float x3, float y3);

    void sample(float t, TouchBuilder::Point &point) const override;

    float x3;
    float y3;
    float x0;
    float y0;
    float ax;
    float bx;
    float cx;
    float ay;
    float by;
    float cy;
};

} // namespace Wexel
