// The holders of server state against a scripted loopback server: each request name is
// answered from a script, so the tests choose exactly what the server says.

#include <gtest/gtest.h>

#include "tests/platform/device/fake_services.h"
#include "tests/server/channel_fixture.h"
#include "user/common_info.h"
#include "user/local.h"
#include "user/promocodes.h"
#include "user/promotions.h"

namespace folio::testing {
namespace {

using namespace std::chrono_literals;

// The text is inserted as it is, so it has to be a complete JSON value.
std::string Answer(const std::string& records) {
    return R"({"success":true,"result":)" + records + "}";
}

// Answers requests by name from queues of scripted bodies. A test queues its answers with Script,
// starts a call on the object under test and then runs frames until the callback has come. Each
// request takes the front entry of its queue, so several answers for one name are given in the
// order they were queued.
class ScriptedUserTest : public ChannelTest {
protected:
    ScriptedUserTest() {
        requests.SetUser("custom", "7", "00000000-0000-4000-8000-000000000007", "en");
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.get_param_value("request");
            // Sent when no script is left for the name, so an unscripted request still succeeds,
            // with an empty record.
            std::string body = Answer("{}");
            {
                // The server runs its handlers on threads of its own while the test reads and
                // fills the same containers, so both sides take this lock.
                std::lock_guard lock(scriptMutex);
                sent.push_back(name);
                auto& queue = scripts[name];
                if (!queue.empty()) {
                    body = queue.front().body;
                    queue.pop_front();
                }
            }
            response.set_content(body, "application/json");
        });
    }
    size_t SentCount(const std::string& name) {
        std::lock_guard lock(scriptMutex);
        return static_cast<size_t>(std::count(sent.begin(), sent.end(), name));
    }
    // Stops as soon as an error is recorded and returns false then, so a failed request ends the
    // wait early instead of using up all the frames.
    bool Until(const std::function<bool()>& done) {
        return frames.TickUntil([&] { return done() || !errors.empty(); }) && errors.empty();
    }

    // The names of all requests in order of arrival, guarded by scriptMutex.
    std::vector<std::string> sent;
};

TEST_F(ScriptedUserTest, CommonInfoTakesItsValuesAndReadsTheChapterThresholdsCrosswise) {
    User::CommonInfo info(requests);
    // The values are read through static functions, so they belong to the class and not to this
    // object. These checks need the state from before any load.
    EXPECT_EQ(User::CommonInfo::storeLink(), std::nullopt);
    EXPECT_EQ(User::CommonInfo::showAdsChapter(), 0);
    Script("common_info",
           {{200, Answer(R"({"common_info":{"store_link":"https://s","share_link":"https://sh",
              "pp_link":"https://pp","direct_novel":"harbor","ads_chapter":3,
              "rateus_chapter":2,"menu_audio":"  "}})")}});
    // An empty optional means that no answer has come yet, which keeps waiting apart from a load
    // that answered false.
    std::optional<bool> loaded;
    info.Load([&loaded](bool success) { loaded = success; });
    ASSERT_TRUE(Until([&loaded] { return loaded.has_value(); }));
    EXPECT_TRUE(*loaded);
    EXPECT_EQ(User::CommonInfo::storeLink(), "https://s");
    EXPECT_EQ(User::CommonInfo::shareLink(), "https://sh");
    EXPECT_EQ(User::CommonInfo::privacyPolicyLink(), "https://pp");
    EXPECT_EQ(User::CommonInfo::directNovel(), "harbor");
    // The two thresholds are swapped on reading: ads_chapter 3 becomes the rate-us chapter, and
    // rateus_chapter 2 becomes the ads chapter.
    EXPECT_EQ(User::CommonInfo::showRateusChapter(), 3);
    EXPECT_EQ(User::CommonInfo::showAdsChapter(), 2);
    // A text of nothing but spaces is read as no link.
    EXPECT_EQ(User::CommonInfo::menuAudioLink(), std::nullopt);
}

TEST_F(ScriptedUserTest, CallersOfTheLoadingPictureShareOneRequestAndItsAnswer) {
    User::CommonInfo info(requests);
    Script("loadimg", {{200, Answer(R"({"loadimg":"https://x/load.png"})")}});
    std::vector<std::optional<std::string>> urls;
    // No frame runs between the three calls, so the second and third arrive while the first
    // request is still open.
    for (int i = 0; i < 3; ++i) {
        info.GetLoadingImage(
            [&urls](const std::optional<std::string>& url) { urls.push_back(url); });
    }
    ASSERT_TRUE(Until([&urls] { return urls.size() == 3; }));
    info.GetLoadingImage([&urls](const std::optional<std::string>& url) { urls.push_back(url); });
    // The fourth caller is answered inside the call itself, from the remembered address, as no
    // frame has run since.
    EXPECT_EQ(urls.size(), 4u);
    for (const auto& url : urls) {
        EXPECT_EQ(url, "https://x/load.png");
    }
    // Gives a second request that should not exist the time to reach the server before the count
    // is read.
    frames.Tick(5);
    EXPECT_EQ(SentCount("loadimg"), 1u);
}

TEST_F(ScriptedUserTest, AnAnswerWithoutAPictureIsRememberedToo) {
    User::CommonInfo info(requests);
    Script("loadimg", {{200, Answer("{}")}});
    int answers = 0;
    auto count = [&answers](const std::optional<std::string>& url) {
        EXPECT_EQ(url, std::nullopt);
        ++answers;
    };
    info.GetLoadingImage(count);
    ASSERT_TRUE(Until([&answers] { return answers == 1; }));
    info.GetLoadingImage(count);
    // Having no picture is an answer as well. The second call gets it at once and sends nothing,
    // instead of asking again because the value is empty.
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(SentCount("loadimg"), 1u);
}

TEST_F(ScriptedUserTest, ServerTextsReplaceAndAddToTheBuiltInOnesAndKeepTheRest) {
    Lang::Local local(requests, {{"en", R"({"Ok":"OK","Start":"Start","Only built in":"B"})"}},
                      "de");
    // The server's Start replaces the built-in text and New is added. The built-in entries the
    // answer does not mention stay as they were.
    Script("local", {{200, Answer(R"({"local":{"Start":"Begin","New":"Fresh"}})")}});
    std::optional<bool> loaded;
    local.LoadLanguage([&loaded](bool success) { loaded = success; });
    ASSERT_TRUE(Until([&loaded] { return loaded.has_value(); }));
    EXPECT_EQ(Lang::Local::Tr("Start"), "Begin");
    EXPECT_EQ(Lang::Local::Tr("New"), "Fresh");
    EXPECT_EQ(Lang::Local::Tr("Only built in"), "B");
    EXPECT_EQ(Lang::Local::Tr("Ok"), "OK");
}

TEST_F(ScriptedUserTest, PromoTasksFollowEveryPushedRecord) {
    User::Promocodes promocodes(requests);
    int changes = 0;
    promocodes.onInfoChanged.Add([&changes] { ++changes; });
    Script("promo_info",
           {{200, Answer(R"({"promo_info":{"tasks":[{"name":"Follow","link":"https://f",
              "activated":false,"items":{"gems":15}}]}})")}});
    std::optional<bool> inited;
    promocodes.Init([&](bool success) {
        inited = success;
        // The answer's own record reached the listener first.
        EXPECT_EQ(promocodes.tasks().size(), 1u);
    });
    ASSERT_TRUE(Until([&inited] { return inited.has_value(); }));
    // One record, one event: the record that comes with the answer to Init is not announced a
    // second time.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(promocodes.tasks()[0].items.size(), 1u);
    EXPECT_EQ(promocodes.tasks()[0].items[0], std::make_pair(std::string("gems"), 15));

    // Pushed with another answer.
    Script("promo_activate",
           {{200, Answer(R"({"promo_activate":{"result":0},"promo_info":{"tasks":[]}})")}});
    bool answered = false;
    // Sent past the Promocodes object on purpose. Its task list can change here only because the
    // answer carries a promo_info record, which is delivered to it whichever request brought it.
    requests.SendRequest("promo_activate", Json{{"code", "X"}},
                         [&answered](bool, const Json&) { answered = true; });
    ASSERT_TRUE(Until([&answered] { return answered; }));
    EXPECT_TRUE(promocodes.tasks().empty());
    EXPECT_EQ(changes, 2);
}

class PromotionsTest : public ScriptedUserTest {
protected:
    // Queues the record before asking for it, since a request without a script would get an empty
    // one.
    void Load(const std::string& record) {
        Script("schpromo_info", {{200, Answer(R"({"schpromo_info":)" + record + "}")}});
        std::optional<bool> loaded;
        promotions.LoadInfo([&loaded](bool success) { loaded = success; });
        ASSERT_TRUE(Until([&loaded] { return loaded.has_value(); }));
    }

    // Declared before the promotions, which receive its address on construction, so it also
    // outlives them.
    FakeNotificationScheduler scheduler;
    User::Promotions promotions{requests, &scheduler, clock};
};

TEST_F(PromotionsTest, BeforeItsInformationNothingIsActiveOrScheduled) {
    // Constructing the promotions has already registered them with the scheduler, without any
    // load.
    EXPECT_EQ(scheduler.performers, std::vector<Platform::INotificationPerformer*>{&promotions});
    EXPECT_FALSE(promotions.hasActive());
    EXPECT_FALSE(promotions.ShowPromotion());
    FakeNotificationPlatform platform;
    scheduler.Run(platform);
    EXPECT_TRUE(platform.sent.empty());
}

TEST_F(PromotionsTest, AnActivePromotionIsOfferedOncePerRun) {
    Load(R"({"time":3600,"times":[]})");
    EXPECT_TRUE(promotions.hasActive());
    EXPECT_TRUE(promotions.ShowPromotion());
    EXPECT_FALSE(promotions.ShowPromotion());
    // The same promotion (the same end) from a later menu load is not offered again.
    clock.Advance(10s);
    // The end is what identifies a promotion: 3590 s counted from 10 s later is the same moment as
    // the earlier 3600 s.
    Load(R"({"time":3590,"times":[]})");
    EXPECT_FALSE(promotions.ShowPromotion());
    // The next promotion is.
    Load(R"({"time":7200,"times":[]})");
    EXPECT_TRUE(promotions.ShowPromotion());
    EXPECT_FALSE(promotions.ShowPromotion());
    // A negative time means that the end has passed, so nothing is active and nothing can be
    // offered.
    Load(R"({"time":-5,"times":[]})");
    EXPECT_FALSE(promotions.hasActive());
    EXPECT_FALSE(promotions.ShowPromotion());
}

TEST_F(PromotionsTest, OnlyTheFirstComingStartIsAnnounced) {
    // The start 60 s ago is skipped, 7200 s is the first one still to come and gives the
    // notification in 2 hours, and 18000 s is not announced.
    Load(R"({"time":0,"times":[-60,7200,18000]})");
    FakeNotificationPlatform platform;
    scheduler.Run(platform);
    ASSERT_EQ(platform.sent.size(), 1u);
    EXPECT_EQ(platform.sent[0].data, "promotion");
    EXPECT_EQ(platform.sent[0].text, "Notification promotion");
    EXPECT_EQ(platform.sent[0].fireTime, clock.Now() + 2h);
    // After 6 hours the last start, 5 hours after the record, has passed too, so the same record
    // gives no notification.
    clock.Advance(6h);
    // The fake keeps what it was sent, so the earlier notification has to go before the second
    // run.
    platform.sent.clear();
    scheduler.Run(platform);
    EXPECT_TRUE(platform.sent.empty());
}

}  // namespace
}  // namespace folio::testing
