/*
 * Turns hex colour text into float channels by decoding the digits into a fixed array, then
 * letting their count pick how they are grouped.
 */
#include "engine/color_text.h"

#include <array>
#include <cstddef>

namespace folio::Engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<Color> ParseHexColor(std::string_view v) {
    if (!v.starts_with('#')) {
        return std::nullopt;
    }
    v.remove_prefix(1);
    std::array<int, 8> d{};
    // Checked before the loop, which would otherwise write past the eight slots of `d`.
    if (v.size() > d.size()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        d[i] = HexDigit(v[i]);
        if (d[i] < 0) {
            return std::nullopt;
        }
    }
    // Two digits make one byte: "80" is 8 * 16 + 0 = 128, about 0.502.
    auto pair = [&](size_t i) { return static_cast<float>(d[i] * 16 + d[i + 1]) / 255.0f; };
    // A short digit counts as if written twice, since d * 16 + d = d * 17: "8" gives 136, just as
    // "88" does.
    auto single = [&](size_t i) { return static_cast<float>(d[i] * 17) / 255.0f; };
    switch (v.size()) {
        case 3:
            return Color{single(0), single(1), single(2), 1};
        case 4:
            return Color{single(0), single(1), single(2), single(3)};
        case 6:
            return Color{pair(0), pair(2), pair(4), 1};
        case 8:
            return Color{pair(0), pair(2), pair(4), pair(6)};
        default:
            return std::nullopt;
    }
}

}  // namespace folio::Engine
