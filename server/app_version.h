#pragma once

#include <string_view>

namespace folio::Server {

// The application version sent with every request; it is the build's project version.
std::string_view ApplicationVersion();

}  // namespace folio::Server
