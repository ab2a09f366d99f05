/*
 * Checks how locale names, country codes and time zones become the strings that describe a device,
 * and how DeviceInfo gathers them. Most tests are tables of inputs and exact expected texts, run
 * in a loop with the input printed on failure. Two pieces of state belong to the whole process,
 * the locale variables and ICU's default zone, so the tests that change them hold an object that
 * saves the old value when built and puts it back when destroyed. The DeviceInfo tests pass their
 * own callbacks as sources, which makes the results independent of the machine.
 */
#include "platform/device/culture_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/device/device_info.h"

#include <cstdlib>
#include <iterator>
#include <vector>

namespace folio::testing {
namespace {

using namespace Platform;

TEST(CultureInfoTest, LocaleNamesGiveCountryAndLanguageCodes) {
    struct Case {
        const char* name;
        std::optional<std::string> country;
        std::optional<std::string> language;
    };
    // Codeset and modifier are cut off and case is normalised: "pt_br.utf8@x" gives "BR" and "pt".
    // A missing country leaves the language valid, as "ru" shows, while "C" and "POSIX" name no
    // language even with a codeset behind them.
    const Case cases[] = {
        {"de_DE.UTF-8", "DE", "de"},
        {"en_US", "US", "en"},
        {"pt_br.utf8@x", "BR", "pt"},
        {"ru", std::nullopt, "ru"},
        {"C", std::nullopt, std::nullopt},
        {"POSIX", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"C.UTF-8", std::nullopt, std::nullopt},
        {"1x_ZZZ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const LocaleCodes codes = ParseLocaleName(c.name);
        EXPECT_EQ(codes.country, c.country) << c.name;
        EXPECT_EQ(codes.language, c.language) << c.name;
    }
}

// Sets the locale variables for one test and restores them after.
class LocaleEnvironment {
public:
    // Copies each value before unsetting it, because the pointer from getenv may stop being valid
    // once the environment changes. An unset variable is kept as nullopt, distinct from one set to
    // an empty string. One entry is added per name, in the order of NAMES, and the destructor
    // relies on those matching indexes.
    LocaleEnvironment() {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            saved_.emplace_back(value != nullptr ? std::optional<std::string>(value)
                                                 : std::nullopt);
            ::unsetenv(name);
        }
    }
    ~LocaleEnvironment() {
        for (size_t i = 0; i < std::size(NAMES); ++i) {
            if (saved_[i]) {
                ::setenv(NAMES[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(NAMES[i]);
            }
        }
    }
    static constexpr const char* NAMES[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::vector<std::optional<std::string>> saved_;
};

// The variables are added from weakest to strongest without removing the earlier ones, so each
// step shows that the new one wins over those already set.
TEST(CultureInfoTest, TheProcessLocaleIsTakenInPosixOrder) {
    LocaleEnvironment environment;
    EXPECT_EQ(ReadProcessLocale().language, std::nullopt);
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(ReadProcessLocale().country, "FR");
    ::setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
    EXPECT_EQ(ReadProcessLocale().language, "it");
    ::setenv("LC_ALL", "C", 1);
    // "C" in LC_ALL hides the Italian and French values below it; it does not fall through to
    // them.
    EXPECT_EQ(ReadProcessLocale().language, std::nullopt);
    ::setenv("LC_ALL", "", 1);
    // An empty LC_ALL counts as unset, so LC_MESSAGES decides again.
    EXPECT_EQ(ReadProcessLocale().language, "it");
}

TEST(CultureInfoTest, RegionsHaveEnglishCountryAndCurrencyNames) {
    struct Case {
        const char* code;
        const char* name;
        const char* english;
        const char* currency;
    };
    const Case cases[] = {
        {"DE", "DE", "Germany", "Euro"},
        {"us", "US", "United States", "US Dollar"},
        {"JP", "JP", "Japan", "Japanese Yen"},
    };
    for (const Case& c : cases) {
        // The code is accepted in either case, and the name comes back in capitals: "us" gives
        // "US".
        const std::optional<RegionInfo> region = MakeRegionInfo(c.code);
        ASSERT_TRUE(region) << c.code;
        EXPECT_EQ(region->name, c.name);
        EXPECT_EQ(region->englishName, c.english);
        EXPECT_EQ(region->currencyEnglishName, c.currency);
    }
}

// Covers a missing code, a well-formed code that names nothing ("QQ", "qq") and malformed ones
// ("1", "", "x"). All of them must end in a complete record, so that callers need no check of
// their own.
TEST(CultureInfoTest, UnknownOrUnreadableCodesFallBackToUsAndEn) {
    for (const std::optional<std::string>& code :
         {std::optional<std::string>(), std::optional<std::string>("QQ"),
          std::optional<std::string>("1"), std::optional<std::string>("")}) {
        EXPECT_EQ(RegionOrFallback(code).name, "US");
        EXPECT_EQ(RegionOrFallback(code).englishName, "United States");
    }
    for (const std::optional<std::string>& code :
         {std::optional<std::string>(), std::optional<std::string>("qq"),
          std::optional<std::string>("x")}) {
        const CultureInfo culture = CultureOrFallback(code);
        EXPECT_EQ(culture.name, "EN");
        EXPECT_EQ(culture.twoLetterIsoLanguageName, "en");
        EXPECT_EQ(culture.englishName, "English");
    }
    // A known language must not be caught by the fallback.
    const CultureInfo german = CultureOrFallback("de");
    EXPECT_EQ(german.twoLetterIsoLanguageName, "de");
    EXPECT_EQ(german.englishName, "German");
}

TEST(CultureInfoTest, UtcOffsetsAreSignedHoursAndMinutes) {
    // The sign stands for the whole offset, and hours and minutes come from its magnitude: -330 is
    // 5 * 60 + 30 below zero, so "-05:30". Rounding the hours down instead would give -6.
    const std::pair<int, const char*> cases[] = {
        {0, "+00:00"},   {180, "+03:00"},  {-330, "-05:30"},
        {345, "+05:45"}, {-720, "-12:00"}, {840, "+14:00"},
    };
    for (const auto& [minutes, text] : cases) {
        EXPECT_EQ(FormatUtcOffset(std::chrono::minutes(minutes)), text) << minutes;
    }
}

TEST(DeviceInfoTest, TheLocaleIsReadOnceAndAnUnreadableOneGivesTheFallbacks) {
    int reads = 0;
    DeviceInfo::Sources sources;
    // The counter is captured by reference, so it counts calls even if DeviceInfo works on a copy
    // of the sources.
    sources.locale = [&reads] {
        ++reads;
        return LocaleCodes{};
    };
    DeviceInfo device(sources);
    EXPECT_EQ(device.region().name, "US");
    EXPECT_EQ(device.culture().name, "EN");
    EXPECT_EQ(device.region().name, "US");
    // Three getter calls over both region and culture share a single read.
    EXPECT_EQ(reads, 1);
}

TEST(DeviceInfoTest, ScreensAndTheirDiagonal) {
    // The diagonal in pixels divided by the density: the root of 1080² + 1920² is about 2202.9,
    // and over 480 that is 4.59.
    EXPECT_NEAR(DiagonalInches({1080, 1920, 480}), 4.59f, 0.01f);
    EXPECT_NEAR(DiagonalInches({1600, 2560, 320}), 9.43f, 0.01f);
    // A density of zero gives zero and not the infinity a plain division would yield.
    EXPECT_EQ(DiagonalInches({1080, 1920, 0}), 0.0f);

    DeviceInfo::Sources sources;
    sources.appVersion = "1.2.3";
    DeviceInfo headless(sources);
    const DeviceDescription description = headless.Describe();
    // With no screen source set, the description reports 720 by 1280.
    EXPECT_EQ(description.screen.width, 720);
    EXPECT_EQ(description.screen.height, 1280);
    EXPECT_EQ(description.version, "1.2.3");
    // These texts depend on the machine running the test, so only their presence is checked.
    EXPECT_FALSE(description.platform.empty());
    EXPECT_FALSE(description.operatingSystem.empty());
    EXPECT_FALSE(description.device.empty());

    sources.screen = [] { return ScreenMetrics{1600, 2560, 320}; };
    EXPECT_EQ(DeviceInfo(sources).Describe().screen.width, 1600);
}

}  // namespace
}  // namespace folio::testing

namespace folio::testing {
namespace {

// The device's zone as ICU holds it, replaced for one test.
class ZoneTest : public ::testing::Test {
protected:
    // createDefault returns a copy that the caller owns. The destructor hands that copy to
    // adoptDefault, which takes ownership, so saved_ must not be deleted here.
    ZoneTest() : saved_(icu::TimeZone::createDefault()) {}
    ~ZoneTest() override { icu::TimeZone::adoptDefault(saved_); }
    void Use(const char* zone) {
        // ICU also takes over the new zone. An unknown identifier would not fail here but yield a
        // zone with no offset, so a misspelt name shows up as a wrong text.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString(zone)));
    }

private:
    icu::TimeZone* saved_;
};

TEST_F(ZoneTest, TheOffsetFollowsTheZoneAndItsDaylightSavingTime) {
    using std::chrono::sys_days;
    using namespace std::chrono;
    // sys_days is midnight UTC, so both moments are noon UTC, far from any day boundary or clock
    // change.
    const Clock::TimePoint winter = sys_days(year(2026) / January / 15) + hours(12);
    const Clock::TimePoint summer = sys_days(year(2026) / July / 15) + hours(12);
    struct Case {
        const char* zone;
        Clock::TimePoint when;
        const char* text;
    };
    // New York appears twice to show that the moment matters, not just the zone. St John's is the
    // negative half-hour case: -210 minutes must read "-03:30".
    const Case cases[] = {
        {"Etc/UTC", winter, "+00:00"},          {"Asia/Kolkata", winter, "+05:30"},
        {"America/New_York", winter, "-05:00"}, {"America/New_York", summer, "-04:00"},
        {"America/St_Johns", winter, "-03:30"}, {"Europe/Moscow", summer, "+03:00"},
    };
    for (const Case& c : cases) {
        Use(c.zone);
        EXPECT_EQ(Platform::FormatUtcOffset(Platform::LocalUtcOffset(c.when)), c.text) << c.zone;
    }
}

}  // namespace
}  // namespace folio::testing
