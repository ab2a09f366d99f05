/*
 * Turns locale names and short language or country codes into English-language region and culture
 * descriptions using ICU, and works out and prints the local UTC offset. Locale text is first
 * split into a language and a country, each left empty when it is not plain ASCII letters of the
 * right length. The Make functions look such codes up and return nothing when ICU has no English
 * name, and the OrFallback functions turn that into a fixed default. No state is kept between
 * calls, but results depend on the process environment and ICU's default time zone.
 */
#include "platform/device/culture_info.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/ucurr.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace folio::Platform {
namespace {

// Compares explicit ranges, so the C locale has no say and any byte of a multi-byte UTF-8
// character is refused.
bool IsAsciiLetters(std::string_view text, size_t minLength, size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength) {
        return false;
    }
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            return false;
        }
    }
    return true;
}

std::string AsciiCase(std::string_view text, bool upper) {
    std::string result(text);
    for (char& c : result) {
        if (upper && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!upper && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Returns an empty string when ICU knows no currency for the country; MakeRegionInfo still
// succeeds then.
std::string CurrencyEnglishName(const std::string& country) {
    UErrorCode status = U_ZERO_ERROR;
    // Room for a three-letter currency code and its terminator.
    UChar code[4] = {};
    const std::string locale = "und_" + country;
    ucurr_forLocale(locale.c_str(), code, 4, &status);
    if (U_FAILURE(status) || code[0] == 0) {
        return {};
    }
    UBool isChoiceFormat = false;
    int32_t length = 0;
    // Clears any warning the first lookup left, so the check below judges only the name lookup.
    status = U_ZERO_ERROR;
    const UChar* name =
        ucurr_getName(code, "en", UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || name == nullptr) {
        return {};
    }
    return ToUtf8(icu::UnicodeString(name, length));
}

}  // namespace

// "en_us.UTF-8" is cut to "en_us" and gives "en" and "US"; "C.UTF-8" gives two empty codes. The
// parts are checked separately, so a bad country still leaves the language.
LocaleCodes ParseLocaleName(std::string_view name) {
    LocaleCodes codes;
    // language[_territory][.codeset][@modifier]
    const size_t end = name.find_first_of(".@");
    std::string_view base = name.substr(0, end);
    if (base.empty() || base == "C" || base == "POSIX") {
        return codes;
    }
    const size_t separator = base.find_first_of("_-");
    const std::string_view language = base.substr(0, separator);
    if (IsAsciiLetters(language, 2, 3)) {
        codes.language = AsciiCase(language, false);
    }
    if (separator != std::string_view::npos) {
        const std::string_view country = base.substr(separator + 1);
        if (IsAsciiLetters(country, 2, 2)) {
            codes.country = AsciiCase(country, true);
        }
    }
    return codes;
}

// The first variable that is set and not empty decides, even if it parses to nothing: LC_ALL=C
// hides LANG=de_DE.
LocaleCodes ReadProcessLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return ParseLocaleName(value);
        }
    }
    return {};
}

std::optional<RegionInfo> MakeRegionInfo(std::string_view countryCode) {
    if (!IsAsciiLetters(countryCode, 2, 2)) {
        return std::nullopt;
    }
    RegionInfo region;
    region.name = AsciiCase(countryCode, true);
    icu::UnicodeString display;
    icu::Locale("", region.name.c_str()).getDisplayCountry(icu::Locale::getEnglish(), display);
    region.englishName = ToUtf8(display);
    // ICU echoes a code it has no name for.
    if (region.englishName.empty() || region.englishName == region.name) {
        return std::nullopt;
    }
    region.currencyEnglishName = CurrencyEnglishName(region.name);
    return region;
}

std::optional<CultureInfo> MakeCultureInfo(std::string_view languageCode) {
    if (!IsAsciiLetters(languageCode, 2, 3)) {
        return std::nullopt;
    }
    CultureInfo culture;
    // Keeps the caller's letter case, while the lookups use the lowered copy: "EN" stays "EN" here
    // but yields "en" below.
    culture.name = std::string(languageCode);
    const std::string lower = AsciiCase(languageCode, false);
    icu::Locale locale(lower.c_str());
    culture.twoLetterIsoLanguageName = lower.size() == 2 ? lower : std::string();
    if (culture.twoLetterIsoLanguageName.empty()) {
        // A three-letter code names its two-letter form when one exists.
        const char* language = locale.getLanguage();
        culture.twoLetterIsoLanguageName = language != nullptr ? language : lower;
    }
    icu::UnicodeString display;
    locale.getDisplayLanguage(icu::Locale::getEnglish(), display);
    culture.englishName = ToUtf8(display);
    // ICU hands back the code itself when it has no name, so an echo counts as unknown.
    if (culture.englishName.empty() || culture.englishName == lower) {
        return std::nullopt;
    }
    return culture;
}

RegionInfo RegionOrFallback(const std::optional<std::string>& countryCode) {
    if (countryCode) {
        if (std::optional<RegionInfo> region = MakeRegionInfo(*countryCode)) {
            return *region;
        }
    }
    // Dereferenced unchecked: FALLBACK_REGION must be a code MakeRegionInfo accepts. The same
    // holds for FALLBACK_CULTURE below.
    return *MakeRegionInfo(FALLBACK_REGION);
}

CultureInfo CultureOrFallback(const std::optional<std::string>& languageCode) {
    if (languageCode) {
        if (std::optional<CultureInfo> culture = MakeCultureInfo(*languageCode)) {
            return *culture;
        }
    }
    return *MakeCultureInfo(FALLBACK_CULTURE);
}

std::string FormatUtcOffset(std::chrono::minutes offset) {
    const bool negative = offset.count() < 0;
    // The sign is taken off first, since division and remainder would both carry it: -210 becomes
    // 210, then 3 and 30, printed "-03:30".
    const long long total = negative ? -offset.count() : offset.count();
    char text[48];
    std::snprintf(text, sizeof text, "%c%02lld:%02lld", negative ? '-' : '+', total / 60,
                  total % 60);
    return text;
}

std::chrono::minutes LocalUtcOffset(Clock::TimePoint when) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    // False marks the time as UTC rather than local wall time. Raw and daylight offsets come back
    // separately in milliseconds: 3600000 plus 3600000 makes 120 minutes.
    zone->getOffset(static_cast<UDate>(milliseconds.count()), false, raw, daylight, status);
    if (U_FAILURE(status)) {
        return std::chrono::minutes(0);
    }
    return std::chrono::duration_cast<std::chrono::minutes>(
        std::chrono::milliseconds(static_cast<int64_t>(raw) + daylight));
}

}  // namespace folio::Platform
