#include "user/device_guid.h"

#include <random>

namespace folio::User {
namespace {

constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeDigit(char c) {
    const size_t index = ALPHABET.find(c);
    return index == std::string_view::npos ? -1 : static_cast<int>(index);
}

void AppendHex(std::string& out, uint8_t byte) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0x0f];
}

}  // namespace

DeviceGuid DeviceGuid::NewRandom() {
    // std::random_device reads the kernel's secure generator on Linux.
    std::random_device random;
    Bytes bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t value = random();
        for (size_t j = 0; j < 4; ++j) {
            bytes[i + j] = static_cast<uint8_t>(value >> (8 * j));
        }
    }
    // Version 4 lives in the high nibble of the third group, stored little-endian at byte 7;
    // the variant in the top bits of byte 8.
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0f) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);
    return DeviceGuid(bytes);
}

std::optional<DeviceGuid> DeviceGuid::FromBase64(std::string_view text) {
    // 16 bytes are 22 digits and two '=' of padding.
    if (text.size() != 24 || text[22] != '=' || text[23] != '=') {
        return std::nullopt;
    }
    Bytes bytes{};
    uint32_t buffer = 0;
    int bits = 0;
    size_t out = 0;
    for (size_t i = 0; i < 22; ++i) {
        const int digit = DecodeDigit(text[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<uint32_t>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes[out++] = static_cast<uint8_t>(buffer >> bits);
        }
    }
    // The last digit's four unused bits must be zero in canonical Base64.
    if ((buffer & ((1u << bits) - 1)) != 0) {
        return std::nullopt;
    }
    return DeviceGuid(bytes);
}

std::string DeviceGuid::ToBase64() const {
    std::string text;
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t byte : bytes_) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text += ALPHABET[(buffer >> bits) & 0x3f];
        }
    }
    text += ALPHABET[(buffer << (6 - bits)) & 0x3f];
    text += "==";
    return text;
}

std::string DeviceGuid::ToText() const {
    // The first three groups are stored little-endian.
    constexpr int ORDER[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        AppendHex(text, bytes_[static_cast<size_t>(ORDER[i])]);
    }
    return text;
}

}  // namespace folio::User
