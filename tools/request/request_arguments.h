#pragma once
// How folio-request turns its command line into a request and its results into output lines.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "server/error_type.h"

namespace folio::Tools {

// "KEY=VALUE" pairs, in order, into request parameters: VALUE is read as JSON when it is
// JSON, otherwise taken as text. `user`, when given, comes first. Throws
// std::invalid_argument for a pair without "=" or with an empty key.
Json ParseRequestParameters(const std::optional<Json>& user, const std::vector<std::string>& pairs);

// A JSON value, or none when `text` is not one.
std::optional<Json> TryParseJson(std::string_view text);

// Local time with its offset from UTC, "2027-01-31T01:00:00+01:00".
std::string FormatLocalIso8601(std::chrono::system_clock::time_point time);

Json ListenerLine(const std::string& key, const Json& record);
Json CallbackLine(const std::string& request, bool success, const Json& record);
Json ErrorLine(Server::ErrorType type, const Server::ErrorData& data);
Json WaitingLine(const std::optional<std::string>& text);

}  // namespace folio::Tools
