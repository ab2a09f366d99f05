/*
 * Checks that a list stored in fixed-size blocks keeps its elements in place while growing, and
 * that its iterators cross blocks correctly, both in direct steps and under a standard binary
 * search.
 */
#include "core/block_list.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace folio {
namespace {

TEST(BlockListTest, ElementsKeepTheirPlaceAsTheListGrowsPastItsBlocks) {
    BlockList<std::string, 4> list;
    list.push_back("0");
    const std::string* first = &list[0];
    for (int i = 1; i < 11; ++i) {
        list.push_back(std::to_string(i));
    }
    EXPECT_EQ(&list[0], first);
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list.back(), "10");
    // Walking and random access across block boundaries agree.
    int expected = 0;
    for (const std::string& item : list) {
        EXPECT_EQ(item, std::to_string(expected++));
    }
    auto it = list.begin() + 3;
    // Blocks of four put positions 3, 7 and 8 in the first, second and third block, so these jumps
    // cross boundaries.
    EXPECT_EQ(*(it + 5), "8");
    EXPECT_EQ(list.end() - it, 8);
    EXPECT_EQ(it[4], "7");
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

TEST(BlockListTest, SortedSearchesWorkOverBlocks) {
    BlockList<int, 3> list;
    for (int value : {2, 4, 6, 8, 10, 12, 14}) {
        list.push_back(int(value));
    }
    const BlockList<int, 3>& view = list;
    struct Case {
        int value;
        std::ptrdiff_t index;
    };
    // With blocks of three, 6 ends the first block, 7 lands on the start of the second, and 15
    // gives the end, 7.
    for (const Case c : {Case{1, 0}, Case{6, 2}, Case{7, 3}, Case{14, 6}, Case{15, 7}}) {
        EXPECT_EQ(std::lower_bound(view.begin(), view.end(), c.value) - view.begin(), c.index)
            << c.value;
    }
}

}  // namespace
}  // namespace folio
