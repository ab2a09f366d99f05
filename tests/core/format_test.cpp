/*
 * Checks text formatting through Format, which fills numbered placeholders from a list of mixed
 * values, and FormatValue, which renders a single value under a format such as P2.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace folio {
namespace {

TEST(FormatTest, ItemsBracesAndNumberFormats) {
    struct Case {
        const char* format;
        std::string expected;
    };
    const std::string_view text = "Take";
    // A half rounds away from zero, so -0.5 under F0 gives -1, and a percentage is scaled first:
    // 0.1234 becomes 12.34.
    const Case cases[] = {
        {"{0}", "Take"},
        {"{0} {1}", "Take 5"},
        {"{1}{0}{1}", "5Take5"},
        {"{{0}} is {0}", "{0} is Take"},
        {"}}{{", "}{"},
        {"{0:F2}", "Take"},  // a text ignores the number format
        {"{1:F2}", "5.00"},
        {"{2:P2}", "12.34 %"},
        {"{2:P}", "12.34 %"},
        {"{3:F2}", "-0.50"},
        {"{3:F0}", "-1"},
        {"{1:D3}", "005"},
        {"{4:N0}", "1,234,567"},
        {"{2}", "0.1234"},
        {"{1:X9}", "5"},  // an unknown format shows the plain value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.format, {text, int64_t{5}, 0.1234, -0.5, int64_t{1234567}}), c.expected) << c.format;
    }
}

TEST(FormatTest, UnknownIndicesAndLoneBracesStayAsWritten) {
    // In the last case the first two braces collapse into one literal brace, and the rest, "{0",
    // stays because it is never closed.
    const char* cases[] = {"{5}", "{", "}", "a { b", "a } b", "{0", "{x}", "{-1}", "{}", "{0:F2", "{{{0"};
    const char* expected[] = {"{5}", "{", "}", "a { b", "a } b", "{0", "{x}", "{-1}", "{}", "{0:F2", "{{0"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Format(cases[i], {int64_t{1}}), expected[i]) << cases[i];
    }
    EXPECT_EQ(Format("{0}", {}), "{0}");
}

TEST(FormatTest, PercentagesOfTheShutter) {
    EXPECT_EQ(FormatValue(0.5, "P2"), "50.00 %");
    EXPECT_EQ(FormatValue(0.42, "P2"), "42.00 %");
    EXPECT_EQ(FormatValue(1.0, "P2"), "100.00 %");
    EXPECT_EQ(FormatValue(0.0, "P2"), "0.00 %");
    // 0.00005 times 100 is 0.005, a tie at the second decimal.
    EXPECT_EQ(FormatValue(0.00005, "P2"), "0.01 %");  // half away from zero
    EXPECT_EQ(FormatValue(std::numeric_limits<double>::quiet_NaN(), "F2"), "NaN");
}

}  // namespace
}  // namespace folio
