/*
 * Splits the text at its first 'x', checks both halves for plain digits, then converts and
 * range-checks each through Side; one bad half rejects the whole text.
 */
#include "app/program/window_size.h"

#include <charconv>

namespace folio::App {
namespace {

std::optional<int> Side(std::string_view digits) {
    // Five digits, at most 99999, fit the int. Longer text is refused even when the extra digits
    // are leading zeros, as in 000800.
    if (digits.empty() || digits.size() > 5) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value < MIN_WINDOW_SIDE ||
        value > MAX_WINDOW_SIDE) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<WindowSize> ParseWindowSize(std::string_view text) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    for (char c : text.substr(0, x)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // A second 'x', as in 800x600x2, stays in this half and is refused here.
    for (char c : text.substr(x + 1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    const auto width = Side(text.substr(0, x));
    const auto height = Side(text.substr(x + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return WindowSize{*width, *height};
}

}  // namespace folio::App
