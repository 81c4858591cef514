#pragma once

namespace Wexel {

// A point in one coordinate system; the default point is invalid.
template<int System = 0>
struct Point
{
    Point() = default;
    Point(int x, int y, int extra) : valid(true), x(x), y(y), extra(extra) {}
    bool isValid() const { return valid; }

    bool valid = false;
    int x = 0;
    int y = 0;
    // The screen, -1 when none is known.
    int extra = -1;
};

} // namespace Wexel
