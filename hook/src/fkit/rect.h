#pragma once

namespace Wexel {

// A rectangle in one coordinate system; valid when neither side is negative.
template<int System = 0>
struct Rect
{
    Rect() = default;
    Rect(int x, int y, int width, int height, int extra = 0)
        : x(x), y(y), width(width), height(height), extra(extra) {}
    bool isValid() const { return width >= 0 && height >= 0; }

    int x = 0;
    int y = 0;
    int width = -1;
    int height = -1;
    int extra = 0;
};

} // namespace Wexel
