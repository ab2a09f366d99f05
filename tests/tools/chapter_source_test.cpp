// What folio-preview --watch reads back from the author's files: the checks that decide
// whether an edit reaches the reader, the problem lines, and the page a reload reopens.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/platform/storage/temp_dir.h"
#include "tools/preview/chapter_source.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;
using Preview::ChapterCheck;
using Preview::PreviewInputs;

// The result is the largest id that is not above the page on screen. With pages 1, 2, 5 and 8,
// page 6 reopens 5 and page 100 reopens 8. With pages 3 and 4, page 2 has nothing before it and
// gives 0, as does an empty list.
TEST(ReopenPageId, ThePageOnScreenOrTheNearestEarlierOne) {
    struct Case {
        std::vector<int32_t> ids;
        int32_t onScreen;
        int32_t reopened;
    };
    const Case cases[] = {
        {{1, 2, 5, 8}, 5, 5},   {{1, 2, 5, 8}, 6, 5}, {{1, 2, 5, 8}, 1, 1},
        {{1, 2, 5, 8}, 100, 8}, {{3, 4}, 2, 0},       {{}, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Preview::ReopenPageId(c.ids, c.onScreen), c.reopened) << "page " << c.onScreen;
    }
}

class ChapterSourceTest : public ::testing::Test {
protected:
    // The unnamed stream is destroyed at the end of its statement, so the table is flushed and
    // closed before it is read. Prices and aliases must be set in `inputs` before this call.
    ChapterCheck Check(const std::string& table) {
        std::ofstream(inputs.table) << table;
        return Preview::ReadChapterSource(inputs);
    }
    TempDir dir{"folio-chapter-source-test-"};
    // Uses `dir`, so it must stay declared after it: members are initialised in the order of
    // declaration.
    PreviewInputs inputs = [this] {
        PreviewInputs in;
        in.table = (dir.path() / "chapter.csv").string();
        return in;
    }();
};

TEST_F(ChapterSourceTest, ACleanTableLoadsWithItsPagesAndNoProblems) {
    std::ofstream(dir.path() / "prices.json") << R"({"tip": 3})";
    std::ofstream(dir.path() / "aliases.txt") << "title:count={visits};";
    inputs.prices = (dir.path() / "prices.json").string();
    inputs.aliases = (dir.path() / "aliases.txt").string();
    const ChapterCheck check = Check("1,,T,,,,,,,,,,,,,One,\n4,,T,,,,,,,,,,,,,Four,");
    ASSERT_TRUE(check.source);
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.source->pageIds, (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(check.source->prices.at("tip"), 3);
    EXPECT_EQ(check.source->aliases, "title:count={visits};");
}

TEST_F(ChapterSourceTest, LintFindingsComeWithATableThatLoads) {
    const ChapterCheck check = Check("1,,T,,goto = nowhere,,,,,,,,,,,One,");
    ASSERT_TRUE(check.source);
    EXPECT_EQ(
        check.problems,
        (std::vector<std::string>{inputs.table + ":1: [Table Error] Label 'nowhere' not found"}));
}

TEST_F(ChapterSourceTest, ATableTheLoaderRefusesGivesNoSourceAndOneLinePerProblem) {
    const ChapterCheck check = Check("2,,T,,,,,,,,,,,,,Two,\n1,,T,,,,,,,,,,,,,One,");
    EXPECT_FALSE(check.source);
    ASSERT_EQ(check.problems.size(), 1u) << check.problems.back();
    EXPECT_EQ(check.problems[0], inputs.table + ":2: [Table Error] Invalid page order on line 2");
}

TEST_F(ChapterSourceTest, AnInputThatCannotBeReadIsNamed) {
    // The table itself is good, so the one problem can only come from the prices. Only the file
    // name is checked, which leaves the rest of the message free to change.
    inputs.prices = (dir.path() / "missing.json").string();
    const ChapterCheck check = Check("1,,T,,,,,,,,,,,,,One,");
    EXPECT_FALSE(check.source);
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_NE(check.problems[0].find("missing.json"), std::string::npos) << check.problems[0];
}

}  // namespace
}  // namespace folio::testing
