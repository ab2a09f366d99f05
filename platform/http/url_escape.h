#pragma once
// Percent-encoding of a query value over its UTF-8 bytes. Only the unreserved characters of
// RFC 3986 (letters, digits, "-", ".", "_", "~") stay as they are, so the result is safe as a
// query value whatever it holds ("&", "=", "+", "#", spaces, any non-ASCII text).

#include <string>
#include <string_view>

namespace folio::Platform {

std::string EscapeQueryValue(std::string_view text);
void AppendEscapedQueryValue(std::string& out, std::string_view text);

}  // namespace folio::Platform
