#pragma once
// Composite formatting for interface texts: "{0}" puts the first argument, "{1:F2}" the
// second with a number format, "{{" and "}}" are literal braces. Number formats use the
// invariant culture: F<n> fixed point, D<n> zero-padded integer, P<n> per cent ("50.00 %"),
// N<n> fixed point with thousands separators. A text argument ignores the format part. An
// unknown index, a malformed item or a lone brace stays as written; nothing throws.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace folio {

using FormatArg = std::variant<std::string_view, int64_t, double>;

std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

// One value in the invariant culture, as a format item would show it ("P2", "F0", "").
std::string FormatValue(const FormatArg& value, std::string_view numberFormat);

}  // namespace folio
