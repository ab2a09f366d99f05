// Gems and keys: keys for chapters and their restore timer, paid choices, daily rewards,
// promo codes, rewarded ads and promotions. Grants always push the new user record.

#include "tests/gameserver/game_server_fixture.h"

namespace folio::testing {
namespace {

// Signs in one user before each test. Balances start at 10 gems and 1 key, and the expected
// numbers below build on that.
class EconomyTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone. Without this check SignIn
        // would run with no server or HTTP client behind it.
        if (IsSkipped()) {
            return;
        }
        user = SignIn(1);
    }
    // Moves the clock the server was given, so timers run out without real waiting.
    void Advance(int seconds) { clock.Advance(std::chrono::seconds(seconds)); }
    // Returns the whole envelope, unlike Ok and Refused, so a test can look at a purchase that
    // went through and one that was turned down. Only the price key varies.
    Json Buy(const std::string& price) {
        return Call("buy_variant",
                    With(user, {{"novel", "a"}, {"variant", price}, {"page", 5}, {"type", "V"}}));
    }

    Json user;
};

// The first opening of b takes the single key, 1 to 0, and reopening it pushes no user record
// because nothing changed. The second user also spends the key on b, can still open a with 0 keys,
// and is refused once a is completed and its next opening needs a key.
TEST_F(EconomyTest, ChapterThatNeedsAKeyTakesOneOnceAndRefusesWithout) {
    Ok("chapter", With(user, {{"novel", "b"}}));
    EXPECT_EQ(pushed["userinfo"]["keys"], 0);
    EXPECT_EQ(pushed["novel_info"]["key_required"], false);
    Ok("chapter", With(user, {{"novel", "b"}}));
    EXPECT_FALSE(pushed.contains("userinfo")) << "reopening costs nothing";

    const Json other = SignIn(2);
    Ok("chapter", With(other, {{"novel", "b"}}));
    Ok("complete", With(other, {{"novel", "b"}, {"time", 1}, {"data", "{}"}, {"save_version", "1"}}));
    const Json secondUserVersion = Ok("chapter", With(other, {{"novel", "a"}}));
    // The save version comes from the chapter answer just received.
    Ok("complete", With(other, {{"novel", "a"}, {"time", 1}, {"data", "{}"},
                                {"save_version", secondUserVersion["save_version"]}}));
    const Json error = Refused("chapter", With(other, {{"novel", "a"}}));
    EXPECT_EQ(error["code"], 2);
    EXPECT_NE(error["message"].get<std::string>().find("key"), std::string::npos);
}

TEST_F(EconomyTest, KeysRestoreOnTheTimerUpToTheMaximum) {
    Ok("chapter", With(user, {{"novel", "b"}}));  // 1 -> 0 keys
    // Each step is a further wait, with the keys and the seconds left to the next key after it.
    // With 100 seconds per key, 60 leaves 40, and 40 more gives a key and starts a new 100. The
    // next 250 would be worth two keys, but the maximum of 2 allows one; at the maximum the timer
    // stays at 100.
    const std::pair<int, Json> steps[] = {
        {0, Json{{"keys", 0}, {"key_time", 100}}},
        {60, Json{{"keys", 0}, {"key_time", 40}}},
        {40, Json{{"keys", 1}, {"key_time", 100}}},
        {250, Json{{"keys", 2}, {"key_time", 100}}},  // capped at key_max
        {1000, Json{{"keys", 2}, {"key_time", 100}}},
    };
    for (const auto& [seconds, expected] : steps) {
        Advance(seconds);
        const Json info = Ok("userinfo", With(user));
        EXPECT_EQ(info["keys"], expected["keys"]) << "after +" << seconds;
        EXPECT_EQ(info["key_time"], expected["key_time"]) << "after +" << seconds;
        EXPECT_EQ(info["key_max"], 2);
        EXPECT_EQ(info["key_restore"], 100);
    }
    // The steps add up to 1350 seconds, so it is 08:22:30 on the 15th and the next day starts at
    // midnight.
    EXPECT_EQ(Ok("userinfo", With(user))["tomorrow"], "2027-01-16 00:00:00");
}

TEST_F(EconomyTest, UnlimitedKeysOpenChaptersForFree) {
    EXPECT_EQ(Ok("promo_activate", With(user, {{"code", "inf"}}))["result"], "success");
    EXPECT_EQ(pushed["userinfo"]["key_mods"], (Json::array({{{"type", "infinite"}, {"time", 600}}})));
    Ok("chapter", With(user, {{"novel", "b"}}));
    // Still the starting key: the opening took none while the modifier ran.
    EXPECT_EQ(Keys(user), 1);
    // One second past the 600 the code grants, after which the modifier is gone from the record.
    Advance(601);
    EXPECT_EQ(Ok("userinfo", With(user))["key_mods"], Json::array());
}

TEST_F(EconomyTest, PaidChoiceTakesGemsOnceAndIsRemembered) {
    EXPECT_EQ(Buy("hat")["success"], false) << "the chapter is not open yet";
    Ok("chapter", With(user, {{"novel", "a"}}));
    const Json bought = Buy("hat");
    ASSERT_EQ(bought["success"], true) << bought;
    EXPECT_EQ(bought["result"]["userinfo"]["gems"], 7);
    // The hat took 10 gems to 7. Buying it again answers success and leaves 7, so a client that
    // lost the answer can repeat the request.
    EXPECT_EQ(Buy("hat")["success"], true) << "a resend is not charged again";
    EXPECT_EQ(Gems(user), 7);

    const Json poor = Buy("cape");
    EXPECT_EQ(poor["success"], false);
    EXPECT_EQ(poor["error"]["code"], 2);
    EXPECT_NE(poor["error"]["message"].get<std::string>().find("gems"), std::string::npos);
    EXPECT_EQ(Buy("crown")["error"]["code"], 2) << "not a price of this chapter";
    EXPECT_EQ(Gems(user), 7);
    // Reopening the chapter lists the bought choice; the refused cape and crown leave no trace.
    EXPECT_EQ(Ok("chapter", With(user, {{"novel", "a"}}))["saved_vars"], Json::array({"hat"}));
}

TEST_F(EconomyTest, DailyRewardsWalkTheSequenceOncePerDay) {
    // Asking for the record does not claim the reward, so the first claim below is still day 1.
    const Json first = Ok("dailyrewards_info", With(user));
    EXPECT_EQ(first["day"], 1);
    EXPECT_EQ(first["has_reward"], true);
    EXPECT_EQ(first["rewards"], Json::parse(R"([{"gems":1},{"gems":2},{"gems":3,"keys":1}])"));

    // (days to wait before claiming, day expected, gems after, keys after); the key timer
    // fills the keys to 2 within the first day, and a reward's key may go past that.
    const std::tuple<int, int, int, int> claims[] = {
        {0, 1, 11, 1}, {1, 2, 13, 2}, {1, 3, 16, 3}, {1, 1, 17, 3}, {3, 1, 18, 3}, {1, 2, 20, 3},
    };
    // Gems go 10, 11, 13, 16 over days 1 to 3, then the sequence wraps to day 1 for 17. The wait
    // of three days starts it over, giving day 1 and 18 gems instead of day 2; a claim on the
    // following day moves on to day 2 and 20.
    for (const auto& [days, day, gems, keys] : claims) {
        Advance(days * 86400);
        Ok("dailyreward_apply", With(user));
        EXPECT_EQ(pushed["dailyrewards_info"]["day"], day) << "claim on day " << day;
        EXPECT_EQ(pushed["dailyrewards_info"]["has_reward"], false);
        EXPECT_EQ(pushed["userinfo"]["gems"], gems);
        EXPECT_EQ(pushed["userinfo"]["keys"], keys);
        // Twice the same day (a resend whose answer was lost): the same answer, nothing more.
        EXPECT_EQ(Ok("dailyreward_apply", With(user))["day"], day);
        EXPECT_EQ(pushed["userinfo"]["gems"], gems);
        EXPECT_EQ(pushed["dailyrewards_info"]["has_reward"], false);
    }
}

TEST_F(EconomyTest, PromoCodesAnswerEachOutcome) {
    // The order matters, since later attempts depend on earlier ones. Spaces and letter case are
    // ignored, so " gift " uses up GIFT. W2 was not used before but is turned down by its type
    // after w1, and an unknown code gets the same answer as OLD.
    const std::pair<const char*, const char*> attempts[] = {
        {" gift ", "success"}, {"GIFT", "is_active"}, {"w1", "success"}, {"W2", "type_active"},
        {"OLD", "invalid"},    {"NOPE", "invalid"},
    };
    for (const auto& [code, result] : attempts) {
        EXPECT_EQ(Ok("promo_activate", With(user, {{"code", code}}))["result"], result) << code;
    }
    // The 10 to start with, 4 from GIFT and 1 from w1; the other attempts add nothing.
    EXPECT_EQ(Gems(user), 15);
    // A blank code is a refused request, while the outcomes above are successful answers with a
    // result.
    EXPECT_EQ(Refused("promo_activate", With(user, {{"code", "   "}}))["code"], 2);

    const Json info = Ok("promo_info", With(user));
    EXPECT_EQ(info["tasks"], Json::parse(R"([{"name":"Follow","link":"https://x.example/f",
        "activated":true,"items":{"gems":4}}])"));
    // SignIn also replaces pushed, but as an argument it runs before the outer request, so pushed
    // below belongs to promo_activate.
    const Json success = Ok("promo_activate", With(SignIn(2), {{"code", "GIFT"}}));
    EXPECT_EQ(success["type"], "gift");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(success["items"], (Json{{"gems", 4}}));
    EXPECT_EQ(pushed["promo_info"]["tasks"][0]["activated"], true);
}

TEST_F(EconomyTest, RewardedAdsHonourAttemptsAndPauses) {
    Json placement = Ok("ads_info", With(user))["placements"]["Rewarded_Gems"];
    EXPECT_EQ(placement, Json::parse(R"({"attempts":2,"max_attempts":2,"timer":0,
        "drop_timer":3600,"items":{"gem":5}})"));
    Ok("ads_reward_confirm", With(user, {{"placement", "Rewarded_Gems"}}));
    EXPECT_EQ(pushed["userinfo"]["gems"], 15);
    placement = pushed["ads_info"]["placements"]["Rewarded_Gems"];
    EXPECT_EQ(placement["attempts"], 1);
    EXPECT_EQ(placement["timer"], 30);

    EXPECT_EQ(Refused("ads_reward_confirm", With(user, {{"placement", "Rewarded_Gems"}}))["code"], 2)
        << "during the pause";
    // The pause is over at exactly 30 seconds.
    Advance(30);
    Ok("ads_reward_confirm", With(user, {{"placement", "Rewarded_Gems"}}));
    // Waiting out the second pause leaves the spent attempts as the reason for the next refusal.
    Advance(30);
    EXPECT_EQ(Refused("ads_reward_confirm", With(user, {{"placement", "Rewarded_Gems"}}))["code"], 2)
        << "no attempts left";
    EXPECT_EQ(Refused("ads_reward_confirm", With(user, {{"placement", "Other"}}))["code"], 2);
    Advance(3600);
    EXPECT_EQ(Ok("ads_info", With(user))["placements"]["Rewarded_Gems"]["attempts"], 2);
    // Two rewards of 5 on top of 10; the refused requests granted nothing.
    EXPECT_EQ(Gems(user), 20);
}

TEST_F(EconomyTest, PromotionScheduleCountsFromNow) {
    // Now is 2027-01-15 08:00:00: the January promotion runs, the March one comes.
    const Json info = Ok("schpromo_info", With(user));
    // From 08:00 it is 16 hours to midnight and 16 more days to February 1. The next line adds the
    // 28 days of February to reach March 1.
    EXPECT_EQ(info["time"], 16 * 86400 + 16 * 3600);
    EXPECT_EQ(info["times"], Json::array({(28 + 16) * 86400 + 16 * 3600}));
}

}  // namespace
}  // namespace folio::testing
