#pragma once
// Differences of local date-times that saturate instead of overflowing: the keys' first
// restore moment is the earliest representable one.

#include <limits>

#include "core/clock.h"
#include "user/resource.h"

namespace folio::User {

inline TimeSpan Difference(Clock::TimePoint later, Clock::TimePoint earlier) {
    using Rep = TimeSpan::rep;
    Rep result = 0;
    if (__builtin_sub_overflow(later.time_since_epoch().count(), earlier.time_since_epoch().count(),
                               &result)) {
        return later > earlier ? TimeSpan(std::numeric_limits<Rep>::max())
                               : TimeSpan(std::numeric_limits<Rep>::min());
    }
    return TimeSpan(result);
}

inline Clock::TimePoint SecondsAfter(Clock::TimePoint moment, int32_t seconds) {
    return moment + std::chrono::seconds(seconds);
}

}  // namespace folio::User
