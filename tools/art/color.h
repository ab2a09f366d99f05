#pragma once
// Colours for the drawing library: floating-point RGBA, written as 0xRRGGBB literals.

#include <cstdint>

namespace folio::tools::art {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    static constexpr Color Hex(uint32_t rgb, double alpha = 1) {
        return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
                alpha};
    }
    constexpr Color WithAlpha(double alpha) const { return {r, g, b, alpha}; }
    // `t` = 0 gives this colour, 1 gives `other`.
    constexpr Color Mix(Color other, double t) const {
        return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t,
                a + (other.a - a) * t};
    }
    constexpr Color Lighter(double t) const { return Mix({1, 1, 1, a}, t); }
    constexpr Color Darker(double t) const { return Mix({0, 0, 0, a}, t); }
};

}  // namespace folio::tools::art
