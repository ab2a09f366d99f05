// The end of a chapter against the game server: the gift, the frozen gems count until the gift
// lands, the next chapter with its key, a next chapter without keys, the last chapter back to
// the menu, and no gift for a chapter paid for before.
#include "tests/reader_ui/overlay/overlay_fixture.h"

#include "engine/canvas_group.h"
#include "engine/label.h"
#include "server/novel_saves_request.h"

namespace folio::testing {
namespace {

// A single text page, so one tap is enough to end the chapter.
const std::string ONE_PAGE = Table({Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "The end"}})});

// Each test drives the window through EndWait(), the wait registered for endWindow: while it is
// null there is nothing for the player to press, and its first control is what Press() taps.
// Labels are read straight from the window. The gem and key flights are held by the recording
// panel until Land(), so each step between a press and its effect can be checked without racing a
// timer.
class EndOfChapterTest : public OverlayTest {
protected:
    // Reads the one page and waits for the window to take its button.
    void ReadToTheEnd() {
        // Needs a page already waiting for its tap, which Open() guarantees.
        Tap(400, 600);
        ASSERT_TRUE(overlay->chapterEnded());
        // The window becomes active before its wait appears, so tests that want to press the
        // button wait for the wait.
        ASSERT_TRUE(Until([this] { return EndWait() != nullptr; })) << Errors();
    }
    std::string Title() const { return endWindow->titleText->text(); }
    std::string Chapter() const { return endWindow->chapterText->text(); }
    std::string Info() const { return endWindow->infoText->text(); }
    std::string Button() const { return endWindow->continueText->text(); }
    bool KeyShown() const { return endWindow->continueKey->activeSelf(); }
    // Presses what the window's wait names, through the pointer.
    void Press() {
        // The assertion leaves Press() before the null wait would be dereferenced.
        ASSERT_NE(EndWait(), nullptr);
        TapControl(*EndWait()->controls[0]);
    }
    // Finishes `novel`'s current chapter on the server, as another reading would.
    void CompleteOnServer(const std::string& novel) {
        // Fetching also opens the chapter on the server, and its answer carries the save version
        // that the completion request has to quote.
        const Server::ChapterInfo info = FetchChapter(novel);
        bool done = false;
        Server::NovelSavesRequest::RequestComplete(
            *requests, novel, 1, Json::object(), info.saveVersion,
            [&done](bool, const Server::NovelSavesRequest::CompletedInfo&) { done = true; });
        ASSERT_TRUE(Until([&done] { return done; })) << Errors();
    }
};

TEST_F(EndOfChapterTest, TheGiftFliesInThenTheNextChapterOpensWithItsKey) {
    Open(ONE_PAGE);
    Tap(400, 600);
    EXPECT_TRUE(panel.gems.frozen) << "the count freezes as the pages end";
    ASSERT_TRUE(Until([this] { return endWindow->isActive(); })) << Errors();
    // These values belong to the first of two steps in the same window: the gift for chapter 1.
    // After the gift lands, the same labels show chapter 2.
    EXPECT_EQ(Title(), "The Harbor Light");
    EXPECT_EQ(Chapter(), "Chapter completed 1");
    EXPECT_EQ(Info(), "Chapter complete gift 5 <sprite=1>");
    EXPECT_EQ(Button(), "Get gift");
    EXPECT_FALSE(KeyShown());
    EXPECT_EQ(panel.stack, (std::vector<std::string>{"all"}));
    EXPECT_TRUE(menu->isShown()) << "the reader menu stands beside the window";
    // The 25 already includes the 5 gems of the gift; only the counter on the panel lags behind
    // until the icon lands.
    EXPECT_EQ(user->gems().count(), 25) << "the server paid the gift";
    EXPECT_TRUE(panel.gems.frozen) << "but the counter still shows the old count";

    ASSERT_TRUE(Until([this] { return EndWait() != nullptr; }));
    EXPECT_FALSE(menu->rootAO->isPlaying()) << "the wait comes up on a still screen, the menu shown";
    const UI::PlayerWait& wait = *EndWait();
    EXPECT_EQ(wait.kind, UI::PlayerWait::SCREEN);
    EXPECT_EQ(wait.screen, "chapter_end");
    // The wait names the very button that Press() taps, so the button can be reached through the
    // wait alone.
    EXPECT_EQ(wait.controls[0], &endWindow->continueBtn->rectTransform());
    EXPECT_EQ(wait.novel, "harbor-light");
    // The wait carries the chapter that comes next, 2, although chapter 1 was the one read.
    EXPECT_EQ(wait.chapter, 2);

    Press();
    // The recorded flight keeps its landing callback, and the window goes no further until Land()
    // runs it.
    ASSERT_EQ(panel.gems.flights.size(), 1u);
    EXPECT_FALSE(panel.gems.flights[0].resToTarget) << "from the button into the counter";
    EXPECT_FLOAT_EQ(panel.gems.flights[0].flyTime, 0.25f);
    EXPECT_FALSE(endWindow->isInteractable());
    EXPECT_EQ(EndWait(), nullptr);
    // The button and the screen are both tapped while the gift flies; a second flight here would
    // mean the gift could be collected twice.
    TapControl(endWindow->continueBtn->rectTransform());  // in flight: nothing more happens
    Tap(400, 700);
    EXPECT_EQ(panel.gems.flights.size(), 1u);
    EXPECT_TRUE(panel.gems.frozen);
    panel.gems.Land();
    // Checked without a frame in between: the landing callback itself releases the count.
    EXPECT_FALSE(panel.gems.frozen);

    ASSERT_TRUE(Until([this] { return EndWait() != nullptr; }));
    EXPECT_FLOAT_EQ(endWindow->infoPanelAO->sceneObject().GetComponent<Engine::CanvasGroup>()->alpha(), 1)
        << "the next chapter's information has faded in before the button goes on";
    EXPECT_EQ(Title(), "The Harbor Light");
    EXPECT_EQ(Chapter(), "Chapter 2");
    EXPECT_EQ(Button(), "Continue");
    EXPECT_EQ(Info(), "A storm, a drifting boat and a fog bell.");
    EXPECT_TRUE(KeyShown());
    EXPECT_EQ(EndWait()->text, "Continue");
    Press();
    ASSERT_EQ(panel.keys.flights.size(), 1u);
    EXPECT_TRUE(panel.keys.flights[0].resToTarget) << "from the keys counter to the button";
    // Pressing only starts the key's flight; the loader is called from the landing callback.
    EXPECT_TRUE(loader.prepared.empty()) << "on only when the key has landed";
    panel.keys.Land();
    ASSERT_EQ(loader.prepared.size(), 1u);
    EXPECT_EQ(loader.prepared[0].chapter, 2);
    EXPECT_FALSE(endWindow->isActive());
    EXPECT_TRUE(panel.stack.empty());
    // A pop on an empty stack is counted rather than ignored, so zero here together with the empty
    // stack shows that the window's one push was matched by one pop.
    EXPECT_EQ(panel.unbalancedPops, 0);
    // The flight is only a picture of the key being spent; the user's count stays at 2.
    EXPECT_EQ(user->keys().count(), 2) << "the window takes no key";
}

TEST_F(EndOfChapterTest, WithoutAKeyTheButtonWaitsUntilTheKeysCountChanges) {
    Open(ONE_PAGE);
    ReadToTheEnd();
    Press();
    panel.gems.Land();
    // KeyShown() makes sure that this is the next chapter's step and not the gift's.
    ASSERT_TRUE(Until([this] { return EndWait() != nullptr && KeyShown(); }));
    // Takes both keys from the local count only. No frame runs before the checks below, so the
    // window has to react to the change of the count itself.
    ASSERT_TRUE(user->keys().Consume(2));
    EXPECT_FALSE(endWindow->continueBtn->interactable) << "greyed out";
    EXPECT_EQ(EndWait(), nullptr);
    // Called directly, since a greyed button takes no press: Continue() must refuse by itself when
    // there is no key.
    endWindow->Continue();
    EXPECT_TRUE(panel.keys.flights.empty());
    EXPECT_TRUE(loader.prepared.empty());

    // The server still counts both keys: reading the user record brings them back.
    bool loaded = false;
    user->LoadUserInfo([&loaded](bool) { loaded = true; });
    ASSERT_TRUE(Until([&loaded] { return loaded; })) << Errors();
    // The count going from 0 back to 2 enables the same button again, without reopening the
    // window.
    EXPECT_TRUE(endWindow->continueBtn->interactable);
    ASSERT_NE(EndWait(), nullptr);
    Press();
    panel.keys.Land();
    EXPECT_EQ(loader.prepared.size(), 1u);
}

TEST_F(EndOfChapterTest, TheLastChapterTakesItsGiftAndGoesBackToTheMenu) {
    // Has to come before Open(), which fetches the current chapter from the server: with the first
    // one completed, that is the second and last.
    CompleteOnServer("night-train");
    Open(ONE_PAGE, 2, "night-train", "Night Train");
    ReadToTheEnd();
    EXPECT_EQ(Title(), "Night Train");
    EXPECT_EQ(Info(), "Chapter complete gift 3 <sprite=1>");
    EXPECT_EQ(Button(), "Get gift");
    EXPECT_FALSE(EndWait()->novel.has_value()) << "no chapter follows";
    Press();
    panel.gems.Land();
    // With no chapter to follow, landing the gift closes the window and calls for the menu at
    // once; there is no second press and no key flight.
    EXPECT_FALSE(endWindow->isActive());
    EXPECT_EQ(loader.menus, (std::vector<std::string>{"night-train"}));
    EXPECT_TRUE(loader.prepared.empty());
    EXPECT_TRUE(panel.stack.empty());
    EXPECT_FALSE(panel.gems.frozen);
}

TEST_F(EndOfChapterTest, AChapterPaidForBeforeOpensAtTheNextChapterWithoutAGift) {
    Open(ONE_PAGE);
    ReadToTheEnd();
    // Closes the window without continuing, so that the chapter can be opened again in the same
    // scene.
    endWindow->Hide(false);
    Settle();
    bool reset = false;
    Server::NovelSavesRequest::RequestReset(*requests, "harbor-light", true, [&reset](bool) { reset = true; });
    ASSERT_TRUE(Until([&reset] { return reset; })) << Errors();
    // Taken after the first gift was paid, so any later rise would be a second payment.
    const int32_t gems = user->gems().count();

    Open(ONE_PAGE);
    // The server offers no reward on the second reading, and this zero makes the window skip the
    // gift step.
    EXPECT_EQ(handler->chapterCompleteReward(), 0);
    ReadToTheEnd();
    EXPECT_FALSE(panel.gems.frozen) << "nothing is on its way";
    EXPECT_EQ(Chapter(), "Chapter 2");
    EXPECT_EQ(Button(), "Continue");
    EXPECT_TRUE(KeyShown());
    EXPECT_EQ(user->gems().count(), gems) << "no gift paid a second time";
    // One press and one key flight lead on, where a chapter with a gift needs two presses.
    Press();
    EXPECT_TRUE(panel.gems.flights.empty());
    panel.keys.Land();
    EXPECT_EQ(loader.prepared.size(), 1u);
    EXPECT_TRUE(panel.stack.empty());
}

TEST_F(EndOfChapterTest, TheMenuBesideTheWindowLeavesOnceAndGivesTheCountersBack) {
    Open(ONE_PAGE);
    ReadToTheEnd();
    ASSERT_TRUE(menu->isShown());
    Tick(0.2f);  // the menu takes taps once its 0.3 s show has ended
    TapControl(menu->homeBtn->rectTransform());
    // The second tap comes while the scene is already being left and must not ask for the menu
    // again.
    TapControl(menu->homeBtn->rectTransform());
    EXPECT_EQ(loader.menus, (std::vector<std::string>{"harbor-light"}));
    EXPECT_FALSE(endWindow->isActive());
    EXPECT_EQ(EndWait(), nullptr);
    EXPECT_TRUE(panel.stack.empty());
    // The count has been frozen since the pages ended, and no flight will come to release it, so
    // closing the window has to do so.
    EXPECT_FALSE(panel.gems.frozen) << "the gift never flew: the real count shows";
    EXPECT_EQ(panel.unbalancedPops, 0);
}

TEST_F(EndOfChapterTest, AWindowGoneWithItsSceneGivesTheCountersBack) {
    Open(ONE_PAGE);
    ReadToTheEnd();
    Press();
    ASSERT_TRUE(panel.gems.frozen) << "the gift is in flight";
    // Switches the overlay off under the window, which gets no press and no landing: its cleanup
    // has to pop the panel state and release the count by itself.
    parts->overlay->SetActive(false);
    EXPECT_TRUE(panel.stack.empty());
    EXPECT_FALSE(panel.gems.frozen);
    EXPECT_EQ(EndWait(), nullptr);
    panel.gems.Land();  // a flight landing after the window went does nothing
    EXPECT_TRUE(loader.prepared.empty());
    EXPECT_EQ(panel.unbalancedPops, 0);
}

TEST_F(EndOfChapterTest, WithoutAGiftOrANextChapterItOffersContinueBackToTheMenu) {
    int continued = 0;
    // Shown directly, without a chapter: a gift of 0 and no next chapter, a case the server's
    // sample novels above do not lead to.
    endWindow->Show(std::string("Night Train"), 2, 0, std::nullopt, [&continued] { ++continued; });
    EXPECT_EQ(Chapter(), "Chapter completed 2");
    EXPECT_EQ(Info(), "");
    EXPECT_EQ(Button(), "Continue");
    ASSERT_TRUE(TickUntil([this] { return EndWait() != nullptr; }));
    Press();
    // Counted right after the press: with nothing flying, the callback does not wait for a
    // landing.
    EXPECT_EQ(continued, 1);
    EXPECT_TRUE(panel.gems.flights.empty());
    EXPECT_TRUE(panel.stack.empty());
}

}  // namespace
}  // namespace folio::testing
