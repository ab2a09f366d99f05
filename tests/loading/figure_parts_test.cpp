/*
 * Checks how a figure key is split into a name and its parts, and how resource names are built
 * from the two. A key has three outcomes: no value for a plain key, a name with parts, or a
 * TableError when a name and colon are followed by no part.
 */
#include "loading/figure_parts.h"

#include <gtest/gtest.h>

#include "story/table_error.h"

namespace folio::Loading {
namespace {

TEST(PartsSpecTest, SplitsNameAndPartsAsTheGrammarSays) {
    struct Case {
        const char* key;
        const char* name;  // null: a plain key
        std::vector<std::string> parts;
    };
    // The name is the last word before the first colon, so "a b: c" gives "b" and "x.y:z" gives
    // "y". A later colon only separates parts, a line break ends the list, and a colon with no
    // name before it leaves a plain key.
    const Case cases[] = {
        {"anna: body, dress_red, hair-2", "anna", {"body", "dress_red", "hair-2"}},
        {"keeper: body, coat_oilskin, hair_tied, face;", "keeper", {"body", "coat_oilskin", "hair_tied", "face"}},
        {"anna", nullptr, {}},
        {"anna_smile", nullptr, {}},
        {"  anna :body", "anna", {"body"}},
        {"a b: c", "b", {"c"}},
        {"x.y:z", "y", {"z"}},
        {"first: a: b", "first", {"a", "b"}},
        {"анна: тело, платье", "анна", {"тело", "платье"}},
        {"a: one\ntwo", "a", {"one"}},
        {": body", nullptr, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = TryParseParts(c.key);
        if (c.name == nullptr) {
            EXPECT_FALSE(parsed.has_value()) << c.key;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.key;
        EXPECT_EQ(parsed->name, c.name) << c.key;
        EXPECT_EQ(parsed->parts, c.parts) << c.key;
    }
}

TEST(PartsSpecTest, ASpecWithoutPartsIsATableError) {
    // The second key has separators but nothing between them, which counts as no parts.
    for (const char* key : {"anna:", "anna: , ;"}) {
        try {
            TryParseParts(key);
            ADD_FAILURE() << key;
        } catch (const Reader::TableError& e) {
            // The message quotes the whole key, not just the name.
            EXPECT_EQ(std::string(e.what()), std::string("[Table Error] Invalid parts format: '") + key + "'");
        }
    }
}

TEST(PartsSpecTest, PartResourceNames) {
    const PartResourceNames names = PartResourceNamesOf("anna", "body");
    EXPECT_EQ(names.specific, "anna_body_part");
    EXPECT_EQ(names.shared, "body_part");
}

}  // namespace
}  // namespace folio::Loading
