/*
 * Checks the conversions of a device GUID between raw bytes, text and Base64, and the form of
 * newly made ones. Fixed values pin down the byte layout, a list of malformed strings pins down
 * what decoding refuses, and random GUIDs are sent through their stored form and back.
 */
#include "user/device_guid.h"

#include <gtest/gtest.h>

#include <set>

namespace folio::testing {
namespace {

using User::DeviceGuid;

// xxxxxxxx-xxxx-4xxx-Vxxx-xxxxxxxxxxxx in lower-case hexadecimal, V one of 8, 9, a, b.
bool IsVersionFourText(const std::string& text) {
    // The length test comes first because the positions 14 and 19 are read in the same condition.
    if (text.size() != 36 || text[14] != '4' ||
        std::string("89ab").find(text[19]) == std::string::npos) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (hyphen ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

TEST(DeviceGuidTest, StoredBase64AndTextUseTheMixedEndianLayout) {
    // The first three groups are stored with their bytes reversed, so 33 22 11 00 reads as
    // 00112233. The last eight bytes are written in order.
    const DeviceGuid guid(DeviceGuid::Bytes{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88,
                                            0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff});
    EXPECT_EQ(guid.ToText(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(guid.ToBase64(), "MyIRAFVEd2aImaq7zN3u/w==");
    const auto decoded = DeviceGuid::FromBase64("MyIRAFVEd2aImaq7zN3u/w==");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bytes(), guid.bytes());
    const auto high = DeviceGuid::FromBase64("/////////0+//////////w==");
    ASSERT_TRUE(high);
    EXPECT_EQ(high->ToText(), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(DeviceGuidTest, OnlyThePaddedBase64OfSixteenBytesDecodes) {
    // The version digit here is 6, which shows that the helper does reject something.
    EXPECT_FALSE(IsVersionFourText("00112233-4455-6677-8899-aabbccddeeff"));
    // Sixteen bytes fill 22 characters with 4 bits to spare. Ending in x instead of w sets one of
    // these spare bits, so that text is refused although its length and padding are right.
    for (const char* text : {"", "MyIRAFVEd2aImaq7zN3u/w", "MyIRAFVEd2aImaq7zN3u/w=",
                             "MyIRAFVEd2aImaq7zN3u/x==", "MyIRAFVEd2aImaq7zN3u*w==",
                             "MyIRAFVEd2aImaq7zN3u/w==AA", "not a token at all, not one"}) {
        EXPECT_FALSE(DeviceGuid::FromBase64(text)) << text;
    }
}

TEST(DeviceGuidTest, NewGuidsAreDistinctVersionFourAndSurviveTheirStoredForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const DeviceGuid guid = DeviceGuid::NewRandom();
        EXPECT_TRUE(IsVersionFourText(guid.ToText())) << guid.ToText();
        const auto back = DeviceGuid::FromBase64(guid.ToBase64());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ToText(), guid.ToText());
        seen.insert(guid.ToText());
    }
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace folio::testing
