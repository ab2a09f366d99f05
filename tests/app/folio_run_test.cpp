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
#include "ui/shutter.h"

namespace folio::testing {
namespace {

using NameList = std::vector<std::string>;

const NameList START_UP = {"loadimg", "auth", "promo_info", "ads_info", "userinfo", "novels", "local", "common_info"};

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
    // The reader scene draws the chapter's assets and the skin's icons in its texts.
    const Engine::Scene* gameplay = run->menu().scenes->GetScene(App::GAMEPLAY_SCENE);
    ASSERT_NE(gameplay, nullptr);
    ASSERT_NE(App::FindGameplay(*gameplay), nullptr);
    EXPECT_NE(App::FindGameplay(*gameplay)->resources, nullptr);
    EXPECT_NE(run->host().text().symbols(), nullptr);

    Restart();
    ASSERT_TRUE(Until([this] { return ScreenWaiting("menu"); })) << Joined(Names()) << err.str();
    EXPECT_EQ(Names(), Then(START_UP, {"promo_info", "schpromo_info", "dailyrewards_info", "footer_list"}));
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
