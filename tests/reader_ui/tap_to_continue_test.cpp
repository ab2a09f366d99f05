// The text window as a window that waits only for a tap: when it waits, what it shows, and
// going on without a pointer.
#include <gtest/gtest.h>

#include "reader_ui/tap_to_continue.h"
#include "tests/reader_ui/window_fixture.h"

namespace folio::testing {
namespace {

TEST_F(WindowTest, TheTextWindowWaitsOnlyOnceTypedAndPausedAndContinuesLikeATap) {
    Reader::UI::TextWindow& window = MakeTextWindow();
    Reader::UI::ITapToContinue& tap = window;
    int nexts = 0;
    EXPECT_FALSE(tap.isWaiting());
    tap.Continue();  // hidden: nothing
    window.Show("0123456789", "Title", [&nexts] { ++nexts; });
    EXPECT_EQ(tap.shownText(), "0123456789");
    tap.Continue();  // typing: nothing, and the text is not completed either
    EXPECT_EQ(nexts, 0);
    Run(0.55f);
    EXPECT_TRUE(window.isTyped());
    EXPECT_FALSE(tap.isWaiting());  // the pause after typing
    tap.Continue();
    EXPECT_EQ(nexts, 0);
    Run(0.5f);
    ASSERT_TRUE(tap.isWaiting());
    window.SetInteractable(false);
    EXPECT_FALSE(tap.isWaiting());
    tap.Continue();
    EXPECT_EQ(nexts, 0);
    window.SetInteractable(true);
    tap.Continue();
    EXPECT_EQ(nexts, 1);

    // A new text waits again only after its own typing.
    window.Show("Next", "", [&nexts] { nexts += 10; });
    EXPECT_FALSE(tap.isWaiting());
    EXPECT_EQ(tap.shownText(), "Next");
    ASSERT_TRUE(RunUntil([&] { return tap.isWaiting(); }));
    tap.Continue();
    EXPECT_EQ(nexts, 11);
    window.Hide(true);
    EXPECT_FALSE(tap.isWaiting());
}

}  // namespace
}  // namespace folio::testing
