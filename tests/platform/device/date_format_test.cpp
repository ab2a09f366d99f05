/*
 * Checks the formatting of a moment as text for a given locale and zone, the same-day comparison,
 * and two small device queries: keyboard height and the choice of texture format. The date tests
 * share one fixed moment and pass locale and zone explicitly, so the settings of the machine do
 * not enter into the results.
 */
#include "platform/device/date_format.h"

#include <gtest/gtest.h>

#include "platform/device/device_info.h"
#include "platform/sdl/services.h"

namespace folio::Platform {
namespace {

using namespace std::chrono;

// 2027-01-15 17:07:09 UTC.
const Clock::TimePoint AFTERNOON = sys_days{year{2027} / January / 15} + hours{17} + minutes{7} + seconds{9};

TEST(DateFormatTest, ShortAndMediumFormatsFollowTheCultureAndZone) {
    struct Case {
        DateFormatOptions options;
        std::string time;
        std::string dateTime;
        std::string dateMediumTime;
    };
    // Tokyo is nine hours ahead of UTC, so 17:07 becomes 02:07 on the 16th: the date must be
    // converted along with the time.
    const Case cases[] = {
        {{"en_US", "UTC"}, "5:07\u202fPM", "1/15/27, 5:07\u202fPM", "1/15/27, 5:07:09\u202fPM"},
        {{"ru", "UTC"}, "17:07", "15.01.2027, 17:07", "15.01.2027, 17:07:09"},
        {{"de", "Asia/Tokyo"}, "02:07", "16.01.27, 02:07", "16.01.27, 02:07:09"},
    };
    for (const Case& c : cases) {
        // Older ICU data put an ordinary space before "PM"; both are the culture's form.
        auto plain = [](std::string s) {
            // U+202F takes three bytes in UTF-8, hence the length of 3. Each pass removes one
            // occurrence, so the loop ends.
            for (size_t at; (at = s.find("\u202f")) != std::string::npos;) {
                s.replace(at, 3, " ");
            }
            return s;
        };
        EXPECT_EQ(plain(FormatShortTime(AFTERNOON, c.options)), plain(c.time)) << c.options.locale;
        EXPECT_EQ(plain(FormatShortDateTime(AFTERNOON, c.options)), plain(c.dateTime)) << c.options.locale;
        EXPECT_EQ(plain(FormatShortDateMediumTime(AFTERNOON, c.options)), plain(c.dateMediumTime)) << c.options.locale;
    }
}

TEST(DateFormatTest, TheSameDayDependsOnTheZone) {
    const Clock::TimePoint lateEvening = AFTERNOON + hours{6};  // 23:07 UTC
    EXPECT_TRUE(IsSameLocalDay(AFTERNOON, lateEvening, {"en", "UTC"}));
    EXPECT_FALSE(IsSameLocalDay(AFTERNOON, lateEvening, {"en", "Europe/Moscow"}));  // 02:07 next day
    // The same time of day 24 hours later is a different day.
    EXPECT_FALSE(IsSameLocalDay(AFTERNOON, AFTERNOON + hours{24}, {"en", "UTC"}));
}

class FakeKeyboard final : public IScreenKeyboard {
public:
    bool visible() const override { return shown; }
    // The fraction lets the test below see that the height comes back as a whole number, 612.
    float height() const override { return shown ? 612.4f : 0; }
    bool shown = false;
};

TEST(DeviceInfoTest, KeyboardHeightAndTextureFormats) {
    FakeKeyboard keyboard;
    // A missing keyboard and a hidden one both count as height 0.
    EXPECT_EQ(GetKeyboardHeight(nullptr, true), 0);
    EXPECT_EQ(GetKeyboardHeight(&keyboard, false), 0);
    keyboard.shown = true;
    EXPECT_EQ(GetKeyboardHeight(&keyboard, false), 612);
    EXPECT_EQ(GetKeyboardHeight(&keyboard, true), 612);

    // With no compressed formats given as supported, the answer is uncompressed whatever the first
    // argument says.
    EXPECT_EQ(GetSupportedTextureFormat(true), TextureFormat::RGBA32);
    EXPECT_EQ(GetSupportedTextureFormat(false), TextureFormat::RGBA32);
    // The remaining calls withdraw one capability after another, and the result steps down from
    // ETC2_RGBA8 to ETC2_RGB to ETC_RGB4.
    EXPECT_EQ(GetSupportedTextureFormat(true, {true, true, true}), TextureFormat::ETC2_RGBA8);
    EXPECT_EQ(GetSupportedTextureFormat(false, {false, true, true}), TextureFormat::ETC2_RGB);
    EXPECT_EQ(GetSupportedTextureFormat(false, {false, false, true}), TextureFormat::ETC_RGB4);
}

}  // namespace
}  // namespace folio::Platform
