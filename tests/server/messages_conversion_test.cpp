// The message families' records converted to values: normal, missing keys, wrong shapes, and
// the records that must not convert.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "server/ads_request.h"
#include "server/common_request.h"
#include "server/daily_reward_request.h"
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
using namespace std::chrono_literals;

// Turns one request into one value, so a test can state the server's record and read the struct
// that comes out. Get also expects the callback to hear success; records that must fail are tested
// on MessagesTest directly.
class MessageConversion : public MessagesTest {
protected:
    // Answers `name` with `record`, sends through `send` and gives the converted value.
    template <class T, class Send>
    std::optional<T> Get(const std::string& name, const Json& record, Send send) {
        AnswerOwn(name, record);
        // Stays empty if the callback does not run. The callback writes to this local by
        // reference, so Finish has to see the request through before Get returns.
        std::optional<T> value;
        send([&value](bool success, const T& v) {
            EXPECT_TRUE(success);
            value = v;
        });
        Finish();
        return value;
    }
};

// Only the three values that decide isNovelComplete vary. The record has no header image and no
// read flag, so the catalog test can see what their absence gives.
Json Novel(int chapter, int chapters, bool complete) {
    return {{"novel_id", 3},
            {"key", "lighthouse"},
            {"name", "The Lighthouse"},
            {"cover_img", "http://x/c.png"},
            {"group", "new"},
            {"chapter", chapter},
            {"chapters", chapters},
            {"is_complete", complete},
            {"is_started", true},
            {"key_required", true},
            {"chapter_info", "ch"}};
}

TEST_F(MessageConversion, Catalog) {
    auto info = Get<NovelsInfo>(
        "novels",
        {{"start_novel", "lighthouse"},
         {"novels", {Novel(5, 5, true), Novel(4, 5, true), Novel(5, 5, false), Json::object()}}},
        [&](auto cb) { NovelRequest::RequestNovelsList(requests, cb); });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->startNovel, "lighthouse");
    // The empty object counts too: an entry with nothing in it is kept, not dropped.
    ASSERT_EQ(info->novels.size(), 4u);
    const NovelInfo& first = info->novels[0];
    EXPECT_EQ(first.id, 3);
    EXPECT_EQ(first.key, "lighthouse");
    EXPECT_EQ(first.coverImage, "http://x/c.png");
    EXPECT_EQ(first.headerImage, std::nullopt);
    EXPECT_TRUE(first.isStarted && first.keyRequired && !first.isReaded);
    EXPECT_EQ(first.chaptersCount, 5);
    // Complete only when the server says so and the player is at the last chapter.
    EXPECT_TRUE(info->novels[0].isNovelComplete);
    // Entry 1 has the flag but stands at chapter 4 of 5; entry 2 stands at 5 of 5 without the
    // flag.
    EXPECT_FALSE(info->novels[1].isNovelComplete);
    EXPECT_FALSE(info->novels[2].isNovelComplete);
    // A missing text comes out as nullopt and a missing number as 0.
    EXPECT_EQ(info->novels[3].key, std::nullopt);
    EXPECT_EQ(info->novels[3].chapter, 0);

    // Text where the list should be is read as an empty list, and the callback still hears
    // success.
    auto odd = Get<NovelsInfo>("novels", {{"novels", "not a list"}},
                               [&](auto cb) { NovelRequest::RequestNovelsList(requests, cb); });
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->novels.empty());
    EXPECT_EQ(odd->startNovel, std::nullopt);
}

TEST_F(MessageConversion, Chapter) {
    // The version is sent as text here and as a number in the first sparse row below; both give an
    // integer.
    const Json full = {{"file", "http://x/ch1.csv"},
                       {"path", "novels/lighthouse/1"},
                       {"aliases", "a:b=c"},
                       {"saved_vars", {"gem5", "tip"}},
                       {"prices", {{"gem5", 5}, {"tip", 1}}},
                       {"complete_reward", 10},
                       {"page", 20},
                       {"parameters", {{"gold", 12}}},
                       {"read_time", 95},
                       {"save_version", "12"}};
    auto chapter = Get<ChapterInfo>("chapter", full, [&](auto cb) {
        NovelRequest::RequestNovelChapter(requests, "lighthouse", cb);
    });
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->file, "http://x/ch1.csv");
    EXPECT_EQ(chapter->aliasBuilders, "a:b=c");
    EXPECT_EQ(chapter->savedVariants, (std::vector<std::string>{"gem5", "tip"}));
    EXPECT_EQ(chapter->prices.at("tip"), 1);
    EXPECT_EQ(chapter->page, 20);
    EXPECT_EQ(chapter->readTime, 95);
    EXPECT_EQ(chapter->completeReward, 10);
    EXPECT_EQ(chapter->parameters, Json({{"gold", 12}}));
    EXPECT_EQ(chapter->saveVersion, 12);

    // The rows reach the same defaults by different roads: prices is empty in the first and
    // missing in the second, parameters is a text in the first and missing in the second. Both
    // carry save_version, since a chapter without it ends as a fatal error.
    const struct {
        Json record;
        int64_t version;
    } sparse[] = {{{{"save_version", 12}, {"prices", Json::object()}, {"parameters", "x"}}, 12},
                  {{{"save_version", "-3"}}, -3}};
    for (const auto& c : sparse) {
        auto value = Get<ChapterInfo>("chapter", c.record, [&](auto cb) {
            NovelRequest::RequestNovelChapter(requests, "n", cb);
        });
        ASSERT_TRUE(value);
        EXPECT_EQ(value->saveVersion, c.version);
        EXPECT_TRUE(value->prices.empty());
        EXPECT_EQ(value->parameters, std::nullopt);
        EXPECT_TRUE(value->savedVariants.empty());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(MessageConversion, ProgressAndAccount) {
    // The value is itself an optional, so Get returns two layers: the outer is empty when no
    // callback ran, the inner when the server refused the save.
    auto save = [&](const Json& record) {
        return Get<std::optional<int64_t>>("save", record, [&](auto cb) {
            NovelSavesRequest::RequestSave(requests, "n", 1, 2, 3, Json::object(), 4, cb);
        });
    };
    // Request success and save success are separate: the callback hears true while the record says
    // false.
    EXPECT_EQ(save({{"success", false}}).value(), std::nullopt);  // refused: an out-of-date copy
    EXPECT_EQ(save({{"success", true}, {"version", "43"}}).value(), 43);

    auto complete = [&](const Json& record) {
        return Get<NovelSavesRequest::CompletedInfo>("complete", record, [&](auto cb) {
            NovelSavesRequest::RequestComplete(requests, "n", 2, Json::object(), 4, cb);
        });
    };
    auto none = complete({{"success", true}, {"next_novel", nullptr}});
    EXPECT_TRUE(none->success);
    EXPECT_FALSE(none->hasNext);
    auto next = complete({{"success", true}, {"next_novel", Novel(1, 3, false)}});
    EXPECT_TRUE(next->hasNext);
    EXPECT_EQ(next->nextNovel.key, "lighthouse");
    // The record does name a next novel, but a refused completion hides it, so hasNext stays false
    // along with success.
    auto refused = complete({{"success", false}, {"next_novel", Novel(1, 3, false)}});
    EXPECT_FALSE(refused->success || refused->hasNext);

    auto auth = [&](const Json& record) {
        return Get<UserRequest::CustomAuthResult>("auth", record, [&](auto cb) {
            UserRequest::CustomAuth(requests, "s", 0, Json::object(), cb);
        });
    };
    // With reauth set, the uid in the record is ignored: 5 comes out as -1.
    EXPECT_EQ(auth({{"reauth", true}, {"uid", 5}})->uid, -1);
    EXPECT_EQ(auth({{"reauth", false}, {"uid", 5}})->uid, 5);
    auto service = [&](const Json& record) {
        return Get<UserRequest::AuthResult>("service_auth", record, [&](auto cb) {
            UserRequest::ServiceAuth(requests, "google", "sid", "t", Json::object(), cb);
        });
    };
    // The record can be a bare false instead of an object; that is an unsuccessful sign-in, though
    // the request itself went through.
    EXPECT_FALSE(service(false)->success);
    auto linked = service({{"uid", 9}, {"token", "fresh"}});
    EXPECT_TRUE(linked->success);
    EXPECT_EQ(linked->uid, 9);
    EXPECT_EQ(linked->token, "fresh");
}

TEST_F(MessageConversion, UserRecord) {
    auto user = Get<UserInfo>(
        "userinfo",
        {{"gems", 40},
         {"keys", 2},
         {"key_max", 3},
         {"key_time", 600},
         {"key_restore", 1800},
         {"gem_mods", Json::array()},
         {"key_mods",
          {{{"type", "infinite"}, {"time", 3600}}, {{"type", "double"}}, Json::object()}},
         {"tomorrow", "2026-12-24 00:00:00"},
         {"is_tester", true},
         {"lang", "en"}},
        [&](auto cb) { UserRequest::RequestUserInfo(requests, cb); });
    ASSERT_TRUE(user);
    EXPECT_EQ(user->gems, 40);
    EXPECT_EQ(user->keyRestoreTime, 1800);
    EXPECT_TRUE(user->gemModifiers.empty());
    ASSERT_EQ(user->keyModifiers.size(), 3u);  // unknown kinds keep their slot, empty
    // The cast gives null for another kind of modifier, so the check has to come before the fields
    // are read.
    auto infinite = std::dynamic_pointer_cast<InfiniteModifier>(user->keyModifiers[0]);
    ASSERT_NE(infinite, nullptr);
    EXPECT_EQ(infinite->key, "infinite");
    EXPECT_EQ(infinite->timeLeft, 3600);
    EXPECT_EQ(user->keyModifiers[1], nullptr);
    EXPECT_EQ(user->keyModifiers[2], nullptr);
    // 20811 days of 86400 seconds from 1970-01-01. Reading the text in the device's zone would
    // move it by the zone's offset.
    EXPECT_EQ(std::chrono::system_clock::to_time_t(user->tomorrow), 1798070400);  // UTC midnight
    EXPECT_TRUE(user->isTester);
}

TEST_F(MessageConversion, ServiceRecords) {
    // A number is taken as text, so 3 becomes "3". An object in its place is a fatal error, as a
    // later test shows.
    auto texts = Get<TextTable>("local", {{"Start", "Los"}, {"Count", 3}},
                                [&](auto cb) { CommonRequest::RequestLocale(requests, cb); });
    EXPECT_EQ(texts->at("Start"), "Los");
    EXPECT_EQ(texts->at("Count"), "3");

    auto footer = Get<FooterList>(
        "footer_list",
        {{{"type", "group-title"}, {"text", "About"}},
         {{"type", "video"}, {"link", "v"}},
         {{"type", "img-link"}, {"image", "i.png"}, {"link", "https://x"}},
         {{"type", "socials"}, {"links", {{"yt", "https://y"}, {"fb", "https://f"}}}}},
        [&](auto cb) { CommonRequest::RequestFooterList(requests, cb); });
    // The unknown video element is dropped and the rest close up, so img-link moves from index 2
    // to 1. Modifiers in the user record keep their slots instead.
    ASSERT_EQ(footer->size(), 3u);
    // A cast to a reference throws std::bad_cast when the element is of another kind, which fails
    // the test.
    EXPECT_EQ(dynamic_cast<GroupTitleElement&>(*(*footer)[0]).text, "About");
    EXPECT_EQ(dynamic_cast<ImgLinkElement&>(*(*footer)[1]).link, "https://x");
    // The pairs keep the order the server wrote: sorted keys would put fb before yt.
    EXPECT_EQ(dynamic_cast<SocialsElement&>(*(*footer)[2]).links,
              (std::vector<std::pair<std::string, std::string>>{{"yt", "https://y"},
                                                                {"fb", "https://f"}}));

    auto rewards = Get<DailyRewardsInfo>(
        "dailyrewards_info",
        {{"day", 2},
         {"has_reward", true},
         {"rewards", {{{"gems", 10}}, {{"gems", 20}, {"keys", 1}}}}},
        [&](auto cb) { DailyRewardRequest::RequestRewardInfo(requests, cb); });
    EXPECT_EQ(rewards->day, 2);
    ASSERT_EQ(rewards->commonRewards.size(), 2u);
    EXPECT_EQ(rewards->commonRewards[1].items, (RewardItems{{"gems", 20}, {"keys", 1}}));

    auto promo = Get<PromocodeRequest::PromoInfo>(
        "promo_info",
        {{"tasks", {{{"name", "Follow us"}, {"link", "https://l"}, {"items", {{"gems", 5}}}}}}},
        [&](auto cb) { PromocodeRequest::RequestPromoInfo(requests, cb); });
    ASSERT_EQ(promo->tasks.size(), 1u);
    EXPECT_EQ(promo->tasks[0].items, (RewardItems{{"gems", 5}}));
    EXPECT_FALSE(promo->tasks[0].activated);

    using Result = PromocodeRequest::ActivationInfo::ResultType;
    auto activate = [&](const Json& record) {
        return Get<PromocodeRequest::ActivationInfo>("promo_activate", record, [&](auto cb) {
            PromocodeRequest::RequestActivation(requests, "C", cb);
        });
    };
    // The type and items are in the record, yet neither is passed on for a code that is already
    // active.
    auto used = activate({{"result", "is_active"}, {"type", "t"}, {"items", {{"gems", 1}}}});
    EXPECT_EQ(used->result, Result::Activated);
    EXPECT_EQ(used->type, std::nullopt);
    EXPECT_TRUE(used->items.empty());
    EXPECT_EQ(activate({{"result", "type_active"}})->result, Result::TypeActivated);
    // A record without a result reads as an invalid code, not as an error.
    EXPECT_EQ(activate(Json::object())->result, Result::Invalid);
    auto ok = activate({{"result", "success"},
                        {"type", "vip"},
                        {"enddate", "2026-12-31 18:30:00"},
                        {"items", {{"gems", 5}, {"frame", "gold"}}}});
    EXPECT_EQ(ok->result, Result::Success);
    ASSERT_TRUE(ok->endTime);
    // Used as written: the wall-clock time of the device's zone.
    std::time_t end = std::chrono::system_clock::to_time_t(*ok->endTime);
    // Converting back in the same zone undoes the reading, so 18:30 holds wherever the test runs.
    // The user record's tomorrow differs: it is read as UTC.
    std::tm local{};
    localtime_r(&end, &local);
    EXPECT_EQ(local.tm_hour, 18);
    EXPECT_EQ(local.tm_min, 30);
    EXPECT_EQ(local.tm_mday, 31);
    ASSERT_EQ(ok->items.size(), 2u);
    // Item values stay JSON, since one may be a number, as gems 5, and another a text, as frame
    // gold.
    EXPECT_EQ(ok->items[1].second, Json("gold"));
}

TEST_F(MessageConversion, TimersCountFromTheMomentTheAnswerIsRead) {
    auto promotions =
        Get<PromotionsInfo>("schpromo_info", {{"time", 0}, {"times", {60, 3600.5}}},
                            [&](auto cb) { PromotionsRequest::RequestInfo(requests, cb, clock); });
    // These equalities need the fixture's clock to give the same time when the answer is read and
    // here. A time of 0 means now, not an absent timer.
    EXPECT_EQ(promotions->activeTimer, clock.Now());
    ASSERT_EQ(promotions->nextTimes.size(), 2u);
    EXPECT_EQ(promotions->nextTimes[0], clock.Now() + 60s);
    // Fractions of a second are kept: 3600.5 seconds are 3600500 milliseconds.
    EXPECT_EQ(promotions->nextTimes[1], clock.Now() + 3600500ms);

    auto ads = Get<AdsInfo>("ads_info",
                            {{"placements",
                              {{"menu",
                                {{"attempts", 2},
                                 {"max_attempts", 5},
                                 {"timer", 30},
                                 {"drop_timer", 7200},
                                 {"items", {{"gem", 3}}}}}}}},
                            [&](auto cb) { AdsRequest::RequestInfo(requests, cb, clock); });
    const AdsPlacement& menu = ads->placements.at("menu");
    EXPECT_EQ(menu.attempts, 2);
    EXPECT_EQ(menu.maxAttempts, 5);
    EXPECT_EQ(menu.nextTime, clock.Now() + 30s);
    EXPECT_EQ(menu.dropTime, clock.Now() + 2h);
    EXPECT_EQ(menu.items.at("gem"), 3);
    EXPECT_TRUE(Get<AdsInfo>("ads_info", Json::object(), [&](auto cb) {
                    AdsRequest::RequestInfo(requests, cb, clock);
                })->placements.empty());
}

TEST_F(MessageConversion, TesterSavesAndTheLoadingPicture) {
    auto saves = Get<std::vector<TestingRequest::SaveInfo>>(
        "tests_saves",
        {{{"key", "a"}, {"season", 1}, {"chapter", 2}, {"page", 30}}, {{"key", "b"}}},
        [&](auto cb) { TestingRequest::SavesListRequest(requests, "n", cb); });
    ASSERT_EQ(saves->size(), 2u);
    EXPECT_EQ((*saves)[0].page, 30);
    EXPECT_EQ((*saves)[1].key, "b");
    auto loaded = Get<Json>("tests_load_save", Json::array(), [&](auto cb) {
        TestingRequest::LoadSaveRequest(requests, "n", "a", cb);
    });
    // An empty list in place of a save is turned into an empty object, so an empty save still
    // reads as an object.
    EXPECT_EQ(loaded, Json::object());

    // The one request whose missing record is not an error: no loading picture.
    Answer("loadimg", Json::object());
    // Two layers again: the outer tells that the callback ran, the inner that there is a URL. One
    // layer could not tell no picture from no answer.
    std::optional<std::optional<std::string>> picture;
    CommonRequest::RequestLoadingImage(
        requests, [&](bool, const std::optional<std::string>& url) { picture = url; });
    Finish();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(*picture, std::nullopt);
}

TEST_F(MessagesTest, RecordsThatDoNotConvertEndAsFatalClientWithoutACallback) {
    int callbacks = 0;
    auto count = [&callbacks](bool, const auto&) { ++callbacks; };
    // Each row gives the whole result, with the record under its name, so that the last row can
    // leave its own record out. The others fail on a missing save_version, a version that is not a
    // number, an accepted save without a version, dates in the wrong form and an object where a
    // text belongs.
    const struct {
        std::string name;
        Json result;
        std::function<void()> send;
    } cases[] = {
        {"chapter",
         {{"chapter", {{"file", "f"}}}},
         [&] { NovelRequest::RequestNovelChapter(requests, "n", count); }},
        {"chapter",
         {{"chapter", {{"save_version", "v12"}}}},
         [&] { NovelRequest::RequestNovelChapter(requests, "n", count); }},
        {"save",
         {{"save", {{"success", true}}}},
         [&] { NovelSavesRequest::RequestSave(requests, "n", 1, 1, 1, Json::object(), 1, count); }},
        {"userinfo",
         {{"userinfo", {{"gems", 1}, {"tomorrow", "soon"}}}},
         [&] { UserRequest::RequestUserInfo(requests, count); }},
        {"promo_activate",
         {{"promo_activate", {{"result", "success"}, {"enddate", "31.12.2026"}}}},
         [&] { PromocodeRequest::RequestActivation(requests, "c", count); }},
        {"local",
         {{"local", {{"Start", {{"nested", 1}}}}}},
         [&] { CommonRequest::RequestLocale(requests, count); }},
        // An answer without the request's own record.
        {"novels",
         {{"userinfo", nullptr}},
         [&] { NovelRequest::RequestNovelsList(requests, count); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.result.dump());
        // Cleared so that a row is judged only by the error it raises itself.
        errors.clear();
        Answer(c.name, c.result);
        c.send();
        Finish();
        EXPECT_EQ(ErrorTypes(), std::vector<ErrorType>{ErrorType::FatalClient});
    }
    // Counted over the whole table: the caller learns of these failures through the error, not
    // through its callback.
    EXPECT_EQ(callbacks, 0);
}

TEST_F(MessagesTest, PushedRecordsReachTheirListenersBeforeTheRequestsOwnCallback) {
    std::vector<std::string> order;
    auto userListener = UserRequest::ListenUserInfo(requests, [&](const UserInfo& user) {
        order.push_back("userinfo gems=" + std::to_string(user.gems));
    });
    auto novelListener = NovelRequest::ListenNovelInfo(requests, [&](const NovelInfo& novel) {
        order.push_back("novel_info " + novel.key.value_or(""));
    });
    auto adsListener = AdsRequest::ListenInfo(
        requests,
        [&](const AdsInfo& ads) {
            order.push_back("ads " + std::to_string(ads.placements.size()));
        },
        clock);
    Answer("dailyreward_apply", {{"userinfo", {{"gems", 55}, {"tomorrow", "2026-12-24 00:00:00"}}},
                                 {"novel_info", Novel(2, 3, false)},
                                 {"ads_info", {{"placements", {{"menu", Json::object()}}}}}});
    // This callback gets only a success flag; what the reward changed arrives in the pushed
    // records.
    DailyRewardRequest::RequestRewardApply(
        requests, [&](bool success) { order.push_back(success ? "applied" : "failed"); });
    Finish();
    // The request's callback comes last, so by then the listeners have already had the new user,
    // novel and ads values.
    EXPECT_EQ(order, (std::vector<std::string>{"userinfo gems=55", "novel_info lighthouse", "ads 1",
                                               "applied"}));

    // A disposed converter hears nothing more.
    novelListener->Dispose();
    order.clear();
    // The same novel_info record is pushed again, but its listener is gone. The other two still
    // listen and stay silent because the answer has no record for them.
    Answer("buy_variant", {{"novel_info", Novel(3, 3, false)}});
    NovelRequest::RequestBuyVariant(requests, "lighthouse", "gem5", 1, "V",
                                    [&](bool) { order.push_back("bought"); });
    Finish();
    EXPECT_EQ(order, std::vector<std::string>{"bought"});
}

}  // namespace
}  // namespace folio::testing
