#pragma once
// A story variable: a signed 32-bit integer or a text.

#include <cstdint>
#include <string>
#include <variant>

#include "core/text.h"

namespace folio::Reader {

using Value = std::variant<int32_t, std::string>;

// The value as text: an integer in decimal, a text as itself.
inline std::string ValueText(const Value& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) {
        return text::IntToString(*number);
    }
    return std::get<std::string>(value);
}

}  // namespace folio::Reader
