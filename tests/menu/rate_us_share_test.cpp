/*
 * Drives the rate-us window from its offer through the yes or no choice to the review request,
 * with fakes standing behind every service it is given, and checks what the share button copies.
 * The tests tap buttons and run the animations, then answer the review service by hand, so the
 * state between a request and its answer can be checked. The "rate_us" entry in the store marks
 * the offer as made and has to be cleared before the window can be offered again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "menu/rate_us_window.h"
#include "menu/share_button.h"
#include "platform/services/sharing/clipboard_share_sheet.h"
#include "services/wait_for_response.h"
#include "tests/menu/settings_fixture.h"
#include "ui/player_waits.h"

namespace folio::testing {
namespace {

using Menu::UI::RateUsWindow;

class RateUsTest : public SettingsScreenTest {
protected:
    // The window gets the addresses of fixture members, so these must live as long as it can use
    // them. The wait component sits on its own scene object and is polled by the tests.
    RateUsTest() {
        rateUs = &Menu::UI::BuildRateUsWindow(canvasObject, skin);
        rateUs->services = {&store, &analytics, &review, &urls, &waits};
        rateUs->waitForResponse = &scene.CreateObject("Wait").AddComponent<Common::WaitForResponse>();
    }
    // The sample's threshold is three chapters read.
    void ReadChapters(int32_t count) { analytics.ChapterReaded("harbor-light", count); }
    // A failed ASSERT leaves only this helper, not the test that called it. Ends with the rate
    // button tapped, which sends the review request.
    void OpenRatePanel() {
        ReadChapters(3);
        rateUs->ShowIfNeeded();
        Animate();
        ASSERT_TRUE(rateUs->isActive());
        Tap(rateUs->yesBtn->sceneObject());
        Animate();
        ASSERT_TRUE(rateUs->rateToggle->isActive());
        Tap(rateUs->rateBtn->sceneObject());
    }

    TempDir dataDir{"folio-rate-us-"};
    // Comes before the three fakes that write to it, and they before `analytics`, because members
    // are built in declaration order.
    AnalyticsJournal journal;
    FakeAnalyticsBackend service{journal};
    FakeAttribution attribution{journal};
    FakeTracker tracker{journal};
    Common::Analytics analytics{dataDir.path(), service, attribution, tracker};
    FakeReviewService review;
    RateUsWindow* rateUs = nullptr;
};

TEST_F(RateUsTest, OfferedOnceAfterEnoughChapters) {
    // Pins the threshold that the literal counts in these tests rest on.
    ASSERT_EQ(User::CommonInfo::showRateusChapter(), 3);
    ReadChapters(2);
    rateUs->ShowIfNeeded();
    EXPECT_FALSE(rateUs->isActive()) << "two chapters are not enough";
    EXPECT_EQ(store.GetInt("rate_us", 0), 0);

    ReadChapters(3);
    rateUs->ShowIfNeeded();
    Animate();
    EXPECT_TRUE(rateUs->isActive());
    // Showing the window sets the mark, before either button is tapped.
    EXPECT_EQ(store.GetInt("rate_us", 0), 1);
    EXPECT_EQ(waits.Top()->screen, "rate_us");
    Tap(rateUs->noBtn->sceneObject());
    Animate();
    EXPECT_FALSE(rateUs->isActive());
    EXPECT_EQ(waits.Find(rateUs), nullptr);

    ReadChapters(10);
    rateUs->ShowIfNeeded();
    EXPECT_FALSE(rateUs->isActive()) << "never again, whatever the count";
}

TEST_F(RateUsTest, YesLeadsToTheRatePanel) {
    ReadChapters(3);
    rateUs->ShowIfNeeded();
    Animate();
    EXPECT_TRUE(rateUs->choiceToggle->isActive());
    EXPECT_FALSE(rateUs->rateToggle->isActive());
    Tap(rateUs->yesBtn->sceneObject());
    Animate();
    EXPECT_FALSE(rateUs->choiceToggle->isActive());
    EXPECT_TRUE(rateUs->rateToggle->isActive());
}

TEST_F(RateUsTest, TheReviewFlowOrTheStorePageOnAnyError) {
    struct Case {
        const char* name;
        // An empty error means that the step succeeds; `launchError` matters only when the request
        // was granted.
        std::optional<std::string> requestError;
        std::optional<std::string> launchError;
        bool store;
    };
    const Case cases[] = {
        {"request refused", "no in-app review", std::nullopt, true},
        {"launch failed", std::nullopt, "launch failed", true},
        {"flow ended well", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Each case reuses the same window: clearing the mark lets it be offered again, and
        // emptying the list makes the comparison below exact.
        store.SetInt("rate_us", 0);
        urls.opened.clear();
        OpenRatePanel();
        ASSERT_EQ(review.requests, 1) << c.name;
        rateUs->waitForResponse->Poll();
        EXPECT_TRUE(rateUs->waitForResponse->lastState()) << c.name << ": the screen waits";
        if (c.requestError) {
            review.AnswerRequest(std::nullopt, c.requestError);
        } else {
            review.AnswerRequest(Platform::ReviewInfo{"ticket-1"}, std::nullopt);
            ASSERT_EQ(review.launchedWith.back(), "ticket-1") << c.name;
            review.AnswerLaunch(c.launchError);
        }
        rateUs->waitForResponse->Poll();
        EXPECT_FALSE(rateUs->waitForResponse->lastState()) << c.name;
        EXPECT_FALSE(rateUs->isActive()) << c.name;
        EXPECT_EQ(urls.opened, c.store ? std::vector<std::string>{"https://example.org/folio/store"}
                                       : std::vector<std::string>{})
            << c.name;
        Animate();
        review.requests = 0;
    }
    // The journal keeps its lines across the loop, so three cases with one opening each give 3.
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "analytics rateus_open"), 3);
}

TEST_F(RateUsTest, ShareFillsTheClipboardAndSaysSo) {
    Platform::ClipboardShareSheet sheet(clipboard, [this](std::string_view notice) { toast->Show(Lang::Local::Tr(notice)); });
    Engine::SceneObject& object = canvasObject.CreateChild("Share");
    auto& share = object.AddComponent<Menu::UI::ShareButton>();
    share.btn = &object.AddComponent<Engine::Button>();
    share.shareSheet = &sheet;
    // The button and the sheet are set before Init, and Init runs before the click is raised.
    share.Init();
    share.btn->onClick.Invoke();
    EXPECT_EQ(clipboard.text, "Read interactive stories with me: https://example.org/folio");
    EXPECT_EQ(toast->message(), "Link copied");
}

}  // namespace
}  // namespace folio::testing
