/*
 * Checks the text helpers: strict integer parsing, trimming and blank tests by Unicode white
 * space, case mapping, and stepping through UTF-8 by code point. Bytes that are not valid UTF-8
 * must come through unchanged.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace folio::text {
namespace {

TEST(Text, ParseInt32) {
    struct Case {
        const char* input;
        std::optional<int32_t> expected;
    };
    // White space around the number and a leading sign are accepted, but anything else left over
    // gives none. One past either end of the 32-bit range also gives none instead of wrapping.
    const Case cases[] = {
        {"12", 12},
        {" 15 ", 15},
        {"-5", -5},
        {"+5", 5},
        {"05", 5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"5 apples", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInt32(c.input), c.expected) << c.input;
    }
}

TEST(Text, TrimAndBlankFollowUnicodeWhiteSpace) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim("\u00A0\u3000x\u2003"), "x");
    EXPECT_EQ(Trim("\xC3"), "\xC3");  // a lone invalid byte is kept
    EXPECT_TRUE(IsBlank(" \t\r\n\u00A0"));
    EXPECT_FALSE(IsBlank(" . "));
    EXPECT_TRUE(IsBlankOrNone(std::optional<std::string>()));
}

TEST(Text, CaseMappingKeepsEverythingButLetters) {
    EXPECT_EQ(ToUpper("dl"), "DL");
    EXPECT_EQ(ToLower(" Forest_1"), " forest_1");
    EXPECT_EQ(ToUpper("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");                // été -> ÉTÉ
    EXPECT_EQ(ToLower("\xD0\x9B\xD0\x95\xD0\xA1"), "\xD0\xBB\xD0\xB5\xD1\x81");  // ЛЕС -> лес
    // The literals are split because "b" is a hex digit and would otherwise become part of the
    // escape before it.
    EXPECT_EQ(ToUpper("a\xFF"
                      "b"),
              "A\xFF"
              "B");
    // Only case is ignored: the leading blank has to be present on both sides.
    EXPECT_TRUE(EqualsIgnoreCase(" GoTo", " goto"));
    EXPECT_TRUE(EqualsIgnoreCase("{VALUE}", "{value}"));
    EXPECT_FALSE(EqualsIgnoreCase("{value", "{value}"));
}

TEST(Text, LetterOrDigitAndDecoding) {
    EXPECT_TRUE(IsLetterOrDigit('a'));
    EXPECT_TRUE(IsLetterOrDigit('7'));
    EXPECT_FALSE(IsLetterOrDigit('_'));
    EXPECT_TRUE(IsLetterOrDigit(U'\u0436'));   // Cyrillic zhe
    EXPECT_FALSE(IsLetterOrDigit(U'\u2014'));  // em dash
    std::string s = "x\u0436";
    // Decoding backwards from the end must step over the trailing byte to the lead byte, hence a
    // length of two.
    EXPECT_EQ(DecodeBefore(s, s.size()).value, U'\u0436');
    EXPECT_EQ(DecodeBefore(s, s.size()).length, 2u);
    // The characters take one, two and four bytes, yet count as three.
    EXPECT_EQ(CodePointCount("h\u00e9\U0001F600"), 3u);
}

}  // namespace
}  // namespace folio::text
