/*
 * Escapes text byte by byte in one appending routine; the form that returns a string runs it on a
 * fresh buffer.
 */
#include "platform/http/url_escape.h"

namespace folio::Platform {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

void AppendEscapedQueryValue(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (char ch : text) {
        // Unsigned, because a negative char would shift to a negative index into HEX. Byte 0xE9
        // gives indices 14 and 9, hence "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0x0F]);
        }
    }
}

std::string EscapeQueryValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscapedQueryValue(out, text);
    return out;
}

}  // namespace folio::Platform
