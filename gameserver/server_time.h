#pragma once
// Times as the protocol writes them: UTC "yyyy-MM-dd HH:mm:ss" texts and whole unix seconds;
// the server's day starts at midnight UTC.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folio::GameServer {

using TimePoint = std::chrono::system_clock::time_point;

int64_t UnixSeconds(TimePoint time);
std::string FormatUtc(int64_t unixSeconds);
// "yyyy-MM-dd HH:mm:ss" (or "yyyy-MM-dd") read as UTC; none when it is not one.
std::optional<int64_t> ParseUtc(std::string_view text);

constexpr int64_t SECONDS_PER_DAY = 86400;
inline int64_t DayNumber(int64_t unixSeconds) {
    return unixSeconds >= 0 ? unixSeconds / SECONDS_PER_DAY
                            : -((-unixSeconds + SECONDS_PER_DAY - 1) / SECONDS_PER_DAY);
}
inline int64_t NextMidnight(int64_t unixSeconds) {
    return (DayNumber(unixSeconds) + 1) * SECONDS_PER_DAY;
}

}  // namespace folio::GameServer
