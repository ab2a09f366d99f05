#include "story/csv.h"

#include <gtest/gtest.h>

namespace folio::Reader {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(CSV, ReadsTheTableDialect) {
    struct Case {
        const char* name;
        std::string text;
        Rows expected;
    };
    const Case cases[] = {
        {"empty text gives one row with one empty cell", "", {{""}}},
        {"final line feed gives a last empty row", "a,b\n", {{"a", "b"}, {""}}},
        {"empty line inside", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"carriage returns stay in the last cell", "a,b\r\nc,\r", {{"a", "b\r"}, {"c", "\r"}}},
        {"quoted commas and line feeds", "\"x,y\nz\",w", {{"x,y\nz", "w"}}},
        {"doubled quote inside quotes", "\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}},
        {"quote inside an unquoted cell opens a section", "x\"y\"z", {{"xyz"}}},
        {"quote after a closed section reopens it", "\"ab\"x\"y", {{"abx\"y"}}},
        {"quoted empty cell", "\"\",a", {{"", "a"}}},
        {"control characters dropped, tabs kept", std::string("a\x01\tb\x7F" "c,\x1B"), {{"a\tbc", ""}}},
        {"C1 controls dropped, NEL kept", "a\xC2\x80" "b\xC2\x85" "c\xC2\xA0", {{"ab\xC2\x85" "c\xC2\xA0"}}},
        {"rows may differ in length", "a\nb,c,d", {{"a"}, {"b", "c", "d"}}},
        {"unterminated quote runs to the end", "\"a,b\nc", {{"a,b\nc"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSV::GetRows(c.text), c.expected) << c.name;
    }
}

TEST(CSV, IteratorIsLazyAndEndsAfterTheLastRow) {
    std::string text = "1,\"a\"\"b\"\n2,c";
    CSV::RowReader reader = CSV::GetRowsIterator(text);
    ASSERT_TRUE(reader.Next());
    ASSERT_EQ(reader.row().size(), 2u);
    EXPECT_EQ(reader.row()[1], "a\"b");
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.row()[1], "c");
    EXPECT_FALSE(reader.Next());
    EXPECT_FALSE(reader.Next());
}

}  // namespace
}  // namespace folio::Reader
