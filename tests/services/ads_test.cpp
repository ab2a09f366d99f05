/*
 * Plays the part of the advertising service through FakeMediation while the game server's side
 * runs through the user fixture's channel. A rewarded advertisement passes through both: the
 * service reports the reward, the server confirms it, and only then is the caller told and the
 * gems paid. Tests fire the service's events by hand, in the order they would arrive, and tick
 * with Until when an answer from the server is needed. The tests also cover the wait handle,
 * interstitials, the reminder for returning attempts and repeated set-up.
 */
#include <gtest/gtest.h>

#include "server/app_version.h"
#include "services/ads.h"
#include "tests/services/fake_mediation.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/user/user_fixture.h"
#include "user/local.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;
using Result = Common::Ads::Result;

constexpr const char* GEMS = "Rewarded_Gems";

// Each test starts with a signed-in user, a finished set-up and one rewarded advertisement loaded,
// with all five gems attempts left.
class AdsTest : public UserTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitAndWait().success);
        ads = std::make_unique<Common::Ads>(*requests, *user, mediation,
                                            Common::Ads::Settings{"appkey", "rewardunit", "interunit"}, clock);
        ads->Init([this](bool ok) { initResults.push_back(ok); });
        // Init first needs an answer from the server, so the service is started only some frames
        // later.
        ASSERT_TRUE(Until([this] { return mediation.Called("init appkey"); }));
        EXPECT_TRUE(initResults.empty()) << "the service has not answered yet";
        // The caller of Init hears the result only when the service has answered, and loading the
        // first rewarded advertisement begins at the same point.
        mediation.onInitSuccess.Invoke();
        EXPECT_EQ(initResults, std::vector<bool>{true});
        EXPECT_TRUE(mediation.Called("load rewarded"));
        mediation.onRewardedLoaded.Invoke();
        ASSERT_TRUE(ads->adsReady());
        ASSERT_EQ(ads->GetPlacement(GEMS).attempts, 5);
    }
    // Ads was built on the channel and the user of the base fixture, so it goes before they do.
    void TearDown() override { ads.reset(); }

    // Shows a gems advertisement and returns what its caller was told so far.
    std::vector<Result> Show() {
        results.clear();
        mediation.calls.clear();
        ads->ShowRewarded(GEMS, [this](Result result) { results.push_back(result); });
        return results;
    }

    // Starts at the real present, because it is compared with times such as a placement's
    // dropTime, which has to lie ahead of it.
    FakeClock clock{std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::system_clock::now())};
    FakeMediation mediation;
    std::unique_ptr<Common::Ads> ads;
    std::vector<bool> initResults;
    std::vector<Result> results;
};

TEST_F(AdsTest, AConfirmedRewardPaysOnceAndTheWaitShowsOnlyAfterHalfASecond) {
    // Taken before the show, so that the payment is checked as a difference and not as a fixed
    // balance.
    const int32_t gems = user->gems().count();
    EXPECT_TRUE(Show().empty());
    const std::vector<std::string> expected = {"user " + std::to_string(user->id()),
                                               "meta rewarded_server_params=app_version=" +
                                                   std::string(Server::ApplicationVersion()),
                                               "show rewarded Rewarded_Gems"};
    EXPECT_EQ(mediation.calls, expected) << "user id and metadata before the show";
    mediation.onRewardedDisplayed.Invoke();
    EXPECT_TRUE(mediation.Called("load rewarded")) << "the next one loads at once";

    auto& wait = ads->GetWaitHandle();
    // The reward starts the wait for the server's confirmation; no frame is ticked yet, so the
    // confirmation cannot arrive during the next checks.
    mediation.onRewardedRewarded.Invoke(std::string(GEMS));
    clock.Advance(300ms);
    EXPECT_FALSE(wait.NeedToWait());
    // 300 ms and 1700 ms make 2 s, well past the half second.
    clock.Advance(1700ms);
    EXPECT_TRUE(wait.NeedToWait());
    EXPECT_EQ(wait.text(), "Ads wait for reward");
    // Closing before a reward means failure, as the next test shows; after one it must not end the
    // show early.
    mediation.onRewardedClosed.Invoke();
    EXPECT_TRUE(results.empty()) << "closing after the reward waits for the confirmation";

    ASSERT_TRUE(Until([this] { return !results.empty(); })) << Errors();
    EXPECT_EQ(results, std::vector<Result>{Result::Rewarded});
    EXPECT_EQ(user->gems().count(), gems + 5);
    EXPECT_FALSE(wait.NeedToWait());
    // One of the five attempts is used up by the confirmed reward.
    EXPECT_EQ(ads->GetPlacement(GEMS).attempts, 4);

    // The server's cooldown has not passed: refused without showing anything.
    EXPECT_EQ(Show(), std::vector<Result>{Result::Failed});
    EXPECT_FALSE(mediation.Called("show rewarded Rewarded_Gems"));
}

// Each path must give exactly one Failed, whether it is refused before the show or breaks off
// after it.
TEST_F(AdsTest, RewardedPathsThatEndInFailure) {
    struct Case {
        const char* name;
        std::function<void()> before;  // sets the scene up before the show
        std::function<void()> after;   // what the service does after it
        // False where the request is turned down before the service is asked to show anything.
        bool shows;
        // True only for the display failure with code 520; the one with code 7 leaves the handle
        // quiet.
        bool waitsForConnection;
    };
    const std::vector<Case> cases = {
        {"capped", [this] { mediation.capped = GEMS; }, [] {}, false, false},
        {"not ready", [this] { mediation.onRewardedLoadFailed.Invoke(Platform::AdError{3, "no fill"}); }, [] {},
         false, false},
        {"an unknown placement has no attempts", [] {}, [] {}, false, false},
        {"closed before the reward", [] {}, [this] { mediation.onRewardedClosed.Invoke(); }, true, false},
        {"display failed offline", [] {},
         [this] { mediation.onRewardedDisplayFailed.Invoke(Platform::AdError{520, "offline"}); }, true, true},
        {"display failed", [] {},
         [this] { mediation.onRewardedDisplayFailed.Invoke(Platform::AdError{7, "broken creative"}); }, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        mediation.capped.clear();
        // Makes an advertisement ready again after a case that used it up or reported a failed
        // load.
        mediation.onRewardedLoaded.Invoke();
        ads->GetWaitHandle();
        test.before();
        results.clear();
        mediation.calls.clear();
        // The placement is chosen by the case's name, so renaming that case would make it show the
        // gems placement.
        const bool unknown = std::string(test.name).find("unknown") != std::string::npos;
        ads->ShowRewarded(unknown ? "Rewarded_Nothing" : GEMS, [this](Result result) { results.push_back(result); });
        EXPECT_EQ(mediation.Called("show rewarded Rewarded_Gems"), test.shows);
        test.after();
        // The vector compares as a whole, so a second report would fail here just like a missing
        // one.
        EXPECT_EQ(results, std::vector<Result>{Result::Failed});
        EXPECT_EQ(ads->GetWaitHandle().NeedToWait(), test.waitsForConnection);
        if (test.waitsForConnection) {
            EXPECT_EQ(ads->GetWaitHandle().text(), "Ads wait for connection");
        }
    }
    mediation.onRewardedLoaded.Invoke();
    EXPECT_FALSE(ads->GetWaitHandle().NeedToWait()) << "a loaded advertisement clears the connection wait";
}

// The service's word alone is not enough: a reward the server refuses ends the show as Failed
// instead of leaving the caller waiting.
TEST_F(AdsTest, ARefusedConfirmationEndsTheAdvertisement) {
    Show();
    // The service reports a placement the server does not know: it refuses the reward.
    mediation.onRewardedRewarded.Invoke(std::string("Rewarded_Unknown"));
    frames.TickUntil([this] { return !results.empty(); });
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
    EXPECT_FALSE(errors.empty()) << "the channel shows the server's error";
    // Far past the half second, so a wait left open after the refusal would be visible now.
    clock.Advance(2s);
    EXPECT_FALSE(ads->GetWaitHandle().NeedToWait());
}

TEST_F(AdsTest, InterstitialsShowWhenLoadedAndFailWithoutTouchingTheWait) {
    std::vector<Result> shown;
    // Interstitials are loaded on demand: the call asks for a load, and the show follows when the
    // loaded event comes.
    ads->ShowInterstitial(Common::Ads::INTERSTITIAL_PLACEMENT, [&](Result result) { shown.push_back(result); });
    EXPECT_TRUE(mediation.Called("load interstitial"));
    mediation.onInterstitialLoaded.Invoke();
    EXPECT_TRUE(mediation.Called("show interstitial Chapter_start"));
    mediation.onInterstitialClosed.Invoke();
    EXPECT_EQ(shown, std::vector<Result>{Result::Finished});

    mediation.capped = "Chapter_start";
    ads->ShowInterstitial(Common::Ads::INTERSTITIAL_PLACEMENT, [&](Result result) { shown.push_back(result); });
    // The cap is hit only once the advertisement has loaded; it is then not shown and the caller
    // gets Failed.
    mediation.onInterstitialLoaded.Invoke();
    mediation.capped.clear();
    ads->ShowInterstitial(Common::Ads::INTERSTITIAL_PLACEMENT, [&](Result result) { shown.push_back(result); });
    // The same code makes a rewarded display failure wait for the connection, but an interstitial
    // must leave the handle alone.
    mediation.onInterstitialLoadFailed.Invoke(Platform::AdError{520, "offline"});
    EXPECT_EQ(shown, (std::vector<Result>{Result::Finished, Result::Failed, Result::Failed}));
    EXPECT_FALSE(ads->GetWaitHandle().NeedToWait());
}

TEST_F(AdsTest, TheGemsReminderIsDueOnlyWhileAttemptsAreUsedAndTheirReturnLiesAhead) {
    // The reminder's text is the placement's own entry of the texts.
    Lang::Local local(*requests,
                      {{"en", R"({"Notifications header": "Folio", "Notification {0} ads ready": "Some ads",
                                  "Notification Rewarded_Gems ads ready": "Free gems are back"})"}},
                      "en");
    FakeNotificationPlatform platform;
    // Registers itself with the scheduler when built; each Run below then asks it anew whether a
    // reminder is due.
    Common::AdsNotifications reminders(scheduler, *ads, clock);
    ASSERT_FALSE(scheduler.performers.empty());
    scheduler.Run(platform);
    EXPECT_TRUE(platform.sent.empty()) << "all attempts left";

    // Uses one attempt up to the server's confirmation, which leaves four and sets the time of
    // their return.
    Show();
    mediation.onRewardedRewarded.Invoke(std::string(GEMS));
    ASSERT_TRUE(Until([this] { return !results.empty(); })) << Errors();
    mediation.onRewardedLoaded.Invoke();
    scheduler.Run(platform);
    ASSERT_EQ(platform.sent.size(), 1u);
    EXPECT_EQ(platform.sent[0].title, "Folio");
    EXPECT_EQ(platform.sent[0].text, "Free gems are back");
    EXPECT_EQ(platform.sent[0].data, "Rewarded_Gems_ads_timer");
    EXPECT_EQ(platform.sent[0].fireTime, ads->GetPlacement(GEMS).dropTime);
    EXPECT_GT(platform.sent[0].fireTime, clock.Now());

    // Set to exactly dropTime, the edge of the rule: the return no longer lies ahead, so this run
    // adds nothing to the one notification sent before.
    clock.Set(ads->GetPlacement(GEMS).dropTime);
    scheduler.Run(platform);
    EXPECT_EQ(platform.sent.size(), 1u) << "the attempts are back already";
}

TEST_F(AdsTest, ASecondInitReportsTheRequestWithoutSettingUpAgainAndASetUpFailureIsFalse) {
    mediation.calls.clear();
    ads->Init([this](bool ok) { initResults.push_back(ok); });
    // The second Init still asks the server, so its answer takes some frames, but it does not
    // depend on an event from the service.
    ASSERT_TRUE(Until([this] { return initResults.size() == 2; })) << Errors();
    EXPECT_EQ(initResults, (std::vector<bool>{true, true}));
    EXPECT_FALSE(mediation.Called("init appkey"));

    // A separate service and Ads object, because the fixture's own are already set up and would
    // not start again.
    FakeMediation other;
    Common::Ads second(*requests, *user, other, Common::Ads::Settings{"", "r", "i"}, clock);
    std::vector<bool> secondResults;
    second.Init([&](bool ok) { secondResults.push_back(ok); });
    ASSERT_TRUE(Until([&] { return other.Called("init "); })) << Errors();
    // Created just before the failure, so it holds only the message that the failure logs.
    LogCapture log;
    other.onInitFailed.Invoke(Platform::AdError{1, "empty application key"});
    EXPECT_EQ(secondResults, std::vector<bool>{false});
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Ads error: empty application key"});
}

}  // namespace
}  // namespace folio::testing
