/*
 * Checks which texts ParseUtcTime turns into a time point and which it answers with nullopt.
 */
#include "server/utc_time.h"

#include <gtest/gtest.h>

namespace folio::Server {
namespace {

using namespace std::chrono;

// Missing parts count as zero, so a bare date means midnight. Fractions are cut off, not rounded:
// 23:59:59.999 gives 23:59:59.
TEST(ParseUtcTime, ReadsInvariantUtcDateTimes) {
    const auto day = sys_days(year(2027) / 1 / 31);
    const struct {
        std::string_view text;
        system_clock::time_point expected;
    } cases[] = {
        {"2027-01-31 00:00:00", day},
        {"2027-01-31 18:30:05", day + hours(18) + minutes(30) + seconds(5)},
        {"2027-01-31T18:30:05Z", day + hours(18) + minutes(30) + seconds(5)},
        {"2027-01-31 8:30", day + hours(8) + minutes(30)},
        {"2027/1/31 23:59:59.999", day + hours(23) + minutes(59) + seconds(59)},
        {"2027-01-31", day},
        {"2024-02-29 12:00:00", sys_days(year(2024) / 2 / 29) + hours(12)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseUtcTime(c.text), c.expected) << c.text;
    }
}

// Near misses matter most here: February 29 outside a leap year, hour 24, an offset other than Z,
// mixed separators and a leading blank.
TEST(ParseUtcTime, RefusesAnythingElse) {
    for (std::string_view text :
         {"", "soon", "2027-13-01 00:00:00", "2023-02-29", "2027-01-31 24:00:00",
          "2027-01-31 10:60", "2027-01-31 10:00:00+02:00", "27-01-31", "2027-01-31 10",
          "2027-01/31", " 2027-01-31"}) {
        EXPECT_EQ(ParseUtcTime(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace folio::Server
