/*
 * Decodes and encodes UTF-8 and builds trimming, case mapping and keyword comparison on that, next
 * to integer parsing and printing. The scanning loops step by the length DecodeAt reports, which
 * is at least 1, so they end on any input. An invalid byte comes back as its own value with length
 * 1; a length of 1 with a value of 0x80 or more therefore marks bad input.
 */
#include "core/text.h"

#include <unicode/uchar.h>

#include <charconv>
#include <limits>

namespace folio::text {

// The index must be below the text's size, as the first byte is read unchecked. The lead byte
// gives the number of continuation bytes, each adding six bits: for "é", C3 A9, the lead leaves 3,
// and 3 << 6 | 0x29 is 0xE9, length 2.
CodePoint DecodeAt(std::string_view text, size_t index) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    unsigned char c = s[index];
    if (c < 0x80) {
        return {c, 1};
    }
    uint32_t need;
    char32_t cp;
    char32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        need = 1;
        cp = c & 0x1F;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        need = 2;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        need = 3;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        return {c, 1};
    }
    // index + need is the last byte's position; a three-byte lead at 0 in a two-byte text gives 2
    // >= 2 and counts as cut off.
    if (index + need >= n) {
        return {c, 1};
    }
    for (uint32_t k = 1; k <= need; ++k) {
        unsigned char cc = s[index + k];
        if ((cc & 0xC0) != 0x80) {
            return {c, 1};
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, such as C0 80 for 0, values past the Unicode range and surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {c, 1};
    }
    return {cp, need + 1};
}

// Needs an index from 1 to the text's size.
CodePoint DecodeBefore(std::string_view text, size_t index) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    if (s[index - 1] < 0x80) {
        return {s[index - 1], 1};
    }
    // Walk back over at most three continuation bytes to a lead byte that decodes up to index.
    for (size_t back = 2; back <= 4 && back <= index; ++back) {
        size_t start = index - back;
        if ((s[start] & 0xC0) != 0x80) {
            CodePoint cp = DecodeAt(text, start);
            // The character must end exactly at index. For "A" followed by a stray 80, the byte
            // found is "A" with length 1, which ends one byte early, so the stray byte is returned
            // alone.
            if (start + cp.length == index) {
                return cp;
            }
            break;
        }
    }
    return {s[index - 1], 1};
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

size_t CodePointCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += DecodeAt(text, i).length) {
        ++count;
    }
    return count;
}

bool IsWhiteSpace(char32_t cp) {
    if (cp < 0x80) {
        return IsAsciiWhiteSpace(static_cast<unsigned char>(cp));
    }
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
           cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

bool IsLetterOrDigit(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    }
    // u_isdigit accepts decimal digits only, so "½" is neither.
    return u_isalpha(static_cast<UChar32>(cp)) || u_isdigit(static_cast<UChar32>(cp));
}

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        CodePoint cp = DecodeAt(text, begin);
        if (!IsWhiteSpace(cp.value)) {
            break;
        }
        begin += cp.length;
    }
    size_t end = text.size();
    // Stopping at begin keeps an all-space text from being walked twice and gives an empty view.
    while (end > begin) {
        CodePoint cp = DecodeBefore(text, end);
        if (!IsWhiteSpace(cp.value)) {
            break;
        }
        end -= cp.length;
    }
    return text.substr(begin, end - begin);
}

bool IsBlank(std::string_view text) {
    return Trim(text).empty();
}

namespace {

template <bool Upper>
void AppendCase(std::string& out, std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if constexpr (Upper) {
                out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
            } else {
                out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
            }
            ++i;
            continue;
        }
        CodePoint cp = DecodeAt(text, i);
        // ASCII was handled above, so length 1 means an invalid byte. Sending it through
        // AppendUtf8 would turn FF into C3 BF.
        if (cp.length == 1) {
            out.push_back(static_cast<char>(c));  // invalid byte: keep it
        } else {
            // Maps one code point to one, so "ß" stays as it is in upper case.
            UChar32 mapped = Upper ? u_toupper(static_cast<UChar32>(cp.value))
                                   : u_tolower(static_cast<UChar32>(cp.value));
            AppendUtf8(out, static_cast<char32_t>(mapped));
        }
        i += cp.length;
    }
}

}  // namespace

std::string ToUpper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendCase<true>(out, text);
    return out;
}

std::string ToLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendCase<false>(out, text);
    return out;
}

// The keyword must be lower-case ASCII, since only the text is folded and the keyword advances
// byte by byte.
bool EqualsIgnoreCase(std::string_view text, std::string_view asciiLowerKeyword) {
    size_t i = 0;
    size_t k = 0;
    while (i < text.size() && k < asciiLowerKeyword.size()) {
        CodePoint cp = DecodeAt(text, i);
        auto lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp.value)));
        if (lower != static_cast<unsigned char>(asciiLowerKeyword[k])) {
            return false;
        }
        i += cp.length;
        ++k;
    }
    // Both must be used up, or "tru" would equal "true".
    return i == text.size() && k == asciiLowerKeyword.size();
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // Lets 2147483648 through because "-2147483648" is valid; without the sign the range check
        // below refuses it. Leaving early also keeps long digit strings from overflowing value.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

void AppendInt(std::string& out, int32_t value) {
    // The longest result, "-2147483648", has 11 characters, so to_chars cannot run out of room.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string IntToString(int32_t value) {
    std::string out;
    AppendInt(out, value);
    return out;
}

}  // namespace folio::text
