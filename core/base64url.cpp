/*
 * Both directions push bits into the low end of a 32-bit buffer and take finished groups from
 * above the `bits` still waiting. Older bits drift up and fall off the top, which is harmless
 * because each group is masked out.
 */
#include "core/base64url.h"

#include <cstdint>

namespace folio {

namespace {
constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '-' ? 62 : c == '_' ? 63 : -1;
}
}  // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += ALPHABET[(buffer >> bits) & 63];
        }
    }
    // The single byte "M" (77) gives 19, "T", and leaves the bits 01; shifted up by 4 they make
    // 16, "Q", so the result is "TQ".
    if (bits > 0) {
        out += ALPHABET[(buffer << (6 - bits)) & 63];
    }
    return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int value = Value(c);
        if (value < 0) {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Six bits left over mean a last group of one character, too few for a byte.
    if (bits >= 6) {
        return std::nullopt;
    }
    return out;
}

}  // namespace folio
