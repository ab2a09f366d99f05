#pragma once
// The few primitives the server's identities need, from OpenSSL.

#include <string>
#include <string_view>

namespace folio::GameServer {

// Lowercase hexadecimal SHA-256 of `data`: tokens are stored only as these digests.
std::string Sha256Hex(std::string_view data);
// Lowercase hexadecimal HMAC-SHA256.
std::string HmacSha256Hex(std::string_view key, std::string_view data);
// `bytes` random bytes as hexadecimal, from the system's secure generator.
std::string RandomHex(size_t bytes);
// Comparison whose time does not depend on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace folio::GameServer
