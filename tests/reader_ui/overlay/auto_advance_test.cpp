// Auto-advance: pages that wait only for a tap turn by themselves after a delay that grows with
// their length, counted once the text is typed out; answers and fields wait; the menu and the
// history hold the count; the switch is kept in the settings.
#include "tests/reader_ui/overlay/overlay_fixture.h"

#include "engine/toggle.h"

namespace folio::testing {
namespace {

using Reader::UI::AutoAdvance;

TEST(AutoAdvanceDelay, OneSecondAndSixtyMillisecondsPerCodePoint) {
    const std::pair<std::string, float> cases[] = {
        {"", 1.0f},
        {"Fog.", 1.24f},
        {"\u041f\u0440\u0438\u0432\u0435\u0442", 1.36f},  // six Cyrillic letters, twelve bytes
        {std::string(50, 'a'), 4.0f},
    };
    for (const auto& [text, delay] : cases) {
        EXPECT_NEAR(AutoAdvance::DelayFor(text), delay, 1e-4) << text;
    }
}

class AutoAdvanceTest : public OverlayTest {
protected:
    AutoAdvance& autoAdvance() { return *parts->autoAdvance; }
    bool TextWaits() const { return parts->textWindow->isWaiting(); }
    // Seconds from the end of the typing of `text` to the page's turn.
    float TimeToTurn(const std::string& text) {
        EXPECT_TRUE(TickUntil([this, &text] {
            return parts->textWindow->shownText() == text && parts->textWindow->isTyped();
        }));
        const int32_t page = Page();
        float elapsed = 0;
        while (Page() == page && elapsed < 30) {
            frames.loop.Tick(FRAME);
            elapsed += FRAME;
        }
        return elapsed;
    }
};

TEST_F(AutoAdvanceTest, TextPagesTurnAfterTheirDelayOnceTyped) {
    const std::string longText = "The fog rolled in over the harbor, thick as wool.";
    Open(Table({
        Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "Fog."}}),
        Row({{ID, "2"}, {TYPE, "T"}, {TEXT, longText}}),
        Row({{ID, "3"}, {TYPE, "T"}, {TEXT, "\u041f\u0440\u0438\u0432\u0435\u0442"}}),
        Row({{ID, "4"}, {TYPE, "T"}, {TEXT, "End."}}),
    }));
    EXPECT_FALSE(autoAdvance().enabled()) << "off by default";
    Tick(5);
    EXPECT_EQ(Page(), 1);
    // Switched on while a page waits: the whole delay from now.
    autoAdvance().SetEnabled(true);
    EXPECT_NEAR(TimeToTurn("Fog."), AutoAdvance::DelayFor("Fog."), 2 * FRAME);
    // The long text types for 2.5 s at 20 letters a second: nothing turns meanwhile.
    ASSERT_TRUE(TickUntil([this] { return Page() == 2; }));
    Tick(2.4f);
    EXPECT_FALSE(parts->textWindow->isTyped());
    EXPECT_FALSE(autoAdvance().isCountingDown());
    EXPECT_NEAR(TimeToTurn(longText), AutoAdvance::DelayFor(longText), 2 * FRAME);
    EXPECT_NEAR(TimeToTurn("\u041f\u0440\u0438\u0432\u0435\u0442"), 1.36f, 2 * FRAME);
    // A tap still turns at once.
    ASSERT_TRUE(TickUntil([this] { return TextWaits(); }));
    Tap(400, 600);
    EXPECT_TRUE(overlay->chapterEnded());
}

TEST_F(AutoAdvanceTest, AnswersAndFieldsWaitForThePlayer) {
    Open(Table({
        Row({{ID, "1"}, {TYPE, "DL"}, {TEXT, "Which way?"}}),
        Row({{TYPE, "V"}, {TEXT, "Left"}}),
        Row({{ID, "2"}, {TYPE, "F"}, {THEN, "name = {value}"}, {TEXT, "Your name?"}}),
        Row({{ID, "3"}, {TYPE, "T"}, {TEXT, "End."}}),
    }));
    autoAdvance().SetEnabled(true);
    Tick(10);
    EXPECT_EQ(Page(), 1);
    answers->Choose(0);
    ASSERT_TRUE(TickUntil([this] { return Page() == 2; }));
    Tick(10);
    EXPECT_EQ(Page(), 2);
    EXPECT_FALSE(autoAdvance().isCountingDown());
}

TEST_F(AutoAdvanceTest, TheMenuAndTheHistoryHoldTheCountAndNoHintShowsWhileItRuns) {
    Open(Table({
        Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "A page long enough to read for a while, slowly."}}),
        Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "End."}}),
    }));
    autoAdvance().SetEnabled(true);
    ASSERT_TRUE(TickUntil([this] { return autoAdvance().isCountingDown(); }));
    Tick(FRAME);
    EXPECT_EQ(overlay->timer(), 0) << "counting down is not idling";

    Tap(80, SCREEN_HEIGHT - 60);
    ASSERT_TRUE(menu->isShown());
    const float left = autoAdvance().remaining();
    Tick(10);
    EXPECT_EQ(Page(), 1);
    EXPECT_FLOAT_EQ(autoAdvance().remaining(), left);
    TapControl(menu->historyBtn->rectTransform());
    menu->Hide();
    Tick(10);
    EXPECT_EQ(Page(), 1) << "the history is open";
    parts->historyWindow->Close();
    Tick(left - 0.1f);
    EXPECT_EQ(Page(), 1);
    EXPECT_FALSE(TooltipOn());
    Tick(0.2f);
    EXPECT_EQ(Page(), 2);
}

TEST_F(AutoAdvanceTest, TheMenuSwitchIsKeptInTheSettings) {
    Open(Table({Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "One"}}), Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "Two"}})}));
    EXPECT_EQ(store.GetInt(User::Settings::AUTO_ADVANCE_PREFS, -1), -1);
    Tap(80, SCREEN_HEIGHT - 60);
    Tick(0.5f);
    EXPECT_FALSE(menu->autoToggle->isOn());
    TapControl(menu->autoToggle->rectTransform());
    EXPECT_TRUE(autoAdvance().enabled());
    EXPECT_EQ(store.GetInt(User::Settings::AUTO_ADVANCE_PREFS, -1), 1);

    // A later reader scene reads it back.
    overlay->sceneObject().SetActive(false);
    autoAdvance().SetEnabled(false);
    EXPECT_EQ(store.GetInt(User::Settings::AUTO_ADVANCE_PREFS, -1), 0);
    settings.SetAutoAdvance(true);
    overlay->sceneObject().SetActive(true);
    EXPECT_TRUE(autoAdvance().enabled());
    Tap(80, SCREEN_HEIGHT - 60);
    EXPECT_TRUE(menu->autoToggle->isOn());
}

}  // namespace
}  // namespace folio::testing
