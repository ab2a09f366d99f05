#pragma once
// Positions in UTF-8 text counted in code points, as carets, limits and typing count them.

#include <string_view>

#include "core/text.h"

namespace folio::Engine {

// The first `count` code points of `text` (all of it when it has fewer); never cuts one in half.
inline std::string_view CodePointPrefix(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < count && at < text.size(); ++i) {
        at += folio::text::DecodeAt(text, at).length;
    }
    return text.substr(0, at);
}

}  // namespace folio::Engine
