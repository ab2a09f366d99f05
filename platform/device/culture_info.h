#pragma once
// Region and culture of the device, as the server's device description and the language
// choice need them: English names from ICU, fixed fallbacks ("US", "EN") when the locale
// cannot be read or names nothing ICU knows.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace folio::Platform {

inline constexpr std::string_view FALLBACK_REGION = "US";
inline constexpr std::string_view FALLBACK_CULTURE = "EN";

struct RegionInfo {
    // Two upper-case letters ("DE").
    std::string name;
    std::string englishName;          // "Germany"
    std::string currencyEnglishName;  // "Euro"
};

struct CultureInfo {
    // The code it was made from ("de", or the fallback "EN").
    std::string name;
    // Lower case ("de"): the device language of the interface texts.
    std::string twoLetterIsoLanguageName;
    std::string englishName;  // "German"
};

// The country and language codes of a locale; each none when it was not given.
struct LocaleCodes {
    std::optional<std::string> country;
    std::optional<std::string> language;
};

// "de_DE.UTF-8@euro" -> {DE, de}; "C" and "POSIX" name no locale.
LocaleCodes ParseLocaleName(std::string_view name);
// The process locale as POSIX orders it: LC_ALL, then LC_MESSAGES, then LANG.
LocaleCodes ReadProcessLocale();

// None for a code ICU does not know as a region (or language).
std::optional<RegionInfo> MakeRegionInfo(std::string_view countryCode);
std::optional<CultureInfo> MakeCultureInfo(std::string_view languageCode);
// With the fallbacks applied.
RegionInfo RegionOrFallback(const std::optional<std::string>& countryCode);
CultureInfo CultureOrFallback(const std::optional<std::string>& languageCode);

// "+03:00", "-05:30", "+00:00".
std::string FormatUtcOffset(std::chrono::minutes offset);
// The offset of the device's time zone from UTC at `when` (daylight saving included).
std::chrono::minutes LocalUtcOffset(Clock::TimePoint when);

}  // namespace folio::Platform
