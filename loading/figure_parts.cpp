#include "loading/figure_parts.h"

#include "core/text.h"
#include "story/table_error.h"

namespace folio::Loading {

namespace {

bool IsNameChar(char32_t cp) { return cp == '_' || cp == '-' || text::IsLetterOrDigit(cp); }

// The end of the run of name characters starting at `i` (i itself when there is none).
size_t RunEnd(std::string_view key, size_t i) {
    while (i < key.size()) {
        const text::CodePoint cp = text::DecodeAt(key, i);
        if (!IsNameChar(cp.value)) {
            break;
        }
        i += cp.length;
    }
    return i;
}

}  // namespace

std::optional<PartsSpec> TryParseParts(std::string_view key) {
    // The first run of name characters followed by optional white space and a colon. A match
    // cannot start inside a run that fails, as the run's end is the same from every inner point.
    size_t i = 0;
    while (i < key.size()) {
        const size_t end = RunEnd(key, i);
        if (end == i) {
            i += text::DecodeAt(key, i).length;
            continue;
        }
        size_t j = end;
        while (j < key.size()) {
            const text::CodePoint cp = text::DecodeAt(key, j);
            if (!text::IsWhiteSpace(cp.value)) {
                break;
            }
            j += cp.length;
        }
        if (j < key.size() && key[j] == ':') {
            PartsSpec parsed{std::string(key.substr(i, end - i)), {}};
            // The part list runs to the end of the line, as "." stops at a line feed.
            std::string_view list = key.substr(j + 1);
            list = list.substr(0, list.find('\n'));
            size_t p = 0;
            while (p < list.size()) {
                const size_t e = RunEnd(list, p);
                if (e == p) {
                    p += text::DecodeAt(list, p).length;
                } else {
                    parsed.parts.emplace_back(list.substr(p, e - p));
                    p = e;
                }
            }
            if (parsed.parts.empty()) {
                throw Reader::TableError("Invalid parts format: '" + std::string(key) + "'");
            }
            return parsed;
        }
        i = end;
    }
    return std::nullopt;
}

PartResourceNames PartResourceNamesOf(std::string_view name, std::string_view part) {
    return {std::string(name) + "_" + std::string(part) + "_part", std::string(part) + "_part"};
}

}  // namespace folio::Loading
