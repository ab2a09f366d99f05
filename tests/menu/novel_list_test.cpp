// The catalog: groups in the order the catalog names them, the read group last, pushed novel
// records, and the release at the shutter's close.

#include <cstdint>

#include <gtest/gtest.h>

#include "menu/novel_cover.h"
#include "menu/novel_list.h"
#include "tests/menu/menu_fixture.h"
#include "ui/shutter.h"

namespace folio::testing {
namespace {

using Groups = Menu::UI::NovelList::Groups;

// Takes the record by value and returns the marked copy, so it can wrap a novel inside a case
// table.
Server::NovelInfo Readed(Server::NovelInfo novel) {
    novel.isReaded = true;
    return novel;
}

// A read novel keeps its place in its own group and is named again in a final "readed" group,
// which exists just when something in the catalog was read.
TEST_F(MenuTest, GroupsFollowTheCatalogAndReadNovelsRepeatInTheLastGroup) {
    struct Case {
        const char* name;
        std::vector<Server::NovelInfo> catalog;
        Groups expected;
    };
    const Case cases[] = {
        {"no read novels, no read group",
         {Novel("a", "Mystery"), Novel("b", "Romance"), Novel("c", "Mystery")},
         {{"Mystery", {"a", "c"}}, {"Romance", {"b"}}}},
        {"read novels last, listed twice",
         {Readed(Novel("a", "Mystery")), Novel("b", "Romance"), Readed(Novel("c", "Romance"))},
         {{"Mystery", {"a"}}, {"Romance", {"b", "c"}}, {"readed", {"a", "c"}}}},
        {"empty catalog", {}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one list, so they also show that Init replaces what an earlier one left:
        // the empty catalog comes right after a full one.
        novels.Init(c.catalog, std::nullopt);
        EXPECT_EQ(novels.novelGroups(), c.expected) << c.name;
        // The list holds a novel once however often the groups name it: the second case has three
        // novels but five keys across its groups.
        EXPECT_EQ(novels.novelList().size(), c.catalog.size()) << c.name;
    }
}

TEST_F(MenuTest, CoverFillIsTheShareReadClampedAndEmptyWithoutChapters) {
    struct Case {
        int32_t chapter;
        int32_t chapters;
        bool complete;
        float fill;
    };
    // The fill is the chapters already behind the reader over the total: chapter 3 of 5 gives (3 -
    // 1) / 5 = 0.4. Chapter 9 of 5 gives 1.6 and is clamped to 1, and chapter 0 gives a negative
    // share and is clamped to 0. A complete novel is full even with no chapters. INT32_MIN is
    // there because subtracting one from it does not fit in 32 bits.
    const Case cases[] = {
        {1, 5, false, 0.0f}, {3, 5, false, 0.4f}, {5, 5, true, 1.0f}, {2, 0, false, 0.0f},
        {9, 5, false, 1.0f}, {0, 5, false, 0.0f}, {1, 0, true, 1.0f},
        {INT32_MIN, 5, false, 0.0f}, {INT32_MAX, 5, false, 1.0f}, {2, -3, false, 0.0f},
    };
    for (const Case& c : cases) {
        Server::NovelInfo novel = Novel("k", "g", c.chapter, c.chapters);
        novel.isNovelComplete = c.complete;
        EXPECT_FLOAT_EQ(Menu::UI::CoverFill(novel), c.fill)
            << c.chapter << " of " << c.chapters << (c.complete ? " complete" : "");
    }
}

TEST_F(MenuTest, LoadedCatalogFollowsPushedRecordsWithoutRegrouping) {
    Script("novels", {{200, R"({"success":true,"result":{"novels":{"start_novel":"b","novels":[)" +
                                NovelJson("a", "Mystery", 1) + "," + NovelJson("b", "Drama", 2, true) + "]}}}"}});
    std::optional<bool> loaded;
    novels.LoadNovels([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(frames.TickUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded);
    EXPECT_EQ(novels.lastNovel(), "b");
    EXPECT_EQ(novels.novelOrder(), (std::vector<std::string>{"a", "b"}));
    // A copy, so the later comparison sees whether the push changed the list's own groups.
    const Groups groups = novels.novelGroups();
    EXPECT_EQ(groups, (Groups{{"Mystery", {"a"}}, {"Drama", {"b"}}, {"readed", {"b"}}}));

    std::vector<std::string> updates;
    novels.onNovelUpdate.Add([&](const Server::NovelInfo& info) {
        updates.push_back(info.key.value_or("") + " " + std::to_string(info.chapter));
    });
    // Any answer may carry a novel record; it replaces the stored one, even moved to a new group.
    Push(NovelJson("a", "Other", 3));
    EXPECT_EQ(updates, (std::vector<std::string>{"a 3"}));
    ASSERT_NE(novels.FindNovel("a"), nullptr);
    EXPECT_EQ(novels.FindNovel("a")->chapter, 3);
    // The pushed record names the group "Other", yet the groups stay as they were loaded:
    // regrouping takes a new load or Init.
    EXPECT_EQ(novels.novelGroups(), groups);

    // Released: no groups, no banner novel, no listeners, no more records taken.
    novels.Dispose();
    EXPECT_TRUE(novels.novelGroups().empty());
    EXPECT_FALSE(novels.lastNovel().has_value());
    Push(NovelJson("a", "Other", 4));
    EXPECT_EQ(updates.size(), 1u);
    // Dispose leaves the records themselves findable. Chapter 3 and not 4 shows that the last push
    // was not taken.
    EXPECT_EQ(novels.FindNovel("a")->chapter, 3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MenuTest, SecondInitListensOnceForPushedRecords) {
    int updates = 0;
    novels.Init({Novel("a", "g")}, std::nullopt);
    // If each Init added its own listener, the single push below would be counted twice.
    novels.Init({Novel("a", "g")}, std::nullopt);
    novels.onNovelUpdate.Add([&](const Server::NovelInfo&) { ++updates; });
    Push(NovelJson("a", "g", 2));
    EXPECT_EQ(updates, 1);
}

TEST_F(MenuTest, TheShuttersFirstCloseReleasesAListMadeBeforeIt) {
    UI::Shutter& shutter = UI::BuildShutter(canvasObject, skin, nullptr);
    Menu::UI::NovelList list(requests, requests, &shutter);
    // Filled before the close, so there are groups and a last novel for the close to release.
    list.Init({Novel("a", "g")}, "a");
    int updates = 0;
    list.onNovelUpdate.Add([&](const Server::NovelInfo&) { ++updates; });
    shutter.Close("", false);
    ASSERT_TRUE(frames.TickUntil([&] { return shutter.isClosed(); }));
    EXPECT_TRUE(list.novelGroups().empty());
    EXPECT_FALSE(list.lastNovel().has_value());
    Push(NovelJson("a", "g", 2));
    EXPECT_EQ(updates, 0);

    // Loaded again after it, the list lives through the following closes.
    list.Init({Novel("a", "g")}, "a");
    shutter.Open();
    // Gives the shutter time to open, so that the next Close is a real second one.
    Frames(40);
    shutter.Close("", false);
    ASSERT_TRUE(frames.TickUntil([&] { return shutter.isClosed(); }));
    // The release belongs to the first close alone: this one leaves the group and the last novel
    // in place.
    EXPECT_EQ(list.novelGroups().size(), 1u);
    EXPECT_EQ(list.lastNovel(), "a");
}

}  // namespace
}  // namespace folio::testing
