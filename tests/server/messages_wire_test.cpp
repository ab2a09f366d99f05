// Every message family's request name and parameters, in order, as they arrive on the wire.

#include <gtest/gtest.h>

#include <functional>

#include "server/ads_request.h"
#include "server/common_request.h"
#include "server/daily_reward_request.h"
#include "server/log_request.h"
#include "server/novel_request.h"
#include "server/novel_saves_request.h"
#include "server/promocode_request.h"
#include "server/promotions_request.h"
#include "server/testing_request.h"
#include "server/user_request.h"
#include "tests/server/messages_fixture.h"

namespace folio::testing {
namespace {

using namespace Server;

// Each case goes through the real channel to the loopback server, and LastRequest decodes what
// arrived. The parameters are compared as a vector of pairs, so a swapped order fails just like a
// wrong value.
TEST_F(MessagesTest, EachRequestSendsItsNameAndParametersInOrder) {
    // The expected user parameter is one JSON text, which has to match field for field what the
    // fixture's constructor passed to SetUser.
    const std::string user = UserText();
    // The value holds spaces, an ampersand and an equals sign. Sent unescaped, it would split the
    // data parameter in two at the ampersand, so the expected text comes back whole only if the
    // sender percent-encodes it.
    const Json vars = {{"a", "x&y = z"}, {"n", 1}};
    const Json info = {{"model", "Pixel"}, {"lang", "en"}};
    auto none = [](bool) {};
    // The send is stored as a function so that building the table sends nothing. The lambdas
    // capture locals by reference, which holds because the loop below runs in the same scope.
    struct Case {
        std::function<void()> send;
        std::string name;
        WireParameters parameters;
    };
    const std::vector<Case> cases = {
        {[&] { NovelRequest::RequestNovelsList(requests, nullptr); }, "novels", {{"user", user}}},
        {[&] { NovelRequest::RequestNovelChapter(requests, "lighthouse", nullptr); },
         "chapter",
         {{"user", user}, {"novel", "lighthouse"}}},
        {[&] {
             NovelRequest::RequestBuyVariant(requests, "lighthouse", "gem5", 12, "VRARE", none);
         },
         "buy_variant",
         {{"user", user},
          {"novel", "lighthouse"},
          {"variant", "gem5"},
          {"page", "12"},
          {"type", "VRARE"}}},
        {[&] {
             // The variables travel as one JSON text under data, and the numbers arrive as decimal
             // text: page 12, time 300, load time 4, and the save version 42 behind the data.
             NovelSavesRequest::RequestSave(requests, "lighthouse", 12, 300, 4, vars, 42, nullptr);
         },
         "save",
         {{"user", user},
          {"novel", "lighthouse"},
          {"page", "12"},
          {"time", "300"},
          {"load_time", "4"},
          {"data", R"({"a":"x&y = z","n":1})"},
          {"save_version", "42"}}},
        {[&] {
             // 9000000000 does not fit in 32 bits, whose unsigned maximum is 4294967295, so this
             // case fails if the save version is narrowed anywhere on its way to the URL.
             NovelSavesRequest::RequestComplete(requests, "lighthouse", 310, vars, 9000000000,
                                                nullptr);
         },
         "complete",
         {{"user", user},
          {"novel", "lighthouse"},
          {"time", "310"},
          {"data", R"({"a":"x&y = z","n":1})"},
          {"save_version", "9000000000"}}},
        {[&] { NovelSavesRequest::RequestReset(requests, "lighthouse", true, none); },
         "reset",
         {{"user", user}, {"novel", "lighthouse"}, {"action", "full"}}},
        {[&] { NovelSavesRequest::RequestReset(requests, "lighthouse", false, none); },
         "reset",
         {{"user", user}, {"novel", "lighthouse"}, {"action", "chapter"}}},
        {[&] { UserRequest::CustomAuth(requests, "c2VjcmV0", 0, info, nullptr); },
         "auth",
         {{"token", "c2VjcmV0"}, {"uid", "0"}, {"info", info.dump()}}},
        {[&] { UserRequest::ServiceAuth(requests, "google", "sid1", "idtoken", info, nullptr); },
         "service_auth",
         {{"platform", "google"}, {"sid", "sid1"}, {"token", "idtoken"}, {"info", info.dump()}}},
        {[&] { UserRequest::ServiceLogin(requests, "google", "sid1", "idtoken", info, nullptr); },
         "service_login",
         {{"user", user},
          {"platform", "google"},
          {"sid", "sid1"},
          {"token", "idtoken"},
          {"info", info.dump()}}},
        {[&] { UserRequest::RequestUserInfo(requests, nullptr); }, "userinfo", {{"user", user}}},
        {[&] { UserRequest::SetLanguage(requests, "de", none); },
         "set_language",
         {{"user", user}, {"lang", "de"}}},
        {[&] { CommonRequest::RequestLocale(requests, nullptr); }, "local", {{"user", user}}},
        {[&] { CommonRequest::RequestLoadingImage(requests, nullptr); }, "loadimg", {}},
        {[&] { CommonRequest::RequestCommonInfo(requests, nullptr); },
         "common_info",
         {{"user", user}}},
        {[&] { CommonRequest::RequestFooterList(requests, nullptr); },
         "footer_list",
         {{"user", user}}},
        {[&] { DailyRewardRequest::RequestRewardInfo(requests, nullptr); },
         "dailyrewards_info",
         {{"user", user}}},
        {[&] { DailyRewardRequest::RequestRewardApply(requests, none); },
         "dailyreward_apply",
         {{"user", user}}},
        {[&] { PromocodeRequest::RequestPromoInfo(requests, nullptr); },
         "promo_info",
         {{"user", user}}},
        {[&] { PromocodeRequest::RequestActivation(requests, "  SPRING24 ", nullptr); },
         "promo_activate",
         {{"user", user}, {"code", "SPRING24"}}},
        {[&] { PromotionsRequest::RequestInfo(requests, nullptr); },
         "schpromo_info",
         {{"user", user}}},
        {[&] { AdsRequest::RequestInfo(requests, nullptr); }, "ads_info", {{"user", user}}},
        {[&] { AdsRequest::RequestReward(requests, "menu_gems", none); },
         "ads_reward_confirm",
         {{"user", user}, {"placement", "menu_gems"}}},
        {[&] {
             // The log request sends no user parameter; here the uid is part of the parameters
             // object, which arrives as JSON text.
             LogRequest::ErrorLog(requests, "Error", "boom", "at x", Json{{"uid", "7"}});
         },
         "error",
         {{"type", "Error"},
          {"message", "boom"},
          {"trace", "at x"},
          {"parameters", R"({"uid":"7"})"}}},
        {[&] { TestingRequest::SavesListRequest(requests, "lighthouse", nullptr); },
         "tests_saves",
         {{"user", user}, {"novel", "lighthouse"}}},
        {[&] {
             TestingRequest::SaveCurrentRequest(requests, "lighthouse", "before finale",
                                                Json{{"1", 20}}, nullptr);
         },
         "tests_create_save",
         {{"user", user},
          {"novel", "lighthouse"},
          {"key", "before finale"},
          {"paths", R"({"1":20})"}}},
        {[&] { TestingRequest::LoadSaveRequest(requests, "lighthouse", "before finale", nullptr); },
         "tests_load_save",
         {{"user", user}, {"novel", "lighthouse"}, {"key", "before finale"}}},
        {[&] { TestingRequest::RemoveSaveRequest(requests, "lighthouse", "before finale", none); },
         "tests_remove_save",
         {{"user", user}, {"novel", "lighthouse"}, {"key", "before finale"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        // Waits for a hit beyond those counted by the previous Finish and for the channel to go
        // idle. Without it LastRequest could still read the target of the case before.
        Finish();
        // The first pair gives the name and the next three, the fixed parameters, are dropped. A
        // target with just those four pairs, as for loadimg, therefore gives an empty list.
        auto [name, parameters] = LastRequest();
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(parameters, c.parameters);
    }
}

// Uses ChannelTest directly, because the constructor of MessagesTest already sets a user.
TEST_F(ChannelTest, RequestsThatCarryTheUserNeedASignedInUserFirst) {
    EXPECT_THROW(NovelRequest::RequestNovelsList(requests, nullptr), InvalidOperationError);
    EXPECT_THROW(NovelSavesRequest::RequestReset(requests, "n", true, nullptr),
                 InvalidOperationError);
    // Those that create the identity, and the loading picture, need none.
    UserRequest::CustomAuth(requests, "secret", 0, Json::object(), nullptr);
    CommonRequest::RequestLoadingImage(requests, nullptr);
    // Exactly two hits are expected, one for each request that needs no user; the two refused
    // calls add none.
    ASSERT_TRUE(
        frames.TickUntil([&] { return server.hits() == 2 && !requests.hasActiveRequest(); }));
    // The name has to be the first parameter: with the question mark at index 19 of
    // /novels/request.php?request=auth, the match must start at 20. It also shows that the first
    // request to arrive was auth, not one of the refused ones.
    EXPECT_EQ(server.targets()[0].find("request=auth"), server.targets()[0].find('?') + 1);
}

}  // namespace
}  // namespace folio::testing
