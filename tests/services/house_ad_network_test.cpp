// House ads against a real loopback picture server, with the real card in a frame loop and a
// fake clock for the retries and caps.

#include "services/house_ad_network.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/button.h"
#include "engine/label.h"
#include "platform/http/curl_http_client.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_decoders.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ad_card.h"
#include "ui/build.h"
#include "ui/player_waits.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Common::HouseAdNetwork;

// Has no entry in the caps, so it stands for a placement that may show as often as it likes.
constexpr const char* GEMS = "Rewarded_Gems";
constexpr const char* CHAPTER_START = "Chapter_start";

Server::NovelInfo Novel(std::string key, std::string name, std::optional<std::string> header, bool started) {
    Server::NovelInfo novel;
    novel.key = std::move(key);
    novel.name = std::move(name);
    novel.headerImage = std::move(header);
    novel.isStarted = started;
    return novel;
}

// The registry outlives the scene, as the application's does.
struct WaitsRegistry {
    UI::PlayerWaits waits;
};

// The registry is the first base because bases are destroyed in reverse order. As a plain member
// it would go before the scene in UiFixture, whose card was built with a pointer to it.
class HouseAdsTest : public WaitsRegistry, public UiFixture {
protected:
    HouseAdsTest() {
        // Three kinds of answer: bytes that arrive but do not decode, a picture the fake decoder
        // accepts, and 404 for other paths such as /gone.png and /later.png.
        server.Handle([](const httplib::Request& request, httplib::Response& response) {
            if (request.path == "/bad.png") {
                response.set_content("these are not the bytes of a picture", "image/png");
            } else if (request.path.starts_with("/pictures/")) {
                response.set_content("PIC 320 180", "image/png");
            } else {
                response.status = 404;
            }
        });
        // Requests are polled from the frame loop, so the test has to tick frames for a download
        // to finish.
        pollHook = loop.AddHook(Engine::FramePhase::Http, [this](float) { http.Poll(); });
        // One show in 10 minutes at this placement.
        settings.caps[CHAPTER_START] = {1, 10min};
        settings.caps["Never"] = {0, 10min};
        // With "opening" excluded as the opening novel and "read" already started, "fresh" is the
        // one unstarted candidate and the expected first choice.
        novels = {Novel("opening", "The Opening", server.Url("/pictures/opening.png"), false),
                  Novel("read", "Already Read", server.Url("/pictures/read.png"), true),
                  Novel("fresh", "Fresh Story", server.Url("/pictures/fresh.png"), false)};
    }
    // The hook captures this and uses the http member, while the loop comes from the base and
    // outlives both, so the hook has to go first.
    ~HouseAdsTest() override { loop.RemoveHook(pollHook); }

    void Make() {
        // The catalog is passed as functions, so a test can change novels or opening later and a
        // network already made will see it.
        network = std::make_unique<HouseAdNetwork>(
            loop, http, decoder, card,
            HouseAdNetwork::Catalog{[this] { return novels; }, [this] { return opening; }}, settings, clock);
        Record();
    }
    // Writes each event of the network as text into one list, so a test compares order and content
    // together. Failures carry their code, as in "load failed 2", and the reward carries its
    // placement.
    void Record() {
        auto plain = [this](Event<>& event, std::string name) {
            // The name is captured by value because the parameter is gone long before the event
            // fires.
            event.Add([this, name] { events.push_back(name); });
        };
        auto failure = [this](Event<const Platform::AdError&>& event, std::string name) {
            event.Add([this, name](const Platform::AdError& e) { events.push_back(name + " " + std::to_string(e.code)); });
        };
        plain(network->onInitSuccess, "init");
        failure(network->onInitFailed, "init failed");
        plain(network->onRewardedLoaded, "loaded");
        failure(network->onRewardedLoadFailed, "load failed");
        plain(network->onRewardedDisplayed, "displayed");
        failure(network->onRewardedDisplayFailed, "display failed");
        network->onRewardedRewarded.Add([this](const std::string& at) { events.push_back("rewarded " + at); });
        plain(network->onRewardedClosed, "closed");
        plain(network->onInterstitialLoaded, "interstitial loaded");
        failure(network->onInterstitialLoadFailed, "interstitial failed");
        plain(network->onInterstitialClosed, "interstitial closed");
    }
    // Units are created before Init, and the success arrives one frame later. It leaves the event
    // list empty, so a test starts from nothing.
    void SetUpNetwork() {
        Make();
        network->CreateRewarded("rewardunit000001");
        network->CreateInterstitial("interunit0000001");
        network->Init("housekey");
        ASSERT_TRUE(events.empty()) << "nothing is raised inside the call";
        Frames(1, DT);
        ASSERT_EQ(Take(), std::vector<std::string>{"init"});
    }
    // Frames until some event arrives; gives what arrived.
    std::vector<std::string> Next() {
        // The result is not checked here: if no event came, the empty list fails the caller's
        // comparison. Ticking does not move the fake clock, so retries and caps stay still
        // meanwhile.
        StepUntil([this] { return !events.empty(); }, [this] { loop.Tick(DT); });
        return Take();
    }
    // Frames until `count` events arrived (they may come in one frame or in several).
    std::vector<std::string> Collect(size_t count) {
        StepUntil([this, count] { return events.size() >= count; }, [this] { loop.Tick(DT); });
        return Take();
    }
    // Empties the list while handing it over, so each check sees what happened since the previous
    // one.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    // A loaded rewarded advertisement.
    void LoadRewarded() {
        network->LoadRewarded();
        // Holds for a picture kept from an earlier load too: even then the event waits for a
        // frame.
        ASSERT_TRUE(events.empty());
        ASSERT_EQ(Next(), std::vector<std::string>{"loaded"});
    }

    LoopbackHttpServer server;
    Platform::CurlHttpClient http;
    FakePictureDecoder decoder;
    FakeClock clock;
    // Built by a member initializer, which may use the canvas and skin because the base is already
    // complete. Objects a test adds to the canvas later come after the card.
    UI::AdCard& card = UI::BuildAdCard(canvasObject, skin, &waits);
    HouseAdNetwork::Settings settings;
    std::vector<Server::NovelInfo> novels;
    std::optional<std::string> opening = std::string("opening");
    // Declared after the client, decoder, clock and catalog data it works with, so it is destroyed
    // before them.
    std::unique_ptr<HouseAdNetwork> network;
    std::vector<std::string> events;
    EventHandle pollHook = 0;
};

TEST_F(HouseAdsTest, SetUpNeedsAKeyAndTheSelfCheckNamesBadUnitIds) {
    Make();
    LogCapture log;
    network->CreateRewarded("Not-A-Unit");
    network->CreateInterstitial("interunit0000001");
    network->ValidateIntegration();
    EXPECT_TRUE(log.Contains("rewarded unit id \"Not-A-Unit\""));
    EXPECT_FALSE(log.Contains("interstitial unit id"));

    // Both calls come before a successful Init and fail with code 5, as does Init with an empty
    // key. The three failures arrive in the order of the calls, within one frame.
    network->LoadRewarded();
    network->ShowRewarded(GEMS);
    network->Init("");
    EXPECT_TRUE(events.empty()) << "nothing is raised inside the calls";
    Frames(1, DT);
    EXPECT_EQ(Take(), (std::vector<std::string>{"load failed 5", "display failed 5", "init failed 5"}));
    EXPECT_FALSE(card.isShown());
}

TEST_F(HouseAdsTest, AFailedLoadGivesItsCodeAndIsTriedAgainLaterEachTime) {
    struct Case {
        const char* name;
        std::vector<Server::NovelInfo> catalog;
        int32_t code;
    };
    // Gives an address whose connections are refused, to tell an unreachable server from one that
    // answers 404.
    RefusingPort refusing;
    const Case cases[] = {
        {"missing picture (404)", {Novel("a", "A", server.Url("/gone.png"), false)}, HouseAdNetwork::NO_PICTURE},
        {"undecodable picture", {Novel("a", "A", server.Url("/bad.png"), false)}, HouseAdNetwork::NO_PICTURE},
        {"no header picture", {Novel("a", "A", std::nullopt, false)}, HouseAdNetwork::NO_PICTURE},
        {"refused connection", {Novel("a", "A", refusing.Url("/a.png"), false)}, Platform::IAdService::NO_CONNECTION},
        {"only the opening novel", {Novel("opening", "O", server.Url("/pictures/o.png"), false)},
         HouseAdNetwork::NOTHING_TO_PROMOTE},
        {"empty catalog", {}, HouseAdNetwork::NOTHING_TO_PROMOTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        novels = c.catalog;
        SetUpNetwork();
        network->LoadRewarded();
        const std::string failed = "load failed " + std::to_string(c.code);
        EXPECT_EQ(Next(), std::vector<std::string>{failed});
        // The retries wait 5 s, then twice as long each time, never more than a minute.
        for (auto wait : {5s, 10s, 20s, 40s, 60s, 60s}) {
            ASSERT_TRUE(network->rewardedRetryAt().has_value());
            // The time left is measured on the fake clock, which has not moved since the failure.
            // Doubling 40 s would give 80 s, so the fifth wait shows the limit of 60 s, and the
            // sixth shows that it stays there.
            EXPECT_EQ(*network->rewardedRetryAt() - clock.Now(), wait);
            // Stops one second short and runs a few frames, so a retry that came early would be
            // seen before the last second makes it due.
            clock.Advance(wait - 1s);
            Frames(3, DT);
            EXPECT_TRUE(events.empty()) << "not before its time";
            clock.Advance(1s);
            EXPECT_EQ(Next(), std::vector<std::string>{failed});
        }
        // The interstitial fails the same way but is not tried again by itself.
        network->LoadInterstitial();
        EXPECT_EQ(Next(), std::vector<std::string>{"interstitial failed " + std::to_string(c.code)});
        // Destroyed before the next case, so that its pending retry cannot add events there.
        network.reset();
        events.clear();
    }
}

TEST_F(HouseAdsTest, ARetryThatSucceedsStartsTheDelaysAgain) {
    novels = {Novel("a", "A", server.Url("/later.png"), false)};
    SetUpNetwork();
    network->LoadRewarded();
    // Code 2 is NO_PICTURE: the path /later.png answers 404.
    EXPECT_EQ(Next(), std::vector<std::string>{"load failed 2"});
    clock.Advance(5s);
    EXPECT_EQ(Next(), std::vector<std::string>{"load failed 2"});
    novels = {Novel("a", "A", server.Url("/pictures/later.png"), false)};
    // The second failure in a row doubled the wait from 5 s to 10 s.
    clock.Advance(10s);
    EXPECT_EQ(Next(), std::vector<std::string>{"loaded"});
    EXPECT_FALSE(network->rewardedRetryAt().has_value());
    // The advertisement already loaded is not touched by this change: it is still displayed, and
    // the new picture matters for the next load.
    novels = {Novel("a", "A", server.Url("/gone.png"), false)};
    network->ShowRewarded(GEMS);
    EXPECT_EQ(Next(), std::vector<std::string>{"displayed"});
    card.Close();
    network->LoadRewarded();
    // The close and the failed load may fall in different frames because the load needs a request,
    // so two events are collected.
    EXPECT_EQ(Collect(2), (std::vector<std::string>{"closed", "load failed 2"}));
    // A third failure without the success in between would have waited 20 s.
    EXPECT_EQ(*network->rewardedRetryAt() - clock.Now(), 5s);
}

TEST_F(HouseAdsTest, ALoadWithNothingToPromoteIsTriedAgainOnceTheCatalogHasANovel) {
    novels = {};
    SetUpNetwork();
    network->LoadRewarded();
    // Code 1 is NOTHING_TO_PROMOTE, the failure that a change of the catalog can cure before the
    // retry is due.
    EXPECT_EQ(Next(), std::vector<std::string>{"load failed 1"});
    const Clock::TimePoint failedAt = clock.Now();
    clock.Advance(1s);
    Frames(3, DT);
    EXPECT_TRUE(events.empty()) << "still nothing to promote: the retry keeps its time";
    // The catalog arrives: the retry comes at the next look, not 5 s after the failure.
    novels = {Novel("fresh", "Fresh Story", server.Url("/pictures/fresh.png"), false)};
    clock.Advance(settings.catalogLook);
    EXPECT_EQ(Next(), std::vector<std::string>{"loaded"});
    // One second has passed already, so this also requires catalogLook to be shorter than a
    // second, far below the 5 s of the ordinary retry.
    EXPECT_LT(clock.Now() - failedAt, 2s);
}

TEST_F(HouseAdsTest, CreativesAreOtherNovelsUnstartedFirstWithEachPictureFetchedOnce) {
    SetUpNetwork();
    std::vector<std::string> titles;
    // The same title twice is right here: the opening novel is left out and the started one ranks
    // behind, so a single candidate remains.
    for (int i = 0; i < 2; ++i) {
        LoadRewarded();
        network->ShowRewarded(GEMS);
        EXPECT_EQ(Next(), std::vector<std::string>{"displayed"});
        titles.push_back(card.title->text());
        card.Close();
        EXPECT_EQ(Next(), std::vector<std::string>{"closed"});
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Fresh Story", "Fresh Story"}));
    network->LoadInterstitial();
    EXPECT_EQ(Next(), std::vector<std::string>{"interstitial loaded"});
    // Two rewarded loads and one interstitial load used the same header picture.
    EXPECT_EQ(server.hits(), 1u) << "one GET for the picture, kept by its URL";
    EXPECT_EQ(network->picturesKept(), 1u);

    // Once every other novel is started they take turns.
    novels[0].isStarted = true;
    novels[2].isStarted = true;
    // Without an opening novel "The Opening" may be promoted too, which makes three candidates.
    opening.reset();
    // Three shows fill a set of three titles only if none repeats; the order of the turns is left
    // open.
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        LoadRewarded();
        network->ShowRewarded(GEMS);
        Next();
        seen.insert(card.title->text());
        card.Close();
        Next();
    }
    EXPECT_EQ(seen, (std::set<std::string>{"The Opening", "Already Read", "Fresh Story"}));
}

TEST_F(HouseAdsTest, ARewardedCardPaysWhenItsCountdownEndsAndNotWhenClosedSooner) {
    SetUpNetwork();
    network->SetDynamicUserId("42");
    network->SetMetaData("rewarded_server_params", "app_version=1");
    EXPECT_EQ(network->userId(), "42");
    EXPECT_EQ(network->metaData().at("rewarded_server_params"), "app_version=1");

    // Closed after 2 s: no reward, ever.
    LoadRewarded();
    network->ShowRewarded(GEMS);
    // The card appears inside the call, but its event waits for the next frame.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(card.isShown()) << "the card is up at once, with its close button";
    EXPECT_EQ(Next(), std::vector<std::string>{"displayed"});
    Frames(120, DT);
    Tap(card.closeBtn->sceneObject());
    // About 6.7 s more at 60 frames a second, so that a reward paid in spite of the early close
    // would be caught.
    Frames(400, DT);
    EXPECT_EQ(Take(), std::vector<std::string>{"closed"});

    // Watched to the end: the reward at 0, the close when the player closes it.
    LoadRewarded();
    network->ShowRewarded(GEMS);
    EXPECT_EQ(Next(), std::vector<std::string>{"displayed"});
    // 290 frames at 60 a second are 4.83 s, just short of the end of the countdown.
    Frames(290, DT);
    EXPECT_TRUE(events.empty()) << "4.8 s: not yet";
    EXPECT_GT(card.secondsLeft(), 0);
    EXPECT_EQ(Next(), std::vector<std::string>{"rewarded Rewarded_Gems"});
    EXPECT_EQ(card.secondsLeft(), 0);
    // Another second with the card still open, to catch a reward paid again at zero.
    Frames(60, DT);
    EXPECT_TRUE(events.empty()) << "paid once";
    Tap(card.closeBtn->sceneObject());
    EXPECT_EQ(Next(), std::vector<std::string>{"closed"});
}

TEST_F(HouseAdsTest, TheCardCoversEverythingAndPostsItsWait) {
    Engine::SceneObject& behind = UI::Build::Stretch(canvasObject, "Behind");
    auto& behindButton = UI::Build::Button(behind, skin, "behind").button->onClick;
    int pressedBehind = 0;
    behindButton.Add([&] { ++pressedBehind; });
    // Later siblings lie on top, and "Behind" was added after the card, so without this it would
    // cover the card and take the touches.
    card.sceneObject().SetAsLastSibling();
    SetUpNetwork();
    network->LoadInterstitial();
    EXPECT_EQ(Next(), std::vector<std::string>{"interstitial loaded"});
    network->ShowInterstitial(CHAPTER_START);
    Frames(1, DT);
    const UI::PlayerWait* wait = waits.Top();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->kind, UI::PlayerWait::SCREEN);
    EXPECT_EQ(wait->screen, "ad");
    EXPECT_EQ(wait->type, "interstitial");
    // The close button is the one control offered to the player; the title and the rest of the
    // card do nothing when touched.
    ASSERT_EQ(wait->controls.size(), 1u);
    EXPECT_EQ(wait->controls[0], &card.closeBtn->rectTransform());
    EXPECT_FALSE(card.countdown->sceneObject().activeInHierarchy()) << "no countdown on an interstitial";
    EXPECT_EQ(card.badge->text(), "Ad");

    Tap(behind);
    Tap(card.title->sceneObject());
    EXPECT_EQ(pressedBehind, 0) << "the card takes every touch";
    EXPECT_TRUE(card.isShown());

    // A second advertisement while the card is up.
    LoadRewarded();
    // Loading is allowed while a card is up, but showing is refused with code 4.
    network->ShowRewarded(GEMS);
    network->LoadInterstitial();
    EXPECT_EQ(Next(), (std::vector<std::string>{"display failed 4", "interstitial loaded"}));
    network->ShowInterstitial(CHAPTER_START);
    EXPECT_EQ(Next(), std::vector<std::string>{"interstitial failed 4"});
    network->ShowRewarded(GEMS);
    // Code 4 again, not the 3 that a show with nothing loaded gives, so the refused show did not
    // use up the advertisement.
    EXPECT_EQ(Next(), std::vector<std::string>{"display failed 4"}) << "the failed show kept its advertisement";

    Tap(card.closeBtn->sceneObject());
    EXPECT_EQ(Next(), std::vector<std::string>{"interstitial closed"});
    EXPECT_EQ(waits.Top(), nullptr);
    Tap(behind);
    EXPECT_EQ(pressedBehind, 1);
    // The interstitial that could not be shown is still there; once shown nothing is left.
    network->ShowInterstitial(CHAPTER_START);
    Frames(1, DT);
    // This placement has already used its one show in 10 minutes and the clock has not moved, yet
    // the card appears: showing does not enforce the cap, so callers have to ask IsPlacementCapped
    // first.
    EXPECT_TRUE(card.isShown());
    card.Close();
    EXPECT_EQ(Next(), std::vector<std::string>{"interstitial closed"});
    network->ShowInterstitial(CHAPTER_START);
    // Code 3 means nothing is loaded, as the previous show used up the advertisement.
    EXPECT_EQ(Next(), std::vector<std::string>{"interstitial failed 3"});
}

TEST_F(HouseAdsTest, CapsCountShowsPerPeriodAtEachPlacement) {
    SetUpNetwork();
    EXPECT_FALSE(network->IsPlacementCapped(CHAPTER_START));
    EXPECT_TRUE(network->IsPlacementCapped("Never")) << "a cap of 0 shows";
    EXPECT_FALSE(network->IsPlacementCapped(GEMS)) << "no cap set";

    network->LoadInterstitial();
    Next();
    network->ShowInterstitial(CHAPTER_START);
    Frames(1, DT);
    card.Close();
    Next();
    EXPECT_TRUE(network->IsPlacementCapped(CHAPTER_START));
    // Checks both sides of the limit: at 9 min 59 s the show still counts, and at exactly 10 min
    // it has left the period.
    clock.Advance(9min + 59s);
    EXPECT_TRUE(network->IsPlacementCapped(CHAPTER_START));
    clock.Advance(1s);
    EXPECT_FALSE(network->IsPlacementCapped(CHAPTER_START)) << "once per 10 minutes";
    EXPECT_FALSE(network->IsPlacementCapped(GEMS));
}

}  // namespace
}  // namespace folio::testing
