// Test saves: only testers may use them; a save restores the novel's progress and hands back
// the page record stored with it.

#include "tests/gameserver/game_server_fixture.h"

namespace folio::testing {
namespace {

using TesterTest = GameServerTest;

// Progress is put at page 4 with 3 gold, captured under the key "before", moved on by completing
// the chapter, and then brought back by loading the capture.
TEST_F(TesterTest, SaveListRestoreAndRemove) {
    const Json tester = SignIn(1);  // uid 1 is a tester in the fixture
    const Json chapter = Ok("chapter", With(tester, {{"novel", "a"}}));
    // Versions are chained: the save sends the version from the chapter reply, and the later
    // "complete" sends the one this save returns.
    const Json saved = Ok("save", With(tester, {{"novel", "a"}, {"page", 4}, {"time", 9},
                                                {"load_time", 1}, {"data", R"({"gold":3})"},
                                                {"save_version", chapter["save_version"]}}));
    const Json paths{{"1", Json::array({1, 2, 4})}};
    EXPECT_EQ(Ok("tests_create_save", With(tester, {{"novel", "a"}, {"key", "before"}, {"paths", paths}})),
              (Json{{"key", "before"}, {"season", 1}, {"chapter", 1}, {"page", 4}}));
    // A key already taken in this novel is refused with code 2, and the list further down still
    // holds one entry.
    EXPECT_EQ(Refused("tests_create_save",
                      With(tester, {{"novel", "a"}, {"key", "before"}, {"paths", paths}}))["code"],
              2);

    // The save reply carries its version as a number, while this request sends it as a string,
    // hence the conversion.
    Ok("complete", With(tester, {{"novel", "a"}, {"time", 10}, {"data", "{}"},
                                 {"save_version", std::to_string(saved["version"].get<int64_t>())}}));
    EXPECT_EQ(Ok("tests_saves", With(tester, {{"novel", "a"}})).size(), 1u);
    // The reply to a load is just the stored paths; the restored chapter number is read from
    // `pushed`, and the page and parameters from a fresh "chapter" request.
    EXPECT_EQ(Ok("tests_load_save", With(tester, {{"novel", "a"}, {"key", "before"}})), paths);
    EXPECT_EQ(pushed["novel_info"]["chapter"], 1);
    const Json restored = Ok("chapter", With(tester, {{"novel", "a"}}));
    EXPECT_EQ(restored["page"], 4);
    EXPECT_EQ(restored["parameters"], (Json{{"gold", 3}}));

    Ok("tests_remove_save", With(tester, {{"novel", "a"}, {"key", "before"}}));
    EXPECT_EQ(Ok("tests_saves", With(tester, {{"novel", "a"}})), Json::array());
    // Once removed, the key is refused with the same code 2 as a duplicate.
    EXPECT_EQ(Refused("tests_load_save", With(tester, {{"novel", "a"}, {"key", "before"}}))["code"], 2);
}

TEST_F(TesterTest, PlayersWhoAreNotTestersAreRefused) {
    SignIn(1);
    const Json player = SignIn(2);
    EXPECT_EQ(Ok("userinfo", With(player))["is_tester"], false);
    // One body with novel, key and paths serves all four requests.
    for (const char* request : {"tests_saves", "tests_create_save", "tests_load_save", "tests_remove_save"}) {
        EXPECT_EQ(Refused(request, With(player, {{"novel", "a"}, {"key", "k"}, {"paths", "{}"}}))["code"], 2)
            << request;
    }
}

}  // namespace
}  // namespace folio::testing
