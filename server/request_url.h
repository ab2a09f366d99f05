#pragma once

#include <string>
#include <string_view>

#include "server/request_sender.h"

namespace folio::Server {

// `requestUri`?request=..&version=..&devplatform=android&apptarget=googleplay, then one pair
// per parameter in order: the key as given, the value escaped.
std::string BuildRequestUrl(std::string_view requestUri, std::string_view version,
                            std::string_view type, const RequestParameters& parameters);

}  // namespace folio::Server
