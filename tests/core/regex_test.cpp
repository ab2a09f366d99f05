/*
 * Checks Regex on UTF-8 subjects: Unicode word classes, lazy quantifiers, malformed bytes, empty
 * matches and group positions. A bad pattern throws on construction, whereas a search that grows
 * too costly just finds nothing and logs an error.
 */
#include "core/regex.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace folio {
namespace {

// Copies the text of one group out of each match, in order; no match gives an empty vector.
std::vector<std::string> Groups(const Regex& regex, std::string_view subject, size_t group) {
    std::vector<std::string> out;
    regex.ForEach(subject, [&](const Regex::Match& m) { out.emplace_back(m.Group(group)); });
    return out;
}

TEST(RegexTest, UnicodeWordClassAndLazyQuantifiers) {
    struct Case {
        const char* pattern;
        const char* subject;
        size_t group;
        std::vector<std::string> expected;
    };
    // In the first row "{ x }" fails on its blanks and "{}" on the plus. In "img:a:b=c=d" the lazy
    // first group stops at the first colon, so the second takes "a:b" up to the first equals sign.
    const Case cases[] = {
        {R"(\{([\w\d_\-]+?)\})", "{Имя} and {gold-2} but { x } {}", 1, {"Имя", "gold-2"}},
        {R"(\{(.+?)\})", "{a}{b c}", 1, {"a", "b c"}},
        // "." stops at a line feed, so a definition never spans lines.
        {R"((.+?):(.+?)=([^;\n]+);?)", "title:hero={name};back:forest=day\nx:y\n=z", 3,
         {"{name}", "day"}},
        {R"((.+?):(.+?)=([^;\n]+);?)", "img:a:b=c=d", 2, {"a:b"}},
        // \w leaves out combining marks; the word class with them spelled out takes them.
        {R"(\{(\w+)\})", "{e\xCC\x81}", 1, {}},
        {R"(\{([\p{L}\p{Mn}\p{Nd}\p{Pc}]+)\})", "{e\xCC\x81t\xC3\xA9}", 1, {"e\xCC\x81t\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        Regex regex(c.pattern);
        EXPECT_EQ(Groups(regex, c.subject, c.group), c.expected) << c.pattern << " on " << c.subject;
    }
}

TEST(RegexTest, InvalidUtf8NeverStopsMatching) {
    Regex regex(R"(\{([\w\d_\-]+?)\})");
    // Each stray or cut-off sequence sits right before a brace, so skipping one byte too many
    // would lose a match.
    const std::string subject = "\xFF{a}\xC3{b}\xE2\x82{c}";
    EXPECT_EQ(Groups(regex, subject, 1), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RegexTest, EmptyMatchesAdvanceAndGroupsReportPositions) {
    Regex empty("x*");
    int count = 0;
    // The last letter takes two bytes; stepping by bytes instead of characters would count five.
    empty.ForEach("ab\xC3\xA9", [&](const Regex::Match&) { ++count; });
    EXPECT_EQ(count, 4);  // before a, before b, before é, at the end

    Regex optional("(a)|(b)");
    Regex::Match m;
    ASSERT_TRUE(optional.Find("zb", 0, m));
    EXPECT_EQ(m.Start(), 1u);
    EXPECT_EQ(m.End(), 2u);
    // A group that took no part in the match has no position and reads as empty text.
    EXPECT_EQ(m.Start(1), Regex::Match::npos);
    EXPECT_EQ(m.Group(1), "");
    EXPECT_EQ(m.Group(2), "b");
    // Offset 2 is the end of the subject and 5 lies beyond it; both find nothing.
    EXPECT_FALSE(optional.Find("zb", 2, m));
    EXPECT_FALSE(optional.Find("zb", 5, m));
}

TEST(RegexTest, BadPatternThrowsAndMatchLimitIsLogged) {
    EXPECT_THROW(Regex("(unclosed"), RegexError);

    testing::LogCapture log;
    // Nested repeats can split forty letters in a huge number of ways, and the final "!" makes
    // them all fail.
    Regex catastrophic("(a+)+$");
    const std::string subject = std::string(40, 'a') + "!";
    Regex::Match m;
    EXPECT_FALSE(catastrophic.Find(subject, 0, m));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("stopped matching"), std::string::npos);
}

}  // namespace
}  // namespace folio
