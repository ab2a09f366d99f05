/*
 * Plays fades on a canvas group and checks its opacity, whether it takes input, and when end
 * callbacks arrive. Most tests go through the toggle or play directly on the animated object; the
 * last one drives the same modifier from an animator state instead. Time moves only when a test
 * ticks the frame loop, so each expected opacity is elapsed time divided by the animation's
 * length. The fixture's end counter shows both missing and repeated callbacks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/canvas_group.h"
#include "tests/support/log_capture.h"
#include "tests/ui/scene_fixture.h"
#include "ui/animated_object.h"
#include "engine/animator.h"
#include "ui/animation_modifiers.h"
#include "ui/modifier_clip.h"
#include "ui/toggle_state.h"

namespace folio::Animation {
namespace {

using Modifiers::DisplayState;

class AnimationTest : public testing::SceneFixture {
protected:
    Engine::SceneObject& window = scene.CreateObject("window");
    Engine::CanvasGroup& group = window.AddComponent<Engine::CanvasGroup>();
    AnimatedObject& animated = window.AddComponent<AnimatedObject>();
    // Showing and hiding each take 0.2 s and have their own modifier list. The members above must
    // be declared first, since the toggle is built from the animated object.
    ToggleState toggle{animated, 0.2f, {std::make_shared<DisplayState>(true)}, 0.2f,
                       {std::make_shared<DisplayState>(false)}};
    int ends = 0;
    std::function<void()> CountEnd() {
        return [this] { ++ends; };
    }
};

TEST_F(AnimationTest, AFifthOfASecondFadeAtSixtyFpsRisesByATwelfthAndTakesInputOnlyAtTheEnd) {
    toggle.SetActive(true, CountEnd());
    // The start of the fade is applied by the call itself, before any frame, so the window cannot
    // flash at its old opacity.
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    EXPECT_FALSE(group.interactable());
    for (int frame = 1; frame <= 12; ++frame) {
        loop.Tick(1.0f / 60);
        // One frame adds (1/60) / 0.2 = 1/12, so frame 6 gives 0.5 and frame 12 gives 1. The
        // tolerance absorbs the rounding of the summed frame times.
        EXPECT_NEAR(group.alpha(), frame / 12.0f, 1e-5f) << "frame " << frame;
        const bool last = frame == 12;
        EXPECT_EQ(group.interactable(), last) << "frame " << frame;
        EXPECT_EQ(group.blocksRaycasts(), last) << "frame " << frame;
        EXPECT_EQ(ends, last ? 1 : 0) << "frame " << frame;
    }
    EXPECT_FALSE(animated.isPlaying());
    Frames(3, 1.0f / 60);
    EXPECT_EQ(ends, 1);
}

TEST_F(AnimationTest, AskingForTheCurrentStateCallsBackAtOnceAndPlaysNothing) {
    // A new toggle counts as hidden, so this asks for no change; the callback still comes, before
    // the call returns.
    toggle.SetActive(false, CountEnd());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(animated.isPlaying());
    EXPECT_FALSE(toggle.isActive());
    toggle.SetActive(false);
    EXPECT_FALSE(animated.isPlaying());
}

TEST_F(AnimationTest, ShowingDuringAHideDropsTheHidesCallbackAndStartsFromTransparent) {
    toggle.ForceSetActive(true);
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    EXPECT_TRUE(group.interactable());
    int hideEnds = 0;
    toggle.SetActive(false, [&] { ++hideEnds; });
    Frames(6, 1.0f / 60);
    EXPECT_NEAR(group.alpha(), 0.5f, 1e-5f);
    EXPECT_FALSE(group.interactable());

    toggle.SetActive(true, CountEnd());
    // Showing restarts from 0 instead of continuing from the 0.5 the hide had reached. The 20
    // frames below outlast the 12 a fade needs, so a hide callback that was merely delayed would
    // show up too.
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    Frames(20, 1.0f / 60);
    EXPECT_EQ(hideEnds, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(group.alpha(), 1);
}

TEST_F(AnimationTest, ForceCompleteEvaluatesTheEndAndCallsBackOnce) {
    animated.PlayOneShot(1.0f, CountEnd(), {std::make_shared<DisplayState>(true)});
    animated.ForceComplete();
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    EXPECT_TRUE(group.interactable());
    EXPECT_EQ(ends, 1);
    animated.ForceComplete();
    Frames(2, 0.1f);
    EXPECT_EQ(ends, 1);

    toggle.ForceSetActive(true);
    EXPECT_TRUE(toggle.isActive());
    EXPECT_FALSE(animated.isPlaying());
}

TEST_F(AnimationTest, AnEndCallbackMayStartTheNextAnimation) {
    auto show = ModifierList{std::make_shared<DisplayState>(true)};
    auto hide = ModifierList{std::make_shared<DisplayState>(false)};
    // The second animation starts while the first is still reporting its end, so finishing the
    // first must not clear what its callback has just started. The opacity is still 1 after that
    // frame because the hide begins there and gets no time until the next one.
    animated.PlayOneShot(0.1f, [&] { animated.PlayOneShot(0.1f, CountEnd(), hide); }, show);
    Frames(1, 0.1f);
    EXPECT_TRUE(animated.isPlaying());
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    EXPECT_EQ(ends, 1);
}

TEST_F(AnimationTest, AZeroLengthAnimationEndsOnTheNextFrame) {
    animated.PlayOneShot(0.0f, CountEnd(), {std::make_shared<DisplayState>(true)});
    Frames(1, 0.016f);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(group.alpha(), 1);
}

TEST_F(AnimationTest, AModifierWithoutItsControlGroupLogsAndDoesNothing) {
    testing::LogCapture log;
    Engine::SceneObject& bare = scene.CreateObject("bare");
    auto& plain = bare.AddComponent<AnimatedObject>();
    plain.PlayOneShot(0.1f, CountEnd(), {std::make_shared<DisplayState>(true)});
    Frames(1, 0.1f);
    // The end is reported even though the modifier had nothing to act on, so code waiting for it
    // is not left hanging.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(AnimationTest, AnAnimatorStatePlaysTheSameModifiersOverItsLength) {
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->AddState("Show", 0.4f, false).clip = std::make_shared<ModifierClip>(ModifierList{std::make_shared<DisplayState>(true)});
    auto& animator = window.AddComponent<Engine::Animator>();
    // No Play call follows: setting the controller enters its only state. The first frame then
    // gives 0.1 / 0.4 = 0.25.
    animator.SetController(controller);
    Frames(1, 0.1f);
    EXPECT_NEAR(group.alpha(), 0.25f, 1e-5f);
    Frames(5, 0.1f);  // past its length: held at the end
    EXPECT_FLOAT_EQ(group.alpha(), 1);
    EXPECT_TRUE(group.interactable());
}

}  // namespace
}  // namespace folio::Animation
