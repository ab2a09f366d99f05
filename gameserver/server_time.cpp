/*
 * Converts between clock times, unix seconds and the protocol's UTC texts, with the C++20 calendar
 * types and no use of the local time zone.
 */
#include "gameserver/server_time.h"

#include <cstdio>

namespace folio::GameServer {

int64_t UnixSeconds(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

std::string FormatUtc(int64_t unixSeconds) {
    using namespace std::chrono;
    const sys_seconds moment{seconds(unixSeconds)};
    // Rounds down also before 1970: -1 falls on 1969-12-31 and leaves 23:59:59, where a plain cast
    // would give day 0 and a negative time.
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{moment - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::optional<int64_t> ParseUtc(std::string_view text) {
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    const std::string copy(text);
    const int read = std::sscanf(copy.c_str(), "%4d-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi,
                                 &s, &tail);
    // Trailing text fills tail and makes the count 7, so it is refused. A date alone gives 3 and
    // needs all ten characters, so "2024-1-5" is refused.
    if (!(read == 6 || (read == 3 && copy.size() == 10))) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year(y), month(mo), day(d)};
    // sscanf checks only digits; ok() turns away dates such as 2023-02-29.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    return UnixSeconds(sys_days(date)) + h * 3600 + mi * 60 + s;
}

}  // namespace folio::GameServer
