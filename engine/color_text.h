#pragma once
// Colours written as text: "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (hex digits, either case).

#include <optional>
#include <string_view>

#include "engine/math.h"

namespace folio::Engine {

// None for anything else (no '#', another length, a non-hex digit).
std::optional<Color> ParseHexColor(std::string_view text);

}  // namespace folio::Engine
