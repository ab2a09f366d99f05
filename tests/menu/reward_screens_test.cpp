// The reward windows, the resource panel, the advertising controls and the house-ad card as the
// software renderer draws them on the real skin with the English texts, written as PNGs under
// the build folder. The records come from scripted answers of the request channel.

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "app/skin_symbols/skin_symbols.h"
#include "core/json.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "loading/pool.h"
#include "menu/ads_windows.h"
#include "menu/daily_reward_window.h"
#include "menu/promocode_window.h"
#include "menu/promotion_window.h"
#include "menu/resource_icon.h"
#include "menu/resources_panel.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/ttf_text_layout.h"
#include "server/server_requests.h"
#include "services/ads.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/services/fake_mediation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/file_text.h"
#include "tests/support/source_tree.h"
#include "ui/ad_card.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/player_waits.h"
#include "ui/skin.h"
#include "user/daily_rewards.h"
#include "user/local.h"
#include "user/promocodes.h"
#include "user/user_storage.h"

namespace folio::testing {
namespace {

// Gives each test a rendered canvas with the resource panel on it. A test starts a request,
// supplies its record through Answer, shows a window, runs frames and then saves a picture to
// check by pixels and label boxes.
class RewardScreens : public SdlFixture {
protected:
    void SetUp() override {
        // The base goes first because the host, loop and world used below come from it.
        SdlFixture::SetUp();
        textures = std::make_unique<Platform::TextureLoader>(host->textureLoader());
        skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), *textures);
        App::UseSkinSymbols(skin, host->text());
        local = std::make_unique<Lang::Local>(requests, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()), "en");
        requests.SetUser("custom", "42", "token", "en");
        // A request error that no test expects fails the test, with its text when the error data
        // holds a string.
        requests.onError.Add([](Server::ErrorType type, const Server::ErrorData& data) {
            const auto* text = std::get_if<std::string>(&data);
            ADD_FAILURE() << Server::ErrorTypeName(type) << ": " << (text != nullptr ? *text : "");
        });
        // The fake client is polled once in the Http phase of each frame, so an answer reaches its
        // request only when frames run.
        pollHook = loop.AddHook(Engine::FramePhase::Http, [this](float) { http.Poll(); });

        Engine::Scene& scene = world.CreateScene("Menu");
        canvas = &MakeCanvas(scene);
        Paint(UI::Build::Stretch(*canvas, "Screen"), UI::Theme::SCREEN);
        pool = &scene.CreateObject("Pool").AddComponent<Loading::Pool>();
        panel = Menu::UI::BuildResourcesPanel(*canvas, skin, user.gems(), user.keys(), *pool).panel;
        // The starting values the pictures show: 1240 gems, and one of two keys with 1530 seconds
        // to the next.
        user.gems().Update(1240, {});
        user.keys().Update(1, 1530, 1700, 2, {});
        dir = std::filesystem::path(FOLIO_MENU_SCREENSHOT_DIR);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The screens go before the user storage they show.
        world.UnloadScene(canvas->scene());
        // A frame of zero length runs after the unload, while the poll hook and the members it
        // uses are still there.
        loop.Tick(0);
        // The hook captures this fixture, so it is removed before the base tears down.
        loop.RemoveHook(pollHook);
        SdlFixture::TearDown();
    }
    static void Paint(Engine::SceneObject& o, Engine::Color colour) { UI::Build::Paint(o, colour); }

    // Answers the request sent last with `record` as its own record.
    void Answer(const std::string& name, const std::string& record) {
        // One frame lets the request go out before it is answered, and the two after the answer
        // let it arrive. The record is wrapped under its name, so "promo_info" becomes the one key
        // inside "result".
        Run(1);
        http.Answer(R"({"success":true,"result":{")" + name + R"(":)" + record + "}}");
        Run(2);
    }
    // The panel sits on the top canvas in the application: in front of every window.
    void PanelToFront() { panel->sceneObject().SetAsLastSibling(); }
    // Moves the panel to the front first, since a window built after it would otherwise be drawn
    // over it. Returns the pixels for colour checks.
    Platform::Pixels Save(const std::string& name) {
        PanelToFront();
        return SaveFrame(dir / name);
    }
    // Every label under `root` that shows text fits inside `bounds`.
    void ExpectTextsInside(const Engine::SceneObject& root, ScreenBox bounds) {
        std::vector<Engine::Label*> labels;
        root.GetComponentsInChildren(labels, false);
        for (const Engine::Label* label : labels) {
            // Empty or disabled labels draw nothing, so their boxes are left out.
            if (label->text().empty() || !label->enabled()) {
                continue;
            }
            const ScreenBox b = BoxOf(label->rectTransform());
            // Touching the edge counts as inside. The vertical test assumes that screen
            // coordinates grow downwards.
            EXPECT_TRUE(b.left >= bounds.left && b.right <= bounds.right && b.top >= bounds.top &&
                        b.bottom <= bounds.bottom)
                << label->text();
        }
    }

    std::unique_ptr<Platform::TextureLoader> textures;
    UI::Skin skin;
    FakeHttpClient http;
    // Starts at the machine's present time, cast to the duration type the clock takes.
    FakeClock clock{std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::system_clock::now())};
    // Declared after the client and clock it refers to, and before the user, rewards, promocodes
    // and ads that are built on it.
    Server::ServerRequests requests{http, Server::ServerRequests::DefaultSettings("http://127.0.0.1:9/novels"), clock};
    MemoryKeyValueStore store;
    FakeDeviceInfo device;
    // The entries are matched by position, so the nulls have to stay for the clock to land in its
    // own place.
    User::UserStorage user{{requests, store, device, nullptr, nullptr, nullptr, nullptr, &clock}};
    std::unique_ptr<Lang::Local> local;
    User::DailyRewards daily{requests};
    User::Promocodes promocodes{requests};
    FakeMediation mediation;
    Common::Ads ads{requests, user, mediation, {"key", "rewardunit", "interunit"}, clock};
    UI::PlayerWaits waits;
    Engine::SceneObject* canvas = nullptr;
    Loading::Pool* pool = nullptr;
    Menu::UI::ResourcesPanel* panel = nullptr;
    std::filesystem::path dir;
    // Kept so that TearDown can remove the hook.
    EventHandle pollHook = 0;
};

TEST_F(RewardScreens, DailyRewardOnDayThree) {
    daily.Init([](bool) {});
    daily.LoadRewards([](bool) {});
    // Seven days of rewards with day 3 current, so the third entry, ten gems, is the one on offer.
    Answer("dailyrewards_info",
           R"({"day":3,"has_reward":true,"rewards":[{"gems":5},{"gems":5},{"gems":10},{"gems":10,"keys":1},)"
           R"({"gems":15},{"gems":15},{"gems":25,"keys":1}]})");
    Menu::UI::DailyRewardWindow& window = Menu::UI::BuildDailyRewardWindow(*canvas, skin, {panel, &daily, &waits});
    window.Show();
    // Lets the window finish opening before the picture is taken and boxes are measured.
    Run(40);
    const Platform::Pixels p = Save("daily_reward.png");
    const ScreenBox panelBox = BoxOf(window.sceneObject().FindChild("Panel")->rectTransform());
    EXPECT_GE(panelBox.left, 0);
    EXPECT_LE(panelBox.right, SCREEN_W);
    ExpectTextsInside(window.sceneObject(), panelBox);
    for (const auto* item : window.items()) {
        // A plain background with nothing drawn on it would give only a few colours, so a missing
        // symbol or number shows as a low count.
        EXPECT_GT(DistinctColours(p, BoxOf(item->mainItem->rectTransform())), 4u) << "the symbol and number show";
    }
    // This test never calls SetStateAll, so showing the window is what made the icon visible. 1530
    // seconds are 25 minutes and 30 seconds.
    EXPECT_TRUE(panel->gemsIconView->isShowed());
    EXPECT_EQ(panel->keysIconView->timerText->text(), "25:30");
}

TEST_F(RewardScreens, PromotionWindow) {
    // Puts the panel's icons into the picture; they stay hidden until a state is pushed.
    panel->SetStateAll(true);
    Menu::UI::PromotionWindow& window = Menu::UI::BuildPromotionWindow(*canvas, skin, panel, &waits);
    window.Show();
    Run(40);
    Save("promotion.png");
    ExpectTextsInside(window.sceneObject(), BoxOf(window.sceneObject().FindChild("Panel")->rectTransform()));
}

TEST_F(RewardScreens, PromocodeWindowWithItsTasksAndAGiftMessage) {
    promocodes.Init([](bool) {});
    Answer("promo_info",
           R"({"tasks":[{"name":"Follow Folio","link":"https://example.org/folio/follow","activated":false,"items":{"gems":15}},)"
           R"({"name":"Join the readers' club","link":"https://example.org/club","activated":true,"items":{"keys":2}}]})");
    Menu::UI::PromocodeWindow& window =
        Menu::UI::BuildPromocodeWindow(*canvas, skin, {&requests, &promocodes, panel, nullptr, &waits});
    window.Show();
    Run(40);
    window.promocodeInput->input->SetText("HARBOR");
    // A frame for the typed text to be drawn before saving.
    Run(1);
    Save("promocode.png");
    const ScreenBox panelBox = BoxOf(window.sceneObject().FindChild("Panel")->rectTransform());
    ExpectTextsInside(window.sceneObject(), panelBox);
    // The task already activated keeps its row beside the open one.
    ASSERT_EQ(window.tasks->rows().size(), 2u);

    // Sends the code typed above; the next Answer is the reply to this request.
    window.promocodeInput->Send();
    Answer("promo_activate", R"({"result":"success","type":"gift","enddate":"2030-01-01 00:00:00","items":{"gems":25,"keys":1}})");
    Run(60);
    Save("promocode_gift.png");
    EXPECT_TRUE(window.promocodeInput->infoWindow->isActive());
}

TEST_F(RewardScreens, GemsAdvertisingWindowAndTheEndedWindow) {
    ads.Init([](bool) {});
    Answer("ads_info",
           R"({"placements":{"Rewarded_Gems":{"attempts":3,"max_attempts":5,"timer":0,"drop_timer":86400,"items":{"gem":5}},)"
           R"("Rewarded_Keys":{"attempts":3,"max_attempts":3,"timer":0,"drop_timer":86400,"items":{"key":1}}}})");
    // The mediation events are raised by hand, in the order initialised, then video loaded. With 3
    // attempts left in the record the window can then offer a video.
    mediation.onInitSuccess.Invoke();
    mediation.onRewardedLoaded.Invoke();
    panel->SetStateAll(true);
    // Built first because the gems window takes a reference to it.
    Menu::UI::AdsEndedWindow& ended = Menu::UI::BuildAdsEndedWindow(*canvas, skin, &waits);
    Menu::UI::AdsGemsWindow& window =
        Menu::UI::BuildAdsGemsWindow(*canvas, skin, {&ads, panel, &waits, &clock}, ended);
    window.Show();
    Run(40);
    Save("ads_gems.png");
    const ScreenBox panelBox = BoxOf(window.sceneObject().FindChild("Panel")->rectTransform());
    ExpectTextsInside(window.sceneObject(), panelBox);
    EXPECT_EQ(window.attempts->text(), "Videos left: 3");
    EXPECT_EQ(window.showBtnText->text(), "Watch video");
    // The gems window is not closed before this, so both are open in the second picture.
    ended.Show();
    Run(40);
    Save("ads_ended.png");
}

TEST_F(RewardScreens, HouseAdCardCountingDown) {
    const std::string bytes = ReadFileText(SourceDir() / "content/sample/pictures/harbor-light-header.png");
    std::string error;
    // The decoder takes raw bytes, so the string's characters are viewed as such without a copy.
    // On failure `error` carries the reason into the assertion below.
    auto picture = textures->DecodePicture(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                           "header", &error);
    ASSERT_NE(picture, nullptr) << error;
    UI::AdCard& card = UI::BuildAdCard(*canvas, skin, &waits);
    card.Show({"The Harbor Light", picture}, 5, nullptr, nullptr);
    // Long enough for the countdown to go from 5 to 4, but not to 3.
    Run(100);
    const Platform::Pixels p = Save("ad_card.png");
    EXPECT_EQ(card.countdown->text(), "Reward in 4");
    // The limit is higher than for the reward items because a painted picture has many more shades
    // than a symbol with a number.
    EXPECT_GT(DistinctColours(p, BoxOf(card.picture->rectTransform())), 20u) << "the novel's picture shows";
    card.Close();
}

}  // namespace
}  // namespace folio::testing
