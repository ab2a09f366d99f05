#pragma once
// Base64 with the URL- and file-safe alphabet and no padding, as JSON Web Tokens and PKCE
// use it.

#include <optional>
#include <string>
#include <string_view>

namespace folio {

std::string Base64UrlEncode(std::string_view bytes);
// None for a character outside the alphabet (padding included) or a dangling bit group.
std::optional<std::string> Base64UrlDecode(std::string_view text);

}  // namespace folio
