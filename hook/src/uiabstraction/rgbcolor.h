#pragma once

#include <cstdint>
#include <string>

namespace Wexel {

// A colour as alpha, red, green and blue bytes; all four 0 means none.
struct RgbColor
{
    RgbColor() = default;
    // From a 0xAARRGGBB value, the form of QColor::rgba().
    explicit RgbColor(std::uint32_t argb)
        : alpha(std::uint8_t(argb >> 24)), red(std::uint8_t(argb >> 16)), green(std::uint8_t(argb >> 8)),
          blue(std::uint8_t(argb))
    {
    }

    bool isValid() const { return alpha || red || green || blue; }
    // "#AARRGGBB" in upper-case hexadecimal digits.
    std::string toString() const
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text(1, '#');
        for (std::uint8_t byte : {alpha, red, green, blue}) {
            text += digits[byte >> 4];
            text += digits[byte & 0xf];
        }
        return text;
    }

    std::uint8_t alpha = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

} // namespace Wexel
