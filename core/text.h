#pragma once
// UTF-8 text helpers: whitespace, trimming, letter/digit classes and case mapping follow
// Unicode (ICU), with an ASCII fast path. Invalid UTF-8 bytes are kept as they are and read
// as single code units, so no text is ever cut or lost.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folio::text {

// A decoded code point and the number of bytes it took.
struct CodePoint {
    char32_t value;
    uint32_t length;
};

// Decodes the code point starting at `index` (which must be < text.size()).
CodePoint DecodeAt(std::string_view text, size_t index);
// Decodes the code point that ends just before `index` (which must be > 0).
CodePoint DecodeBefore(std::string_view text, size_t index);
void AppendUtf8(std::string& out, char32_t cp);
// Number of code points (an invalid byte counts as one).
size_t CodePointCount(std::string_view text);

inline bool IsAsciiWhiteSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// Unicode white space: the ASCII space and tab..carriage return, NEL, no-break space and the
// space separators, line and paragraph separators.
bool IsWhiteSpace(char32_t cp);
bool IsLetterOrDigit(char32_t cp);

std::string_view Trim(std::string_view text);
// Empty or consisting only of white space.
bool IsBlank(std::string_view text);
inline bool IsBlankOrNone(const std::optional<std::string>& text) {
    return !text || IsBlank(*text);
}

std::string ToUpper(std::string_view text);
std::string ToLower(std::string_view text);
// Case-insensitive comparison of `text` with an ASCII lower-case keyword.
bool EqualsIgnoreCase(std::string_view text, std::string_view asciiLowerKeyword);

// Integer parse: optional surrounding white space, optional sign, ASCII decimal digits,
// 32-bit range. Anything else gives none.
std::optional<int32_t> ParseInt32(std::string_view text);
void AppendInt(std::string& out, int32_t value);
std::string IntToString(int32_t value);

}  // namespace folio::text
