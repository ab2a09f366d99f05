#pragma once
// Local dates and times as the interface shows them, in the culture's own formats (ICU):
// short time ("5:07 PM", "17:07"), short date and time, short date and medium time (the
// diagnostics log). The locale and the time zone default to the device's; tests fix them.

#include <string>

#include "core/clock.h"

namespace folio::Platform {

struct DateFormatOptions {
    // An ICU locale name ("en_US", "ru"); empty for the device's.
    std::string locale;
    // An ICU zone id ("Europe/Berlin", "UTC"); empty for the device's.
    std::string zone;
};

std::string FormatShortTime(Clock::TimePoint when, const DateFormatOptions& options = {});
std::string FormatShortDateTime(Clock::TimePoint when, const DateFormatOptions& options = {});
std::string FormatShortDateMediumTime(Clock::TimePoint when, const DateFormatOptions& options = {});
// Both moments fall on the same calendar day in the zone.
bool IsSameLocalDay(Clock::TimePoint a, Clock::TimePoint b, const DateFormatOptions& options = {});

}  // namespace folio::Platform
