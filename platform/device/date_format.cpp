/*
 * Turns a moment into text, or compares two moments by calendar day, in the locale and zone the
 * options name. The three formatting functions differ only in the ICU styles they pick; one shared
 * helper takes the format over, sets the zone and returns UTF-8. Each call builds its ICU objects
 * anew, and a format or calendar that cannot be made gives empty text or false.
 */
#include "platform/device/date_format.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <memory>

namespace folio::Platform {
namespace {

// ICU counts milliseconds, so finer ticks are cut toward zero: 1,234,567 microseconds become 1234.
UDate ToUDate(Clock::TimePoint when) {
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
}

icu::Locale LocaleOf(const DateFormatOptions& options) {
    return options.locale.empty() ? icu::Locale::getDefault() : icu::Locale(options.locale.c_str());
}

// The caller must hand the result to an ICU function that adopts it, or it leaks. An id ICU does
// not know gives its "unknown" zone, which behaves as GMT, not null.
icu::TimeZone* ZoneOf(const DateFormatOptions& options) {
    return options.zone.empty() ? icu::TimeZone::createDefault()
                                : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(options.zone));
}

std::string Formatted(icu::DateFormat* format, Clock::TimePoint when, const DateFormatOptions& options) {
    std::unique_ptr<icu::DateFormat> owned(format);
    if (!owned) {
        return {};
    }
    owned->adoptTimeZone(ZoneOf(options));
    icu::UnicodeString text;
    owned->format(ToUDate(when), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string FormatShortTime(Clock::TimePoint when, const DateFormatOptions& options) {
    return Formatted(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, LocaleOf(options)), when, options);
}

std::string FormatShortDateTime(Clock::TimePoint when, const DateFormatOptions& options) {
    return Formatted(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort,
                                                             LocaleOf(options)),
                     when, options);
}

std::string FormatShortDateMediumTime(Clock::TimePoint when, const DateFormatOptions& options) {
    return Formatted(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kMedium,
                                                             LocaleOf(options)),
                     when, options);
}

// The zone decides the answer: 23:30 and 00:30 UTC in winter are two days in UTC but one in Berlin
// (00:30 and 01:30).
bool IsSameLocalDay(Clock::TimePoint a, Clock::TimePoint b, const DateFormatOptions& options) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(ZoneOf(options), LocaleOf(options), status));
    if (U_FAILURE(status) || !calendar) {
        return false;
    }
    // ICU calls do nothing once status holds a failure, so the single check after both days is
    // enough.
    auto day = [&](Clock::TimePoint t) {
        calendar->setTime(ToUDate(t), status);
        return std::tuple{calendar->get(UCAL_ERA, status), calendar->get(UCAL_YEAR, status),
                          calendar->get(UCAL_DAY_OF_YEAR, status)};
    };
    const auto first = day(a);
    const auto second = day(b);
    return U_SUCCESS(status) && first == second;
}

}  // namespace folio::Platform
