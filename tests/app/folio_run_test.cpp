// The `folio` composition on a real server: what start-up asks for, in order, for a new and an
// existing account; the save when focus goes and the resumption on the next start; an error
// that ends autoplay.
#include "tests/app/folio_fixture.h"

#include "app/autoplay/tap.h"
#include "app/gameplay_scene/gameplay_scene.h"
#include "engine/application_events.h"
#include "engine/scene_manager.h"
#include "loading/novel_loader.h"
#include "platform/sdl/sdl_host.h"
#include "engine/scene_object.h"
#include "services/wait_for_response.h"
#include "tests/support/refusing_port.h"
#include "ui/shutter.h"

#include <algorithm>

namespace folio::testing {
namespace {

using NameList = std::vector<std::string>;

const NameList START_UP = {"loadimg", "auth", "promo_info", "ads_info", "userinfo", "novels", "local", "common_info"};

// The lines without the reward windows a menu load may offer first (the day's reward, a
// running promotion): the suites below look at what comes around them.
std::vector<Json> WithoutStartWindows(std::vector<Json> lines) {
    std::erase_if(lines, [](const Json& line) {
        return line["event"] == "screen" && (line["name"] == "daily_reward" || line["name"] == "promotion");
    });
    return lines;
}

NameList Then(NameList names, const NameList& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

TEST_F(FolioRunTest, StartUpAsksInOrderForANewAccountThenForTheSameDeviceAgain) {
    StartServer();
    Restart();
    // A new account: the featured novel opens straight away.
    ASSERT_TRUE(Until([this] { return PageWaiting(); })) << Joined(Names()) << err.str();
    EXPECT_EQ(Names(), Then(START_UP, {"chapter"}));
    EXPECT_EQ(Top()->page, 1);
    EXPECT_EQ(run->menu().novelLoader->info().key, "harbor-light");
    EXPECT_FALSE(run->menu().shutter->isClosed());
    // The music switch sets the mixer's music group.
    run->services().settings.SetMusic(false);
    EXPECT_EQ(run->services().mixer.GetFloat(User::Settings::MUSIC_PARAMETER), User::Settings::MUSIC_OFF_DECIBELS);
    run->services().settings.SetMusic(true);
    EXPECT_GT(run->services().mixer.GetFloat(User::Settings::MUSIC_PARAMETER).value_or(-100),
              User::Settings::MUSIC_OFF_DECIBELS);
    // The reader scene draws the chapter's assets and the skin's icons in its texts.
    const Engine::Scene* gameplay = run->menu().scenes->GetScene(App::GAMEPLAY_SCENE);
    ASSERT_NE(gameplay, nullptr);
    ASSERT_NE(App::FindGameplay(*gameplay), nullptr);
    EXPECT_NE(App::FindGameplay(*gameplay)->resources, nullptr);
    EXPECT_NE(run->host().text().symbols(), nullptr);

    // The same device again: the menu, with the day's reward offered (and claimed) over it.
    Restart();
    const NameList again =
        Then(START_UP, {"promo_info", "schpromo_info", "dailyrewards_info", "footer_list", "dailyreward_apply"});
    ASSERT_TRUE(Until([&] { return ScreenWaiting("daily_reward") && Names().size() >= again.size(); }))
        << Joined(Names()) << err.str();
    EXPECT_EQ(Names(), again);
    EXPECT_EQ(err.str().find("ERROR"), std::string::npos) << err.str();
}

TEST_F(FolioRunTest, LosingFocusSavesAndTheNextStartResumesAtThatPage) {
    StartServer();
    Restart();
    ASSERT_TRUE(Until([this] { return PageWaiting() && Top()->page == 1; })) << err.str();
    App::Tap(run->pointers(), *Top()->controls.front());
    ASSERT_TRUE(Until([this] { return PageWaiting() && Top()->page == 2; })) << err.str();

    const size_t before = Names().size();
    run->host().application().RaiseFocus(false);
    ASSERT_TRUE(Until([&] {
        const NameList names = Names();
        return names.size() > before && names.back() == "save" && !run->services().requests.hasActiveRequest();
    })) << Joined(Names());
    run->host().application().RaiseFocus(true);
    EXPECT_EQ(Stop(), 0);

    // The same device again, reading by itself: the chapter opens where it was left.
    autoplay = true;
    Restart();
    ASSERT_TRUE(Until([this] {
        for (const Json& line : Lines()) {
            if (line["event"] == "page") {
                return true;
            }
        }
        return false;
    })) << out.str() << err.str();
    for (const Json& line : Lines()) {
        if (line["event"] == "page") {
            EXPECT_EQ(line["novel"], "harbor-light");
            EXPECT_EQ(line["id"], 2) << out.str();
            break;
        }
    }
}

class NovelWindowStart : public FolioRunTest {
protected:
    // The names and the files asked for from the window's Continue to the chapter's first page.
    void OpenFromTheNovelWindow(int32_t chapter) {
        ASSERT_TRUE(UntilMenuInFront()) << err.str();
        App::Tap(run->pointers(), *Top()->controls.front());
        ASSERT_TRUE(Until([this] { return ScreenWaiting("novel"); })) << err.str();
        EXPECT_EQ(Top()->novel, "harbor-light");
        ASSERT_EQ(Top()->chapter, chapter);
        namesBefore = proxy->targets().size();
        App::Tap(run->pointers(), *Top()->controls.front());
        ASSERT_TRUE(Until([this] { return PageWaiting(); })) << Joined(Names()) << err.str();
        EXPECT_EQ(run->menu().novelLoader->info().chapter, chapter);
    }
    // Where the first file ending in `ending` is among the files asked for, or their count.
    long At(const std::string& ending) const {
        const NameList files = Files();
        return std::find_if(files.begin(), files.end(), [&](const std::string& f) { return f.ends_with(ending); }) -
               files.begin();
    }
};

TEST_F(NovelWindowStart, AFreeChapterAsksForItsRecordThenItsTable) {
    StartServer();
    Restart();
    // The featured chapter is left open at its first page.
    ASSERT_TRUE(Until([this] { return PageWaiting(); })) << err.str();
    Restart();
    OpenFromTheNovelWindow(1);
    EXPECT_EQ(Names(), (NameList{"chapter"}));
    EXPECT_LT(At(".csv"), static_cast<long>(Files().size())) << Joined(Files());
}

TEST_F(NovelWindowStart, AChapterThatTakesAKeyAsksForTheUserFirstThenTheTableCatalogAndPacks) {
    StartServer();
    autoplay = true;
    Restart();
    ASSERT_TRUE(Until([this] { return !running; })) << out.str() << err.str();
    ASSERT_EQ(Stop(), 0) << out.str();
    // The novel's packs are downloaded again when the cache has gone.
    std::filesystem::remove_all(dir.path() / "cache");
    autoplay = false;
    Restart();
    OpenFromTheNovelWindow(2);
    EXPECT_EQ(Names(), (NameList{"userinfo", "chapter"}));
    const long files = static_cast<long>(Files().size());
    ASSERT_LT(At(".csv"), files) << Joined(Files());
    ASSERT_LT(At("catalog.json"), files) << Joined(Files());
    ASSERT_LT(At(".zip"), files) << Joined(Files());
    EXPECT_LT(At(".csv"), At("catalog.json"));
    EXPECT_LT(At("catalog.json"), At(".zip"));
}

TEST_F(FolioRunTest, ClosingMidChapterOnTheEmbeddedServerAndStartingAgainResumesThere) {
    // No proxy: the reader's own server, stopped only once the quit save has been answered.
    App::FolioOptions options;
    options.dataDir = dir.path() / "data";
    options.cacheDir = dir.path() / "cache";
    options.content = sourceDir / "content" / "sample";
    options.headless = true;
    run = std::make_unique<App::FolioRun>(options, sourceDir, out, err);
    ASSERT_FALSE(run->Start()) << err.str();
    running = true;
    ASSERT_TRUE(Until([this] { return PageWaiting() && Top()->page == 1; })) << err.str();
    App::Tap(run->pointers(), *Top()->controls.front());
    ASSERT_TRUE(Until([this] { return PageWaiting() && Top()->page == 2; })) << err.str();
    const int port = run->serverPort();
    EXPECT_EQ(Stop(), 0);

    options.autoplay = true;
    run = std::make_unique<App::FolioRun>(options, sourceDir, out, err);
    ASSERT_FALSE(run->Start()) << err.str();
    running = true;
    EXPECT_EQ(run->serverPort(), port) << "the port of the last start";
    ASSERT_TRUE(Until([this] {
        for (const Json& line : Lines()) {
            if (line["event"] == "page") {
                return true;
            }
        }
        return false;
    })) << out.str() << err.str();
    for (const Json& line : Lines()) {
        if (line["event"] == "page") {
            EXPECT_EQ(line["id"], 2) << out.str();
            break;
        }
    }
}

TEST_F(FolioRunTest, AutoplayLeavesAFeaturedChapterOfAnotherNovelByTheReaderMenu) {
    StartServer();
    autoplay = true;
    novel = "night-train";
    Restart();
    ASSERT_TRUE(Until([this] { return !running; })) << out.str() << err.str();
    EXPECT_EQ(Stop(), 0) << out.str();
    std::vector<std::string> screens;
    std::set<std::string> pagesOf;
    for (const Json& line : WithoutStartWindows(Lines())) {
        if (line["event"] == "screen") {
            screens.push_back(line["name"].get<std::string>() + " " + line.value("novel", ""));
        } else if (line["event"] == "page") {
            pagesOf.insert(line["novel"].get<std::string>());
        }
    }
    // Back in the menu the left novel's window opens by itself and is closed, unless the menu was
    // taken before the window came (it waits for the novel's record from the server).
    std::erase(screens, "novel harbor-light");
    EXPECT_EQ(screens, (NameList{"featured harbor-light", "menu ", "novel night-train", "chapter_end night-train"}))
        << out.str();
    EXPECT_EQ(pagesOf, (std::set<std::string>{"night-train"})) << out.str();
    EXPECT_EQ(Lines().back(), Json::parse(R"({"event":"end","chapters":1,"reason":"done"})"));
}

TEST_F(FolioRunTest, AnUnreachableServerWaitsForTheConnectionAndStallsAutoplay) {
    StartServer();
    RefusingPort refusing;
    autoplay = true;
    App::FolioOptions options = Options();
    options.server = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/novels";
    run = std::make_unique<App::FolioRun>(options, sourceDir, out, err);
    ASSERT_FALSE(run->Start()) << err.str();
    running = true;
    ASSERT_TRUE(Until([this] { return run->menu().waitForResponse->lastState(); })) << err.str();
    EXPECT_EQ(run->menu().waitForResponse->lastText(), "Waiting for connection");
    // 60 s of frames without a line: stalled.
    ASSERT_TRUE(Until([this] { return !running; })) << out.str() << err.str();
    EXPECT_EQ(Stop(), 1);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << out.str();
    EXPECT_EQ(lines[0]["event"], "error");
    EXPECT_EQ(lines[0]["type"], "autoplay");
}

TEST_F(FolioRunTest, AnUnknownNovelIsAnAutoplayError) {
    StartServer();
    Restart();
    ASSERT_TRUE(Until([this] { return PageWaiting(); })) << err.str();
    autoplay = true;
    novel = "no-such-novel";
    Restart();
    ASSERT_TRUE(Until([this] { return !running; })) << out.str() << err.str();
    EXPECT_EQ(Stop(), 1);
    const std::vector<Json> lines = WithoutStartWindows(Lines());
    ASSERT_EQ(lines.size(), 2u) << out.str();
    EXPECT_EQ(lines[0]["event"], "screen");
    EXPECT_EQ(lines[0]["name"], "menu");
    EXPECT_EQ(lines[1]["event"], "error");
    EXPECT_EQ(lines[1]["type"], "autoplay");
    EXPECT_NE(lines[1]["message"].get<std::string>().find("no-such-novel"), std::string::npos);
}

TEST_F(FolioRunTest, AChapterTableThatCannotBeDownloadedEndsAutoplayWithItsError) {
    StartServer();
    refuse = [](const std::string& target) { return target.ends_with(".csv"); };
    autoplay = true;
    Restart();
    ASSERT_TRUE(Until([this] { return !running; })) << out.str() << err.str();
    EXPECT_EQ(Stop(), 1);
    const std::vector<Json> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "error");
    EXPECT_EQ(lines.back()["type"], "FatalClient");
    EXPECT_EQ(lines.back()["message"], "Failed chapter file load");
}

}  // namespace
}  // namespace folio::testing
