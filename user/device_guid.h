#pragma once
// The device account's secret: a random GUID, stored as the standard Base64 text of its 16
// bytes in the byte layout whose first three groups (4, 2 and 2 bytes) are little-endian
// and whose last 8 bytes are in order, and sent to the server as its text form
// ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folio::User {

class DeviceGuid {
public:
    using Bytes = std::array<uint8_t, 16>;

    explicit DeviceGuid(const Bytes& bytes) : bytes_(bytes) {}

    // A version-4 GUID from the system's secure random source.
    static DeviceGuid NewRandom();
    // None unless the text is the padded Base64 of exactly 16 bytes.
    static std::optional<DeviceGuid> FromBase64(std::string_view text);

    std::string ToBase64() const;
    std::string ToText() const;
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

}  // namespace folio::User
