#pragma once
// Server date-times: UTC, no zone suffix, culture-neutral ("2027-01-31 18:30:00").

#include <chrono>
#include <optional>
#include <string_view>

namespace folio::Server {

// Accepts year-month-day (with "-" or "/"), optionally followed by " " or "T" and
// hours:minutes[:seconds[.fraction]], optionally ended by "Z". None for anything else,
// including impossible dates and times.
std::optional<std::chrono::system_clock::time_point> ParseUtcTime(std::string_view text);

}  // namespace folio::Server
