#pragma once
// The programs' window size flag: "WxH" in pixels, each between 160 and 8192.
#include <optional>
#include <string_view>

namespace folio::App {

struct WindowSize {
    int width = 0;
    int height = 0;
};

inline constexpr int MIN_WINDOW_SIDE = 160;
inline constexpr int MAX_WINDOW_SIDE = 8192;

// None when `text` is not WxH with both sides in range.
std::optional<WindowSize> ParseWindowSize(std::string_view text);

}  // namespace folio::App
