// The reward windows against a real folio-server (its clock moved by the test to walk the
// daily rewards): the daily reward strip, promo codes and their tasks, the promotion window and
// the gems advertising window over the scriptable mediation double.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "loading/pool.h"
#include "menu/ads_windows.h"
#include "menu/daily_reward_window.h"
#include "menu/promocode_window.h"
#include "menu/promotion_window.h"
#include "menu/resource_icon.h"
#include "menu/resources_panel.h"
#include "menu/user_id_text.h"
#include "services/ads.h"
#include "menu/fly_particle.h"
#include "tests/server/channel_fixture.h"
#include "tests/services/fake_mediation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/source_tree.h"
#include "tests/ui/canvas_fixture.h"
#include "tests/user/user_fixture.h"
#include "ui/dialogue_window.h"
#include "ui/player_waits.h"
#include "user/daily_rewards.h"
#include "user/gems_resource.h"
#include "user/keys_resource.h"
#include "user/promocodes.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Menu::UI::DailyRewardWindow;

// The sample content with its own daily rewards: a copy of the sample with that file written
// by the suite (the server takes no links out of its folder).
struct Content {
    // The folder member is already there when this body runs. The copy leaves out the sample's
    // daily_rewards.json, so the only one in the folder is the text passed in.
    explicit Content(const char* dailyRewards) {
        for (const auto& entry : std::filesystem::directory_iterator(SampleContentDir())) {
            if (entry.path().filename() != "daily_rewards.json") {
                // The recursive option is needed for entries that are folders, which would
                // otherwise be copied without their deeper contents.
                std::filesystem::copy(entry.path(), folder.path() / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
            }
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a later base starts a server on the folder.
        std::ofstream(folder.path() / "daily_rewards.json") << dailyRewards;
    }
    TempDir folder{"folio-rewards-content-"};
    // Starts at the real present and from then on is moved by the tests. The cast only brings the
    // value to the clock's own duration type.
    FakeClock serverClock{std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::system_clock::now())};
    // Kept in the first base, which is destroyed last, because the windows in the world hold a
    // pointer to it.
    UI::PlayerWaits waits;
};

// Entry i is day i + 1: day 3 pays 10 gems, day 4 pays 10 gems and a key, day 7 pays 25 gems and a
// key. The expected counts in the tests below are read off this table.
constexpr const char* SAMPLE_DAYS = R"({"rewards": [{"gems": 5}, {"gems": 5}, {"gems": 10}, {"gems": 10, "keys": 1},
  {"gems": 15}, {"gems": 15}, {"gems": 25, "keys": 1}]})";

// The services the windows hold, then the world, whose windows go first.
struct RewardScene {
    // Both services take the same requests object as the signed-in user, so their calls go out
    // under that user's session.
    RewardScene(Server::ServerRequests& requests, Engine::FrameLoop& loop)
        : daily{requests}, promocodes{requests}, world{loop} {}

    User::DailyRewards daily;
    User::Promocodes promocodes;
    Engine::World world;
    // Initialised from world, so it has to stay declared after it.
    Engine::Scene& scene = world.CreateScene("Menu");
};

// The order of the bases is the order of construction and matters. Content writes the folder and
// sets the clock, UserTest starts the server on both, RewardScene needs the requests and the frame
// loop from UserTest, and CanvasFixture needs the world and scene from RewardScene. Destruction
// runs the other way, so the world goes before the server connection.
class RewardWindows : public Content, public UserTest, public RewardScene, public CanvasFixture {
protected:
    explicit RewardWindows(const char* days = SAMPLE_DAYS)
        : Content(days),
          UserTest(ServerSetup{&serverClock, folder.path()}),
          RewardScene(*requests, frames.loop),
          CanvasFixture(world, scene, frames.loop) {}

    // Signing in comes first, because the panel is built on the signed-in user's gems and keys.
    // The services are started only after that, and Settle with two frames lets their first work
    // finish before a test begins.
    void SetUp() override {
        ASSERT_TRUE(InitAndWait().success);
        panel = Menu::UI::BuildResourcesPanel(canvasObject, skin, user->gems(), user->keys(), pool).panel;
        daily.Init([](bool) {});
        promocodes.Init([](bool) {});
        Settle();
        frames.Tick(2);
    }

    // Takes today's reward and moves the server to the next day.
    void ClaimAndSleep() {
        bool done = false;
        // The callback writes to a local variable, so the helper waits for it before returning.
        // The clock moves only after the answer, so the claim is counted on the old day.
        daily.ActivateReward([&](bool) { done = true; });
        ASSERT_TRUE(Until([&] { return done; })) << Errors();
        serverClock.Advance(24h);
    }
    void LoadDay() {
        bool done = false;
        daily.LoadRewards([&](bool) { done = true; });
        ASSERT_TRUE(Until([&] { return done; })) << Errors();
    }
    DailyRewardWindow& DailyWindow() {
        // Built on first use, so a test can walk the days and load the record first. Later calls
        // return the same window, which lets a test show it twice.
        if (dailyWindow == nullptr) {
            dailyWindow = &Menu::UI::BuildDailyRewardWindow(canvasObject, skin, {panel, &daily, &waits});
        }
        return *dailyWindow;
    }
    Menu::UI::ResourceIcon& GemsIcon() { return *panel->gemsIconView; }

    // The scene comes from a base and so exists before this member. SetUp hands the pool to the
    // panel.
    Loading::Pool& pool = scene.CreateObject("Pool").AddComponent<Loading::Pool>();
    Menu::UI::ResourcesPanel* panel = nullptr;
    DailyRewardWindow* dailyWindow = nullptr;
};

// Two claims with a day between them lead to day 3, which is index 2 in the strip. The test then
// follows one reward from the tap through the server's answer to the gem landing in the panel.
TEST_F(RewardWindows, DayThreeOfSevenMarksTodayAndFliesItsRewardAfterTheTapAndTheAnswer) {
    ClaimAndSleep();
    ClaimAndSleep();
    LoadDay();
    ASSERT_EQ(daily.day(), 3);
    ASSERT_TRUE(daily.hasReward());
    // Read before Show, because showing the window is what sends the claim; the test never calls
    // ActivateReward for this day.
    const int32_t gems = user->gems().count();
    DailyRewardWindow& window = DailyWindow();
    window.Show();
    // The tap as soon as the window takes it; before the answer the window waits for it.
    ASSERT_NE(waits.Top(), nullptr) << "posted as it shows";
    // The opening animation has to end first, or the tap would come before the window takes it.
    frames.TickUntil([&] { return !window.windowAO->isPlaying(); });
    Tap(window.sceneObject());
    EXPECT_TRUE(window.hideRequested());
    // The real server may already have answered by now, so the check that the window stays open is
    // made only while no answer is in.
    if (!window.rewardResponse()) {
        EXPECT_TRUE(window.isActive());
    }
    ASSERT_EQ(window.items().size(), 7u);
    // Only today's item, index 2, has its active view and full opacity. The other six are dimmed
    // to 0.6, past days and coming days alike.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(window.items()[i]->activeView->activeSelf(), i == 2) << i;
        EXPECT_FLOAT_EQ(window.items()[i]->canvasGroup->alpha(), i == 2 ? 1.0f : 0.6f) << i;
    }
    EXPECT_EQ(window.activeItem(), window.items()[2]);
    // Day 3 pays 10 gems, so sprite 1 is the gem, and sprite 0 in the next check is the key. The
    // main item puts the number after the sprite.
    EXPECT_EQ(window.activeItem()->mainItem->text(), "<sprite=1>10");
    EXPECT_EQ(window.items()[3]->sideItem->text(), "+<sprite=0>") << "one key: no number";
    // The pointers are placed by zero-based position: day 3 uses dayPoses[2] and the next day
    // dayPoses[3].
    EXPECT_EQ(window.currentDayPointer->rectTransform().anchoredPosition(), window.dayPoses[2]);
    ASSERT_TRUE(window.nextDayPointer->activeSelf());
    EXPECT_EQ(window.nextDayPointer->rectTransform().anchoredPosition(), window.dayPoses[3]);
    EXPECT_TRUE(GemsIcon().isShowed());

    ASSERT_TRUE(Until([&] { return window.rewardResponse().has_value(); })) << Errors();
    EXPECT_EQ(*window.rewardResponse(), true);
    // The stored count and the label part here. If the user had 20 gems, the storage already says
    // 30 while the icon still shows 20, and the label catches up by the time the window has gone.
    EXPECT_EQ(user->gems().count(), gems + 10) << "the answer's user record";
    EXPECT_EQ(GemsIcon().countText->text(), std::to_string(gems)) << "frozen until the gem lands";
    ASSERT_TRUE(Until([&] { return !window.sceneObject().activeSelf(); }));
    EXPECT_EQ(GemsIcon().countText->text(), std::to_string(gems + 10));
    EXPECT_EQ(waits.Top(), nullptr);
    Settle();
    EXPECT_FALSE(GemsIcon().isShowed()) << "the panel's state given back";
}

// Six claims lead to day 7, the last index, 6. There is no position after it for the next-day
// pointer to take.
TEST_F(RewardWindows, TheLastDayHasNoNextPointerAndASecondShowMakesOneStrip) {
    for (int i = 0; i < 6; ++i) {
        ClaimAndSleep();
    }
    LoadDay();
    ASSERT_EQ(daily.day(), 7);
    const int32_t gems = user->gems().count();
    DailyRewardWindow& window = DailyWindow();
    window.Show();
    frames.TickUntil([&] { return !window.windowAO->isPlaying(); });
    const UI::PlayerWait* wait = waits.Top();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->screen, "daily_reward");
    EXPECT_TRUE(window.currentDayPointer->activeSelf());
    EXPECT_FALSE(window.nextDayPointer->activeSelf());
    Tap(window.sceneObject());
    // This one wait covers the server's answer, the flight and the closing animation, since the
    // object is switched off only after all of them.
    ASSERT_TRUE(Until([&] { return !window.sceneObject().activeSelf(); })) << Errors();
    EXPECT_EQ(user->gems().count(), gems + 25);

    // The same window is shown again without reloading the record. If the strip were only added
    // to, it would hold 14 items.
    window.Show();
    EXPECT_EQ(window.items().size(), 7u) << "the old strip is cleared";
    frames.Tick(2);
    std::vector<Menu::UI::DailyRewardItem*> shown;
    // Searching the objects under the root also finds items that items() no longer lists, so
    // leftovers of the first strip would be counted here.
    window.itemsRoot->GetComponentsInChildren(shown, false);
    EXPECT_EQ(shown.size(), 7u);
    window.Hide(false);
}

// The daily reward window on a scripted server, for what the real one never sends: a day
// without items, a day outside the strip, a slow answer.
struct ScriptedResources {
    // The clock is declared first because keys is built on it. As the first base of the fixture,
    // this struct outlives the world whose panel and window point into it.
    FakeClock clock;
    User::GemsResource gems;
    User::KeysResource keys{clock};
    UI::PlayerWaits waits;
};

class DailyScripted : public ScriptedResources, public ChannelTest {
protected:
    // The text layout is set before anything is built, so that labels are measured with the fake
    // one. The panel comes before the window, which takes a pointer to it.
    DailyScripted() {
        world.SetTextLayout(&text);
        canvasObject.AddComponent<Engine::CanvasScaler>();
        canvasObject.AddComponent<Engine::Canvas>().SetScreen({720, 1280});
        pointers.SetCanvas(canvasObject.GetComponent<Engine::Canvas>());
        panel = Menu::UI::BuildResourcesPanel(canvasObject, skin, gems, keys, pool).panel;
        window = &Menu::UI::BuildDailyRewardWindow(canvasObject, skin, {panel, &daily, &waits});
        requests.SetUser("custom", "7", "token", "en");
        daily.Init([](bool) {});
    }
    // The server's daily record is `record`; the window shown and up.
    void ShowWith(const std::string& record) {
        // The record is pasted in as raw JSON, and the closing "}}" ends the result object and the
        // whole answer. The record must therefore be a complete object with its own braces.
        Script("dailyrewards_info", {{200, R"({"success":true,"result":{"dailyrewards_info":)" + record + "}}"}});
        bool loaded = false;
        daily.LoadRewards([&](bool) { loaded = true; });
        ASSERT_TRUE(frames.TickUntil([&] { return loaded; }));
        window->Show();
        // Waits for both the posted player wait and the end of the opening animation, so a test
        // may tap straight after this call.
        ASSERT_TRUE(frames.TickUntil([&] { return waits.Top() != nullptr && !window->windowAO->isPlaying(); }));
    }
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre: (0, 0) and (720,
    // 1280) give (360, 640). Down and up use the same pointer and point, which makes it a tap, and
    // the frame after it lets the window act.
    void TapWindow() {
        Engine::Vec3 c[4];
        window->rectTransform().GetWorldCorners(c);
        const Engine::Vec2 at{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        pointers.PointerDown(1, at);
        pointers.PointerUp(1, at);
        frames.Tick();
    }
    // Looks only at the direct children of the two icons. A particle object that is there but not
    // in flight is not counted, hence the second condition.
    size_t Flying() const {
        size_t n = 0;
        for (auto* icon : {panel->gemsIconView, panel->keysIconView}) {
            for (size_t i = 0; i < icon->sceneObject().childCount(); ++i) {
                auto* fly = icon->sceneObject().GetChild(i).GetComponent<Menu::UI::FlyParticle>();
                n += fly != nullptr && fly->isFlying() ? 1 : 0;
            }
        }
        return n;
    }

    // The world is declared after daily and text, so the window is destroyed while the service and
    // the layout it uses still exist.
    User::DailyRewards daily{requests};
    FakeTextLayout text;
    Engine::World world{frames.loop};
    Engine::Scene& scene = world.CreateScene("Menu");
    Engine::SceneObject& canvasObject = scene.CreateObject("Canvas");
    Engine::PointerInput pointers{world, frames.loop};
    UI::Skin skin;
    Loading::Pool& pool = scene.CreateObject("Pool").AddComponent<Loading::Pool>();
    Menu::UI::ResourcesPanel* panel = nullptr;
    DailyRewardWindow* window = nullptr;
};

// A day without items still has a place in the strip and gets an active item. Day 9 of 2 and day 0
// have none, since they would be index 8 and index -1. In none of the cases is there anything to
// fly.
TEST_F(DailyScripted, DaysThatPayNothingOrLieOutsideCloseOnceTapAndAnswerCame) {
    struct Case {
        const char* name;
        const char* record;
        bool activeItem;
    };
    const Case cases[] = {
        {"a day without items", R"({"day":1,"has_reward":true,"rewards":[{},{"gems":5}]})", true},
        {"a day past the strip", R"({"day":9,"has_reward":true,"rewards":[{"gems":5},{"gems":5}]})", false},
        {"day 0", R"({"day":0,"has_reward":true,"rewards":[{"gems":5}]})", false},
    };
    // The cases share one window, so the last check of a case, that the object is switched off, is
    // also the starting point of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowWith(c.record);
        EXPECT_EQ(window->activeItem() != nullptr, c.activeItem);
        if (!c.activeItem) {
            EXPECT_FALSE(window->currentDayPointer->activeSelf());
            EXPECT_FALSE(window->nextDayPointer->activeSelf());
        }
        // Here the answer comes before the tap, the reverse of the next test. It is enough that an
        // answer came; its outcome is not checked.
        ASSERT_TRUE(frames.TickUntil([&] { return window->rewardResponse().has_value(); }));
        EXPECT_TRUE(window->isActive()) << "the answer alone does not close it";
        TapWindow();
        EXPECT_EQ(Flying(), 0u) << "nothing flies";
        // With no flight to wait for, the window counts as closed right after the tap, while its
        // object stays on until the closing animation is over.
        EXPECT_FALSE(window->isActive());
        frames.Tick(30);
        EXPECT_FALSE(window->sceneObject().activeSelf());
    }
}

TEST_F(DailyScripted, ATapBeforeTheAnswerClosesOnlyWhenItArrivesWithKeysFlyingFromTheirOwnText) {
    // Set before ShowWith, so the claim sent on showing is delayed as well as the load. That
    // leaves time to tap before the claim is answered.
    DelayAnswers(std::chrono::milliseconds(400));
    ShowWith(R"({"day":2,"has_reward":true,"rewards":[{"gems":5},{"keys":1,"gems":5}]})");
    Menu::UI::DailyRewardItem& today = *window->activeItem();
    // The key is the main item here and the gems are the side item, the reverse of day 4 in the
    // sample. The start positions checked below depend on this.
    EXPECT_EQ(today.mainItem->text(), "<sprite=0>1");
    EXPECT_EQ(today.sideItem->text(), "+5<sprite=1>");
    TapWindow();
    EXPECT_FALSE(window->rewardResponse().has_value()) << "the answer is slow";
    // Ten frames after the tap there is still no answer, so the tap is only remembered: the window
    // stays and no particle starts.
    frames.Tick(10);
    EXPECT_TRUE(window->isActive());
    EXPECT_EQ(Flying(), 0u);
    ASSERT_TRUE(frames.TickUntil([&] { return window->rewardResponse().has_value(); }));
    // One particle flies for each kind of resource and not for each unit: 1 key and 5 gems make
    // two, not six.
    EXPECT_EQ(Flying(), 2u);
    // The key flies from the main text, the gem from the side text.
    auto start = [](Menu::UI::ResourceIcon& icon) -> Engine::Vec3 {
        for (size_t i = 0; i < icon.sceneObject().childCount(); ++i) {
            if (icon.sceneObject().GetChild(i).GetComponent<Menu::UI::FlyParticle>() != nullptr) {
                return icon.sceneObject().GetChild(i).rectTransform().position();
            }
        }
        return {};
    };
    const auto near = [](Engine::Vec3 a, const Engine::Label& label) {
        const Engine::Vec3 b = Menu::UI::WorldCentre(label.rectTransform());
        // Compares squared distances, so the limit is 30 units: offsets of 18 and 24 give 324 +
        // 576 = 900 and just miss it. Depth is left out.
        return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) < 30 * 30;
    };
    EXPECT_TRUE(near(start(*panel->keysIconView), *today.mainItem));
    EXPECT_TRUE(near(start(*panel->gemsIconView), *today.sideItem));
    ASSERT_TRUE(frames.TickUntil([&] { return !window->sceneObject().activeSelf(); }));
    EXPECT_FALSE(panel->gemsIconView->preview());
}

TEST_F(RewardWindows, PromoCodesAreTrimmedBlankOnesStayHomeAndTasksFollowActivation) {
    Engine::SceneObject& root = canvasObject;
    Menu::UI::PromocodeWindow& window =
        Menu::UI::BuildPromocodeWindow(root, skin, {requests.get(), &promocodes, panel, nullptr, &waits});
    window.Show();
    frames.TickUntil([&] { return !window.windowAO->isPlaying(); });
    EXPECT_EQ(waits.Top()->screen, "promocode");
    EXPECT_TRUE(panel->gemsIconView->isShowed() && panel->keysIconView->isShowed()) << "both icons";
    Menu::UI::PromocodeInput& input = *window.promocodeInput;
    ASSERT_EQ(window.tasks->rows().size(), 1u);
    EXPECT_EQ(window.tasks->rows()[0]->text->text(), "Follow Folio\nPromo task gems reward 15");
    EXPECT_EQ(window.tasks->rows()[0]->btnText->text(), "Promo task link activate");

    // The second string becomes empty once trimmed, so both take the same path: no request goes
    // out and the window is never blocked.
    for (const char* blank : {"", "   \t "}) {
        input.input->SetText(blank);
        input.Send();
        EXPECT_FALSE(requests->hasActiveRequest()) << "a blank code reaches no server";
        EXPECT_TRUE(window.isInteractable());
    }

    struct Case {
        const char* code;
        const char* message;
        int32_t gems;
    };
    // The order matters, as all codes are sent by one user. The second FOLLOW is refused because
    // the first, trimmed of its spaces, went through, and WELCOME is refused for its type after
    // the codes before it. The last column is the gain in gems, 25 in all.
    const Case cases[] = {
        {"  FOLLOW  ", "You received for activating a promo code\n<sprite=1> 15\n", 15},
        {"FOLLOW", "This promo code is already activated", 0},
        {"NO-SUCH-CODE", "Invalid promocode", 0},
        {"HELLO", "You received for activating a promo code\nPromo code activated", 10},
        {"WELCOME", "This type of promo code is already activated", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int32_t gems = user->gems().count();
        input.input->SetText(c.code);
        // Send clears the field, blocks the window and freezes the gem count at once, so the next
        // three checks need no frame in between.
        input.Send();
        EXPECT_EQ(input.input->text(), "");
        EXPECT_FALSE(window.isInteractable());
        EXPECT_TRUE(GemsIcon().preview());
        // The message window opens for a success and for a refusal alike, which makes it the one
        // sign that the answer has been handled.
        ASSERT_TRUE(Until([&] { return input.infoWindow->isActive(); })) << Errors();
        EXPECT_EQ(input.infoWindow->text->text(), c.message);
        EXPECT_EQ(user->gems().count(), gems + c.gems);
        EXPECT_FALSE(GemsIcon().preview());
        EXPECT_TRUE(window.isInteractable());
        EXPECT_EQ(GemsIcon().countText->text(), std::to_string(gems + c.gems));
        // The message window has to be gone before the next code, or the wait above would pass at
        // once on the old message.
        input.infoWindow->Close();
        frames.Tick(30);
    }
    // The pushed task list marks the followed task.
    EXPECT_EQ(window.tasks->rows()[0]->text->text(), "Follow Folio\nPromo task gems reward 15 activated");
    EXPECT_EQ(window.tasks->rows()[0]->btnText->text(), "Promo task link go");
    window.Hide(false);
    Settle();
    EXPECT_FALSE(panel->gemsIconView->isShowed());
}

TEST_F(RewardWindows, ThePromotionWindowHidesTheIconsUntilClosed) {
    // Gives the panel a visible state first, so there is something for the window to hide and to
    // give back on closing.
    panel->SetStateAll(true);
    Menu::UI::PromotionWindow& window = Menu::UI::BuildPromotionWindow(canvasObject, skin, panel, &waits);
    window.Show();
    EXPECT_FALSE(panel->gemsIconView->isShowed() || panel->keysIconView->isShowed());
    frames.TickUntil([&] { return !window.windowAO->isPlaying(); });
    ASSERT_EQ(waits.Top()->screen, "promotion");
    Tap(window.closeBtn->sceneObject());
    // The icons return on the tap itself, while the player wait stays until the closing animation
    // has run in the frames below.
    EXPECT_TRUE(panel->gemsIconView->isShowed() && panel->keysIconView->isShowed());
    EXPECT_NE(waits.Top(), nullptr) << "up until the window has gone";
    frames.Tick(20);
    EXPECT_EQ(waits.Top(), nullptr);
}

TEST_F(RewardWindows, TheUserIdShowsWhileSignedIn) {
    Menu::UI::UserIDText& id = Menu::UI::BuildUserIDText(canvasObject, *user);
    EXPECT_TRUE(id.text->enabled());
    EXPECT_EQ(id.text->text(), "User ID: " + std::to_string(user->id()));
    id.OnStatus(false);
    EXPECT_FALSE(id.text->enabled());
}

// The gems advertising window on the mediation double and the real server's placements.
class GemsWindow : public RewardWindows {
protected:
    // The base goes first, since it signs in and builds the panel. The double never reports
    // success by itself, so the test waits for the init call and then invokes the callback. The
    // ended window is built before the gems window, which takes a reference to it.
    void SetUp() override {
        RewardWindows::SetUp();
        // The advertising service gets the server's clock, so advancing it moves the cooldown on
        // both sides together.
        ads = std::make_unique<Common::Ads>(*requests, *user, mediation,
                                            Common::Ads::Settings{"key", "rewardunit", "interunit"}, serverClock);
        ads->Init([](bool) {});
        ASSERT_TRUE(Until([this] { return mediation.Called("init key"); }));
        mediation.onInitSuccess.Invoke();
        ended = &Menu::UI::BuildAdsEndedWindow(canvasObject, skin, &waits);
        window = &Menu::UI::BuildAdsGemsWindow(canvasObject, skin, {ads.get(), panel, &waits, &serverClock}, *ended);
        panel->SetStateAll(true);
    }
    // One watched advertisement, confirmed by the server.
    void Watch() {
        // Clears the recorded calls, so the check below can only match this showing. The reward is
        // reported before the close; leaving it out is what the failed run in the last test does.
        mediation.calls.clear();
        Tap(window->showBtn->sceneObject());
        ASSERT_TRUE(mediation.Called("show rewarded Rewarded_Gems"));
        mediation.onRewardedDisplayed.Invoke();
        mediation.onRewardedRewarded.Invoke(std::string("Rewarded_Gems"));
        mediation.onRewardedClosed.Invoke();
    }

    // Declared before ads, which works on it, so it is destroyed after it.
    FakeMediation mediation;
    std::unique_ptr<Common::Ads> ads;
    Menu::UI::AdsEndedWindow* ended = nullptr;
    Menu::UI::AdsGemsWindow* window = nullptr;
};

TEST_F(GemsWindow, TheButtonFollowsReadinessCooldownAndAttempts) {
    window->Show();
    frames.Tick(20);
    EXPECT_EQ(window->text->text(), "Watch ads to get <sprite=1> 5");
    EXPECT_EQ(window->attempts->text(), "Ads attempts: 5");
    EXPECT_FALSE(window->showBtn->interactable) << "nothing loaded yet";
    EXPECT_EQ(window->showBtnText->text(), "Wait for ads");
    mediation.onRewardedLoaded.Invoke();
    frames.Tick();
    EXPECT_TRUE(window->showBtn->interactable);
    EXPECT_EQ(window->showBtnText->text(), "Show ads");

    // A rewarded run: the gem flies from the button, the count frozen until it lands.
    const int32_t gems = user->gems().count();
    // The window stays blocked from the tap until the server has paid and the gem has landed. In
    // between, the stored count is 5 higher while the label still shows the old number.
    Watch();
    EXPECT_FALSE(window->isInteractable());
    ASSERT_TRUE(Until([&] { return user->gems().count() == gems + 5; })) << Errors();
    EXPECT_EQ(GemsIcon().countText->text(), std::to_string(gems));
    ASSERT_TRUE(Until([&] { return window->isInteractable(); }));
    EXPECT_EQ(GemsIcon().countText->text(), std::to_string(gems + 5));
    EXPECT_EQ(window->attempts->text(), "Ads attempts: 4");
    // A newly loaded advertisement alone does not enable the button, because the 30 second
    // cooldown still runs. The clock moves only when advanced, so the texts are exact: 00:30, then
    // 00:20 after 10 seconds.
    mediation.onRewardedLoaded.Invoke();
    frames.Tick();
    EXPECT_FALSE(window->showBtn->interactable) << "the server's cooldown";
    EXPECT_EQ(window->showBtnText->text(), "00:30");
    serverClock.Advance(10s);
    frames.Tick();
    EXPECT_EQ(window->showBtnText->text(), "00:20");

    // Used up: disabled, "Show ads", and the attempts text counts down to the next gems.
    for (int watched = 1; watched < 5; ++watched) {
        serverClock.Advance(31s);
        frames.Tick();
        ASSERT_TRUE(window->showBtn->interactable) << watched;
        Watch();
        ASSERT_TRUE(Until([&] { return window->isInteractable(); })) << Errors();
        mediation.onRewardedLoaded.Invoke();
    }
    serverClock.Advance(31s);
    frames.Tick();
    EXPECT_FALSE(window->showBtn->interactable);
    EXPECT_EQ(window->showBtnText->text(), "Show ads");
    // Only the start of the text is compared, since the time that follows it depends on the
    // server.
    EXPECT_EQ(window->attempts->text().rfind("Ads next gems: ", 0), 0u) << window->attempts->text();
    EXPECT_EQ(user->gems().count(), gems + 25);
}

TEST_F(GemsWindow, AFailedAdvertisementUnfreezesAndShowsTheEndedWindow) {
    // Loaded before the window is shown, so the button can be pressed as soon as the opening
    // animation is over.
    mediation.onRewardedLoaded.Invoke();
    window->Show();
    frames.Tick(20);
    Tap(window->showBtn->sceneObject());
    EXPECT_TRUE(GemsIcon().preview());
    // Closed before its reward.
    mediation.onRewardedDisplayed.Invoke();
    // A close without a reward before it counts as failure. The count is unfrozen and the ended
    // window opens at once, with no server answer to wait for.
    mediation.onRewardedClosed.Invoke();
    EXPECT_FALSE(GemsIcon().preview());
    EXPECT_TRUE(ended->isActive());
    ASSERT_EQ(waits.Top()->screen, "ads_ended");
    frames.TickUntil([&] { return !ended->windowAO->isPlaying(); });
    Tap(ended->btn->sceneObject());
    frames.Tick(20);
    EXPECT_FALSE(ended->isActive());
    EXPECT_TRUE(window->isInteractable());
}

}  // namespace
}  // namespace folio::testing
