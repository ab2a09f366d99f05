// The overlay around the pages: the idle hint and menu, the menu area, the gems counter while a
// page offers a paid answer, and the counters given back however the reader is left.
#include "tests/reader_ui/overlay/overlay_fixture.h"

#include "engine/canvas_group.h"

namespace folio::testing {
namespace {

using Reader::UI::OverlayUI;

const std::string THREE_PAGES = Table({
    Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "One"}}),
    Row({{ID, "2"}, {TYPE, "T"}, {TEXT, "Two"}}),
    Row({{ID, "3"}, {TYPE, "T"}, {TEXT, "Three"}}),
});

// TooltipOn changes at once while the opacity fades over time, so the tests look at the two
// separately.
float TooltipAlpha(const OverlayUI& overlay) {
    return overlay.animator->sceneObject().GetComponent<Engine::CanvasGroup>()->alpha();
}

TEST_F(OverlayTest, IdleShowsTheHintThenTheMenuAndATapOutsideDropsBoth) {
    Open(THREE_PAGES);
    ASSERT_TRUE(TickUntil([this] { return overlay->timer() > 0; }));
    EXPECT_FALSE(TooltipOn());
    // Stops 0.1 s short of the hint's time, counted from where the timer already stands. The 0.2 s
    // tick after it then ends 0.1 s past that time, which brackets the moment from both sides.
    Tick(overlay->tooltipTime - overlay->timer() - 0.1f);
    EXPECT_FALSE(TooltipOn());
    Tick(0.2f);
    EXPECT_TRUE(TooltipOn());
    EXPECT_FALSE(menu->isShown());
    Tick(0.3f);
    // The hint came on about 0.1 s before the last tick of 0.3 s, so some 0.4 s have passed, more
    // than the fade needs.
    EXPECT_FLOAT_EQ(TooltipAlpha(*overlay), 1) << "faded in over 0.25 s";
    Tick(overlay->menuTime - overlay->timer() - 0.1f);
    EXPECT_FALSE(menu->isShown());
    Tick(0.2f);
    EXPECT_TRUE(menu->isShown());
    EXPECT_TRUE(TooltipOn());
    const float held = overlay->timer();
    Tick(1);
    EXPECT_FLOAT_EQ(overlay->timer(), held) << "the count stops once the menu shows";

    Tap(400, 600);
    // Not compared with zero, as the count may already run again during the frames the tap takes.
    EXPECT_LT(overlay->timer(), 0.1f);
    EXPECT_FALSE(TooltipOn());
    EXPECT_FALSE(menu->isShown());
    Tick(0.4f);
    EXPECT_FLOAT_EQ(TooltipAlpha(*overlay), 0) << "faded out";

    // A page that changes without a touch drops the count too.
    ASSERT_TRUE(TickUntil([this] { return TooltipOn(); }));
    const int32_t page = Page();
    // Continue is called directly, without a tap, so the page must already be waiting for it.
    ASSERT_TRUE(parts->textWindow->isWaiting());
    parts->textWindow->Continue();
    ASSERT_TRUE(TickUntil([this, page] { return Page() != page; }));
    EXPECT_FALSE(TooltipOn());
    EXPECT_LT(overlay->timer(), 0.5f);
    EXPECT_TRUE(waits.Find(endWindow) == nullptr);
}

TEST_F(OverlayTest, MenuAreaTakesLeftAndBottomEdgesButNotRightAndTop) {
    Open(THREE_PAGES);
    struct Case {
        float x, y;
        bool inside;
    };
    // Here y grows upwards, so the area spans the top 120 units of the screen. Its left and lower
    // edges belong to it and the other two do not: x = 159.9 is inside, x = 160 is outside.
    const float bottom = SCREEN_HEIGHT - 120;
    const Case cases[] = {
        {0, bottom, true},           {159.9f, SCREEN_HEIGHT - 0.1f, true}, {80, 1200, true},
        {160, 1200, false},          {80, SCREEN_HEIGHT, false},          {80, bottom - 0.1f, false},
        {-0.1f, 1200, false},        {400, 600, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlay->InMenuArea({c.x, c.y}), c.inside) << c.x << ", " << c.y;
    }
}

TEST_F(OverlayTest, ATapInTheMenuAreaOpensTheMenuAtOnceAndNeverTurnsThePage) {
    Open(THREE_PAGES);
    const int32_t page = Page();
    // The page has to be ready to turn first; otherwise its staying put after the tap would prove
    // nothing.
    ASSERT_TRUE(TickUntil([this] { return parts->readerUI->waiting().has_value(); }));
    // The middle of the area: half of its 160 width, and half of its 120 height below the top
    // edge.
    Tap(80, SCREEN_HEIGHT - 60);
    EXPECT_TRUE(menu->isShown());
    // The tap moves the count straight to the menu's time instead of restarting it, and skips the
    // hint on the way.
    EXPECT_FLOAT_EQ(overlay->timer(), overlay->menuTime);
    EXPECT_FALSE(TooltipOn()) << "the hint stays as it was";
    Tick(1);
    EXPECT_EQ(Page(), page);

    // The menu's own panel takes its taps too; its home button leaves once.
    Tick(0.5f);
    TapControl(menu->homeBtn->rectTransform());
    TapControl(menu->homeBtn->rectTransform());
    // Two taps on the home button, yet a single return to the menu is recorded.
    EXPECT_EQ(loader.menus, (std::vector<std::string>{"harbor-light"}));
    EXPECT_EQ(Page(), page);
}

TEST_F(OverlayTest, TheGemsCounterShowsOnlyWhileAPageOffersAnUnboughtPaidAnswer) {
    // Page 2's answers: a free one and one priced under "tip".
    Open(Table({
        Row({{ID, "1"}, {TYPE, "T"}, {TEXT, "One"}}),
        Row({{ID, "2"}, {TYPE, "DL"}, {TEXT, "Two"}}),
        Row({{TYPE, "V"}, {TEXT, "Free"}}),
        Row({{TYPE, "V"}, {PRICE, "tip"}, {TEXT, "Tip"}}),
        Row({{ID, "3"}, {TYPE, "T"}, {TEXT, "Three"}}),
    }));
    // The first page has no answers, so nothing may have been pushed yet.
    EXPECT_TRUE(panel.stack.empty());
    Tap(400, 600);
    ASSERT_TRUE(TickUntil([this] { return answers->isActive() && overlay->gemsShowed(); })) << Errors();
    EXPECT_EQ(panel.stack, (std::vector<std::string>{"gems"}));
    // Answers count from zero, so this is the free one and the chapter goes on without a purchase.
    answers->Choose(0);
    ASSERT_TRUE(TickUntil([this] { return Page() == 3; }));
    EXPECT_FALSE(overlay->gemsShowed());
    EXPECT_TRUE(panel.stack.empty());
    // An empty stack alone would not reveal a second pop, so pops without a matching push are
    // counted apart.
    EXPECT_EQ(panel.unbalancedPops, 0);
}

// However the reader is left, the counters get back exactly what the overlay pushed and froze.
TEST_F(OverlayTest, CountersAreGivenBackAfterEveryWayOut) {
    enum class Way { Home, Disabled, DisabledAfterTheLastPage };
    for (Way way : {Way::Home, Way::Disabled, Way::DisabledAfterTheLastPage}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Two of the ways leave the overlay switched off, so each pass turns it on before opening
        // the table again.
        overlay->sceneObject().SetActive(true);
        Open(Table({
            Row({{ID, "1"}, {TYPE, "DL"}, {TEXT, "One"}}),
            Row({{TYPE, "V"}, {PRICE, "gold_lamp"}, {TEXT, "Lamp"}}),
            Row({{TYPE, "V"}, {TEXT, "Walk on"}}),
        }));
        ASSERT_TRUE(TickUntil([this] { return overlay->gemsShowed(); }));
        ASSERT_EQ(panel.stack.size(), 1u);
        switch (way) {
            case Way::Home:
                // Opens the menu through its area, then gives the panel half a second to come in
                // before its home button is tapped.
                Tap(80, SCREEN_HEIGHT - 60);
                Tick(0.5f);
                TapControl(menu->homeBtn->rectTransform());
                break;
            case Way::Disabled:
                // A refused save or a read error goes to the menu without the read-exit event.
                overlay->sceneObject().SetActive(false);
                break;
            case Way::DisabledAfterTheLastPage:
                // The paid answer comes first in this table, so index 1 is the free "Walk on". It
                // is the only page, and the chapter ends after it.
                answers->Choose(1);
                ASSERT_TRUE(TickUntil([this] { return overlay->chapterEnded(); }));
                // At the chapter's end the gems counter is frozen as well, so switching the
                // overlay off now has to undo that too.
                EXPECT_TRUE(panel.gems.frozen);
                overlay->sceneObject().SetActive(false);
                break;
        }
        EXPECT_TRUE(panel.stack.empty());
        EXPECT_FALSE(panel.gems.frozen);
        EXPECT_EQ(panel.unbalancedPops, 0);
        Settle();
        // Ends this reading, so the next pass opens the table from a hidden reader.
        parts->readerUI->Hide(true);
    }
}

}  // namespace
}  // namespace folio::testing
