/*
 * Drives an Animator frame by frame and compares the exact order of its state callbacks. The
 * fixture builds a world with one object that carries the Animator, a Notes component that writes
 * each callback as text into a list, and a controller with three states. A test sets parameters or
 * asks for a state, ticks the loop in steps of 0.1 s and takes the list, which empties it for the
 * next check.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tests/support/log_capture.h"

namespace folio::Engine {
namespace {

using Calls = std::vector<std::string>;

// A state added to the fixture must be added here as well, or it shows up as a question mark.
std::string NameOf(const AnimatorStateInfo& info) {
    for (const char* name : {"Idle", "Show", "Hide"}) {
        if (info.IsName(name)) {
            return name;
        }
    }
    return "?";
}

// Rounding keeps the drift of repeatedly added 0.1 s steps out of the expected texts: a normalized
// time of 0.2 reads 2 and 1.0 reads 10.
std::string Tenths(float v) { return std::to_string(static_cast<int>(std::lround(v * 10))); }

class Notes : public Component, public IAnimatorStateListener {
public:
    // Notes asks for no frame updates of its own; the Animator calls it through the listener
    // interface.
    explicit Notes(Calls& calls) : Component(Tick::None), calls_(calls) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& i) override { calls_.push_back("enter " + NameOf(i)); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& i) override {
        calls_.push_back("update " + NameOf(i) + " " + Tenths(i.normalizedTime));
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& i) override { calls_.push_back("exit " + NameOf(i)); }

private:
    Calls& calls_;
};

class Clip : public IStateClip {
public:
    void Init(SceneObject&, float length) override { inits.push_back(length); }
    void Evaluate(float t) override { values.push_back(t); }
    std::vector<float> inits;
    std::vector<float> values;
};

class AnimatorTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, because Notes refers to it for as long as the world
    // lives. The loop precedes the world for the same reason.
    Calls calls;
    FrameLoop loop;
    World world{loop};
    SceneObject& obj = world.CreateScene("Test").CreateObject("obj");
    Animator& animator = obj.AddComponent<Animator>();
    std::shared_ptr<Clip> idleClip = std::make_shared<Clip>();

    AnimatorTest() {
        obj.AddComponent<Notes>(calls);
        auto controller = std::make_shared<AnimatorController>();
        controller->AddParameter("visible", AnimatorParameterType::Bool);
        controller->AddParameter("level", AnimatorParameterType::Int, 0);
        controller->AddParameter("poke", AnimatorParameterType::Trigger);
        AnimatorState& idle = controller->AddState("Idle", 1.0f, true);
        idle.clip = idleClip;
        // The fields are the target, the conditions, the length of the fade and an optional exit
        // time. This one switches at once, the next fades over 0.2.
        idle.transitions.push_back({"Show", {{"visible", AnimatorConditionMode::If, 0}}, 0, std::nullopt});
        idle.transitions.push_back({"Hide", {{"poke", AnimatorConditionMode::If, 0}}, 0.2f, std::nullopt});
        AnimatorState& show = controller->AddState("Show", 0.5f, false);
        show.transitions.push_back({"Hide", {{"visible", AnimatorConditionMode::IfNot, 0}}, 0, std::nullopt});
        AnimatorState& hide = controller->AddState("Hide", 0.5f, false);
        // Without conditions the exit time alone decides: Hide goes back to Idle once its 0.5 s
        // have been played.
        hide.transitions.push_back({"Idle", {}, 0, 1.0f});
        controller->AddAnyStateTransition({"Show", {{"level", AnimatorConditionMode::Greater, 2}}, 0, std::nullopt});
        animator.SetController(controller);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            loop.Tick(0.1f);
        }
    }
    // Hands out the calls so far and leaves the list empty, so each check sees only what came
    // after the previous one.
    Calls Take() { return std::exchange(calls, {}); }
};

TEST_F(AnimatorTest, EntersTheDefaultStateAndSwitchesOnABoolCondition) {
    Frames(2);
    EXPECT_EQ(Take(), (Calls{"enter Idle", "update Idle 1", "update Idle 2"}));
    animator.SetBool("visible", true);
    Frames(2);
    // The frame that switches still updates Idle first and only enters Show. Show gets its first
    // update a frame later, at 0.1 s of 0.5 s, which reads 2.
    EXPECT_EQ(Take(), (Calls{"update Idle 3", "exit Idle", "enter Show", "update Show 2"}));
    EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo().IsName("Show"));
    animator.SetBool("visible", false);
    Frames(1);
    EXPECT_EQ(Take(), (Calls{"update Show 4", "exit Show", "enter Hide"}));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheEndOfTheSourceState) {
    animator.Play("Hide");
    // Drops the calls made by Play itself, so that the list starts with the first frame.
    Take();
    Frames(5);  // 0.5 s: normalized 1 at the fifth frame
    EXPECT_EQ(Take(), (Calls{"update Hide 2", "update Hide 4", "update Hide 6", "update Hide 8", "update Hide 10",
                             "exit Hide", "enter Idle"}));
}

TEST_F(AnimatorTest, ATriggerIsConsumedAndACrossFadeUpdatesBothStatesUntilItEnds) {
    Frames(1);
    Take();
    animator.SetTrigger("poke");
    Frames(1);
    // A fade enters its target at the start but leaves the source only at the end, so there is no
    // "exit Idle" yet.
    EXPECT_EQ(Take(), (Calls{"update Idle 2", "enter Hide"}));
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_TRUE(animator.GetNextAnimatorStateInfo()->IsName("Hide"));
    Frames(2);
    // Two frames of 0.1 s use up the fade of 0.2; both states advance in each, the source first.
    EXPECT_EQ(Take(), (Calls{"update Idle 3", "update Hide 2", "update Idle 4", "update Hide 4", "exit Idle"}));
    EXPECT_FALSE(animator.IsInTransition());
    // The trigger went with the transition: back in Idle, it does not fire again.
    Frames(3);
    EXPECT_EQ(Take(), (Calls{"update Hide 6", "update Hide 8", "update Hide 10", "exit Hide", "enter Idle"}));
    // Idle starts over at 1 instead of going on from 4, the time at which it was left.
    Frames(1);
    EXPECT_EQ(Take(), (Calls{"update Idle 1"}));
}

TEST_F(AnimatorTest, ACrossFadeInterruptedByAnotherLetsTheStateItWasFadingToLeave) {
    Frames(1);
    animator.CrossFade("Show", 0.5f);
    animator.CrossFade("Hide", 0.2f);
    // Show had been entered as the target of the first fade, so it must be left before Hide is
    // entered. Idle is still the source and gets no exit.
    EXPECT_EQ(Take(), (Calls{"enter Idle", "update Idle 1", "enter Show", "exit Show", "enter Hide"}));
    EXPECT_TRUE(animator.GetNextAnimatorStateInfo()->IsName("Hide"));
}

TEST_F(AnimatorTest, AnyStateTransitionsFireFromEveryStateButNeverRestartTheirTarget) {
    animator.SetBool("visible", true);  // keeps Show from moving on by itself
    animator.Play("Hide");
    Take();
    animator.SetInteger("level", 3);
    // The level stays above 2 in all three frames, so without the rule about the target Show would
    // be entered again in each.
    Frames(3);
    EXPECT_EQ(Take(), (Calls{"update Hide 2", "exit Hide", "enter Show", "update Show 2", "update Show 4"}));
    EXPECT_EQ(animator.GetInteger("level"), 3);
}

TEST_F(AnimatorTest, SpeedScalesTimeAndClipsSeeTheTimeWithinOneLength) {
    // Five times 0.1 s is half a length per frame. The clip sees 0.5, 1.0 and then 1.5 wrapped to
    // 0.5, while the state info keeps the full 1.5.
    animator.speed = 5;
    Frames(3);  // 1.5 lengths of the looping Idle
    ASSERT_EQ(idleClip->inits, (std::vector<float>{1.0f}));
    ASSERT_EQ(idleClip->values.size(), 3u);
    EXPECT_NEAR(idleClip->values[0], 0.5f, 1e-5f);
    EXPECT_NEAR(idleClip->values[1], 1.0f, 1e-5f);  // a completed lap shows its end
    EXPECT_NEAR(idleClip->values[2], 0.5f, 1e-5f);
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo().normalizedTime, 1.5f, 1e-5f);
}

TEST_F(AnimatorTest, UnknownParametersAndStatesWarnAndChangeNothing) {
    testing::LogCapture log;
    animator.SetBool("missing", true);
    animator.SetInteger("visible", 1);  // exists, but as a bool
    animator.Play("Nowhere");
    EXPECT_FALSE(animator.GetBool("visible"));
    // One warning for each call: a parameter of another type is treated like a missing one.
    EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
}  // namespace folio::Engine
