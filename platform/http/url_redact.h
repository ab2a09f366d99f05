#pragma once
// URLs can carry credentials (a token in the query, a user and password before the host).
// What is safe to write into a log or an error text is the URL without them.

#include <string>
#include <string_view>

namespace folio::Platform {

// Scheme, host, port and path; the user information, query and fragment are left out.
std::string RedactUrl(std::string_view url);

}  // namespace folio::Platform
