// Opening chapters, saving with the save version, completing and resetting.

#include "tests/gameserver/game_server_fixture.h"

namespace folio::testing {
namespace {

class ProgressTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        user = SignIn(1);
    }

    Json Chapter(const std::string& novel = "a") { return Ok("chapter", With(user, {{"novel", novel}})); }

    Json Save(int64_t version, const Json& data, int page = 3) {
        return Ok("save", With(user, {{"novel", "a"}, {"page", page}, {"time", 30},
                                      {"load_time", 2}, {"data", data.dump()},
                                      {"save_version", std::to_string(version)}}));
    }

    Json Complete(int64_t version, const Json& data = Json::object()) {
        return Ok("complete", With(user, {{"novel", "a"}, {"time", 40}, {"data", data.dump()},
                                          {"save_version", std::to_string(version)}}));
    }

    static int64_t Version(const Json& chapter) {
        return std::stoll(chapter["save_version"].get<std::string>());
    }

    Json user;
};

TEST_F(ProgressTest, ChapterRecordPointsAtThisServer) {
    const Json chapter = Chapter();
    EXPECT_EQ(chapter["file"], server->serverUri() + "/novels/a/1.csv");
    EXPECT_EQ(chapter["path"], "assets/a/1");
    EXPECT_EQ(chapter["aliases"], "title:who={name};");
    EXPECT_EQ(chapter["prices"], (Json{{"hat", 3}, {"cape", 30}}));
    EXPECT_EQ(chapter["complete_reward"], 5);
    EXPECT_EQ(chapter["page"], 0);
    EXPECT_EQ(chapter["parameters"], Json::object());
    EXPECT_EQ(pushed["novel_info"]["is_started"], true) << "starting pushes the novel";

    auto table = Get("/novels/novels/a/1.csv");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->body, TABLE);
    EXPECT_EQ(Refused("chapter", With(user, {{"novel", "zzz"}}))["code"], 2);
}

TEST_F(ProgressTest, SaveVersionGuardsAgainstOutOfDateCopies) {
    const int64_t loaded = Version(Chapter());
    const Json vars{{"name", "Mara & Co"}, {"gold", 7}};
    const Json saved = Save(loaded, vars);
    ASSERT_EQ(saved["success"], true);
    const int64_t next = saved["version"].get<int64_t>();
    EXPECT_GT(next, loaded);

    // The same save again (its answer was lost) is answered again, not refused.
    EXPECT_EQ(Save(loaded, vars), saved);
    // Another save from the old copy is refused in the record.
    EXPECT_EQ(Save(loaded, {{"gold", 1}}), (Json{{"success", false}}));

    const Json reopened = Chapter();
    EXPECT_EQ(reopened["page"], 3);
    EXPECT_EQ(reopened["parameters"], vars);
    EXPECT_EQ(reopened["read_time"], 30);
    EXPECT_EQ(Version(reopened), next);
}

TEST_F(ProgressTest, MalformedSavesAreRefusedAndChangeNothing) {
    const int64_t version = Version(Chapter());
    const Json base = With(user, {{"novel", "a"}, {"page", 1}, {"time", 1}, {"load_time", 1},
                                  {"data", "{}"}, {"save_version", std::to_string(version)}});
    const std::pair<const char*, Json> changes[] = {
        {"data", "[1]"},           {"data", "{\"a\":"},     {"page", "1.5"},
        {"page", "99999999999"},   {"time", -1},            {"save_version", "v1"},
        {"novel", "../a"},         {"data", std::string(70, '[') + std::string(70, ']')},
    };
    for (const auto& [key, value] : changes) {
        Json parameters = base;
        parameters[key] = value;
        EXPECT_EQ(Refused("save", parameters)["code"], 2) << key << "=" << value.dump();
    }
    EXPECT_EQ(Version(Chapter()), version);
}

TEST_F(ProgressTest, LargeSavedVariablesGetAClearRefusalNotAnHttpError) {
    const int64_t version = Version(Chapter());
    // Under the server's limit, then over it, then so large the URL itself is too long.
    EXPECT_EQ(Save(version, {{"story", std::string(3000, 'a')}})["success"], true);
    for (const size_t size : {size_t{5000}, size_t{20000}}) {
        const Json error = Refused("save", With(user, {{"novel", "a"}, {"page", 1}, {"time", 1},
                                                       {"load_time", 1},
                                                       {"data", Json{{"s", std::string(size, 'a')}}.dump()},
                                                       {"save_version", std::to_string(version + 1)}}));
        EXPECT_EQ(error["code"], 2) << size;
        EXPECT_NE(error["message"].get<std::string>().find("too"), std::string::npos) << error;
    }
}

TEST_F(ProgressTest, CompleteAdvancesPaysOnceAndCarriesTheVariables) {
    const int64_t version = Version(Chapter());
    const Json vars{{"name", "Mara"}};
    const Json done = Complete(version, vars);
    EXPECT_EQ(done["success"], true);
    EXPECT_EQ(done["next_novel"]["key"], "a");
    EXPECT_EQ(done["next_novel"]["chapter"], 2);
    EXPECT_EQ(done["next_novel"]["key_required"], true);
    EXPECT_EQ(pushed["userinfo"]["gems"], 15);
    EXPECT_EQ(pushed["novel_info"]["chapter"], 2);

    EXPECT_EQ(Complete(version, vars), done) << "a resent completion is answered again";
    EXPECT_EQ(Gems(user), 15) << "and pays nothing more";

    const Json second = Chapter();
    EXPECT_EQ(second["file"], server->serverUri() + "/novels/a/2.csv");
    EXPECT_EQ(second["complete_reward"], 7) << "a chapter not yet paid for promises its gift";
    EXPECT_EQ(second["parameters"], vars);
    EXPECT_EQ(second["page"], 0);

    const Json last = Complete(Version(second), {{"name", "Mara"}, {"end", 1}});
    EXPECT_EQ(last["next_novel"]["key"], "b") << "the author's next novel";
    EXPECT_EQ(pushed["novel_info"]["is_complete"], true);
    EXPECT_EQ(pushed["novel_info"]["is_readed"], true);
    EXPECT_EQ(Gems(user), 22);
    EXPECT_EQ(Refused("chapter", With(user, {{"novel", "a"}}))["code"], 2);
}

TEST_F(ProgressTest, CompletingTheLastNovelOffersNothing) {
    const Json chapter = Chapter("b");
    const Json done = Ok("complete", With(user, {{"novel", "b"}, {"time", 1}, {"data", "{}"},
                                                 {"save_version", chapter["save_version"]}}));
    EXPECT_EQ(done, (Json{{"success", true}, {"next_novel", nullptr}}));
}

TEST_F(ProgressTest, OutOfDateCompletionIsRefusedInTheRecord) {
    const int64_t version = Version(Chapter());
    Save(version, {{"x", 1}});
    EXPECT_EQ(Complete(version), (Json{{"success", false}, {"next_novel", nullptr}}));
    EXPECT_EQ(Gems(user), 10);
}

TEST_F(ProgressTest, ResetRewindsAndMakesOtherCopiesOutOfDate) {
    const int64_t version = Version(Chapter());
    Complete(version, {{"name", "Mara"}});
    Chapter();  // chapter 2 takes the only key
    EXPECT_EQ(Keys(user), 0);
    const int64_t inChapterTwo = Version(Chapter());
    Save(inChapterTwo, {{"name", "Mara"}, {"step", 4}}, 9);

    Ok("reset", With(user, {{"novel", "a"}, {"action", "chapter"}}));
    const Json restarted = Chapter();
    EXPECT_EQ(restarted["page"], 0);
    EXPECT_EQ(restarted["parameters"], (Json{{"name", "Mara"}})) << "what chapter 1 handed on";
    EXPECT_EQ(Keys(user), 0) << "a paid chapter stays paid";
    EXPECT_EQ(Save(inChapterTwo + 1, {{"old", 1}})["success"], false);

    Ok("reset", With(user, {{"novel", "a"}, {"action", "full"}}));
    EXPECT_EQ(pushed["novel_info"]["chapter"], 1);
    EXPECT_EQ(pushed["novel_info"]["is_started"], false);
    const Json fresh = Chapter();
    EXPECT_EQ(fresh["parameters"], Json::object());
    EXPECT_EQ(fresh["complete_reward"], 0) << "a chapter paid for before promises no gift";
    Complete(Version(fresh));
    EXPECT_EQ(Gems(user), 15) << "the completion reward was paid once";
    EXPECT_EQ(Refused("reset", With(user, {{"novel", "a"}, {"action", "all"}}))["code"], 2);
}

TEST_F(ProgressTest, CatalogNamesTheLastNovelRead) {
    EXPECT_EQ(Ok("novels", With(user))["start_novel"], "");
    Chapter("b");
    clock.Advance(std::chrono::seconds(5));
    Chapter("a");
    const Json catalog = Ok("novels", With(user));
    EXPECT_EQ(catalog["start_novel"], "a");
    ASSERT_EQ(catalog["novels"].size(), 2u);
    EXPECT_EQ(catalog["novels"][0]["cover_img"], server->serverUri() + "/pictures/load.png");
    EXPECT_EQ(catalog["novels"][0]["head_img"], "");
    EXPECT_EQ(catalog["novels"][1]["key_required"], false) << "b's key is paid";
    EXPECT_EQ(catalog["novels"][1]["chapters"], 1);
}

}  // namespace
}  // namespace folio::testing
