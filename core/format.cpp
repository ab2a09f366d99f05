/*
 * Fills numbered items in a text with formatted arguments. Format scans from left to right, copies
 * literal text, and hands each well-formed item to FormatValue, which picks a style by the
 * format's first letter and falls back to the plain form when the format is not understood. Fixed
 * does the decimal rounding that the F, N and P styles share. Bad formats raise no error: what
 * cannot be read as an item stays in the output as written.
 */
#include "core/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace folio {
namespace {

// The precision digits after the format letter; none when there are none, or they are not a
// small number.
std::optional<int> Precision(std::string_view digits) {
    // Two digits at most keep the precision within 0 to 99.
    if (digits.empty() || digits.size() > 2) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    // Rounds half away from zero as the invariant culture does, not to even.
    const double scale = std::pow(10.0, decimals);
    // 2.5 with no decimals becomes 3 here, while printf alone would round the tie to 2.
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0) {
        rounded = 0;  // no "-0.00"
    }
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
    return n > 0 && static_cast<size_t>(n) < sizeof buffer ? std::string(buffer, static_cast<size_t>(n)) : "";
}

std::string Grouped(std::string fixed) {
    const size_t begin = !fixed.empty() && fixed[0] == '-' ? 1 : 0;
    size_t end = fixed.find('.');
    if (end == std::string::npos) {
        end = fixed.size();
    }
    // Works from the right, so an insertion never shifts the places still to be visited.
    // "-1234567.50" becomes "-1234,567.50", then "-1,234,567.50"; `begin` keeps a comma from
    // following the minus sign.
    for (size_t at = end; at > begin + 3; at -= 3) {
        fixed.insert(at - 3, 1, ',');
    }
    return fixed;
}

std::string Shortest(double value) {
    if (!std::isfinite(value)) {
        return Fixed(value, 0);
    }
    char buffer[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatValue(const FormatArg& value, std::string_view numberFormat) {
    // Text ignores the number format.
    if (const auto* text = std::get_if<std::string_view>(&value)) {
        return std::string(*text);
    }
    const bool integral = std::holds_alternative<int64_t>(value);
    const double number = integral ? static_cast<double>(std::get<int64_t>(value)) : std::get<double>(value);
    if (!numberFormat.empty()) {
        const char kind = numberFormat[0];
        const std::optional<int> precision = Precision(numberFormat.substr(1));
        // A lone letter uses its style's default precision. A letter followed by anything but one
        // or two digits, as in "Fx", skips the styles and gets the plain form.
        if (numberFormat.size() == 1 || precision) {
            switch (kind) {
                case 'F':
                case 'f':
                    return Fixed(number, precision.value_or(2));
                case 'N':
                case 'n':
                    return Grouped(Fixed(number, precision.value_or(2)));
                case 'P':
                case 'p':
                    return Fixed(number * 100, precision.value_or(2)) + " %";
                case 'D':
                case 'd':
                    if (integral) {
                        const int64_t v = std::get<int64_t>(value);
                        // Negating as unsigned also works for the lowest int64, whose magnitude
                        // does not fit in an int64.
                        std::string digits = std::to_string(v < 0 ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
                        // Zeros go in before the sign, so -7 with D3 gives "-007". With no
                        // precision the comparison is against 0 and never true, so `precision` is
                        // read only when it is set.
                        if (digits.size() < static_cast<size_t>(precision.value_or(0))) {
                            digits.insert(0, static_cast<size_t>(*precision) - digits.size(), '0');
                        }
                        return (v < 0 ? "-" : "") + digits;
                    }
                    break;
                default:
                    break;
            }
        }
    }
    // Integers are printed from the int64 itself, not from `number`, since a double cannot hold
    // every large integer exactly.
    return integral ? std::to_string(std::get<int64_t>(value)) : Shortest(number);
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    const FormatArg* argv = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            i += 2;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        // An item: "{" digits [":" format] "}".
        const size_t close = format.find('}', i + 1);
        size_t digitsEnd = i + 1;
        while (digitsEnd < format.size() && format[digitsEnd] >= '0' && format[digitsEnd] <= '9') {
            ++digitsEnd;
        }
        // In "{0:F2}" at i = 0, digitsEnd is 2 and close is 5, which leaves "F2" as the format. At
        // most four digits are allowed, so the index stays below 10,000 and cannot overflow.
        const bool wellFormed = close != std::string_view::npos && digitsEnd > i + 1 && digitsEnd - i - 1 <= 4 &&
                                (digitsEnd == close || format[digitsEnd] == ':') &&
                                format.substr(i + 1, close - i - 1).find('{') == std::string_view::npos;
        // Only the brace is copied and the scan resumes right after it, so in "{a {0}" the later
        // item is still filled.
        if (!wellFormed) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t index = 0;
        for (size_t k = i + 1; k < digitsEnd; ++k) {
            index = index * 10 + static_cast<size_t>(format[k] - '0');
        }
        // An item with no matching argument is copied whole, braces and format included.
        if (index >= args.size()) {
            out.append(format.substr(i, close + 1 - i));
        } else {
            const std::string_view numberFormat =
                digitsEnd < close ? format.substr(digitsEnd + 1, close - digitsEnd - 1) : std::string_view{};
            out.append(FormatValue(argv[index], numberFormat));
        }
        i = close + 1;
    }
    return out;
}

}  // namespace folio
