/*
 * Drives a toast through its phases by running frames and reading its phase, alpha and active
 * state. Show makes the object active at once, then time alone moves it from fading in to showing,
 * fading out and hidden. The waits stay a little off the phase boundaries, so frame rounding
 * cannot decide a check.
 */
#include <gtest/gtest.h>

#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "tests/ui/ui_fixture.h"
#include "ui/toast.h"

namespace folio::UI {
namespace {

class ToastTest : public testing::UiFixture {
protected:
    Toast& toast = BuildToast(canvasObject, skin);
    // Frames of DT until `seconds` have passed.
    void Run(float seconds) { Frames(static_cast<int>(seconds / DT + 0.5f), DT); }
    bool Visible() const { return toast.sceneObject().activeSelf(); }
};

TEST_F(ToastTest, FadesInStaysTwoSecondsAndFadesOut) {
    EXPECT_FALSE(Visible());
    toast.Show("Link copied");
    EXPECT_TRUE(Visible());
    EXPECT_EQ(toast.text->text(), "Link copied");
    EXPECT_EQ(toast.group->alpha(), 0);
    Run(Toast::FADE_IN_TIME / 2);
    EXPECT_GT(toast.group->alpha(), 0.2f);
    EXPECT_LT(toast.group->alpha(), 0.8f);
    Run(Toast::FADE_IN_TIME / 2 + 0.05f);
    EXPECT_EQ(toast.phase(), Toast::Phase::Showing);
    EXPECT_EQ(toast.group->alpha(), 1);
    // Showing began about 0.05 s ago, so this wait ends about 0.15 s before the fade-out. The next
    // 0.3 s then lands about 0.15 s inside it.
    Run(Toast::SHOW_TIME - 0.2f);
    EXPECT_EQ(toast.phase(), Toast::Phase::Showing) << "two seconds at full strength";
    Run(0.3f);
    EXPECT_EQ(toast.phase(), Toast::Phase::FadingOut);
    EXPECT_LT(toast.group->alpha(), 1);
    Run(Toast::FADE_OUT_TIME + 0.1f);
    EXPECT_EQ(toast.phase(), Toast::Phase::Hidden);
    EXPECT_FALSE(Visible());
}

TEST_F(ToastTest, ANewTextReplacesTheShownOneAndStartsItsTimeAgain) {
    toast.Show("Path copied");
    Run(Toast::FADE_IN_TIME + Toast::SHOW_TIME + Toast::FADE_OUT_TIME / 2);
    ASSERT_EQ(toast.phase(), Toast::Phase::FadingOut);
    // Kept to prove that a second Show goes on from the current alpha instead of restarting at 0.
    const float fading = toast.group->alpha();
    toast.Show("Link copied");
    EXPECT_EQ(toast.text->text(), "Link copied");
    EXPECT_FLOAT_EQ(toast.group->alpha(), fading) << "no flicker back to nothing";
    // Counted from the second Show, this is 0.2 s short of a full fade-in and show.
    Run(Toast::FADE_IN_TIME + Toast::SHOW_TIME - 0.2f);
    EXPECT_EQ(toast.phase(), Toast::Phase::Showing);
    EXPECT_EQ(toast.message(), "Link copied");
}

TEST_F(ToastTest, NeverTakesThePointer) {
    toast.Show("Link copied");
    Run(Toast::FADE_IN_TIME);
    EXPECT_FALSE(toast.group->blocksRaycasts());
    EXPECT_FALSE(toast.group->interactable());
}

}  // namespace
}  // namespace folio::UI
