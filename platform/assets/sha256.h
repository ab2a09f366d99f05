#pragma once
// SHA-256 of bytes as 64 lower-case hex digits (OpenSSL).

#include <string>
#include <string_view>

namespace folio::Platform {

std::string Sha256Hex(std::string_view bytes);

}  // namespace folio::Platform
