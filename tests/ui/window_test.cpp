/*
 * Runs windows through shows and hides and compares the order of the resulting calls and events
 * with a list. Overrides and event listeners write into the same log, which is what makes their
 * relative order visible. The parameterised test covers the order for animated and plain windows,
 * and the single tests cover frame-exact timing, the interactable flag and destruction during a
 * hide. Animations advance only when frames are run, so a test has to settle before it checks an
 * end state.
 */
#include "ui/window_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_group.h"
#include "tests/ui/scene_fixture.h"

namespace folio::UI {
namespace {

constexpr float DT = 1.0f / 60;

// Records the calls and events of one window, in order.
class RecordingWindow : public InteractableWindowBase {
public:
    explicit RecordingWindow(std::vector<std::string>& calls) : calls_(calls) {}
    void OnShow() override {
        InteractableWindowBase::OnShow();
        calls_.push_back("OnShow");
    }
    // Recorded before the base call, the reverse of OnShow, so whatever the base class might
    // trigger would be logged after this entry.
    void OnHide() override {
        calls_.push_back("OnHide");
        InteractableWindowBase::OnHide();
    }

private:
    std::vector<std::string>& calls_;
};

class WindowTest : public testing::SceneFixture {
protected:
    std::vector<std::string> calls;
    Engine::SceneObject& object = scene.CreateObject("window");

    // Without animation both windowAO and interactableGroup stay unset, so only animated windows
    // have a group to read.
    RecordingWindow& MakeWindow(bool animated) {
        auto& window = object.AddComponent<RecordingWindow>(calls);
        if (animated) {
            auto& group = object.AddComponent<Engine::CanvasGroup>();
            window.windowAO = &object.AddComponent<Animation::AnimatedObject>();
            window.interactableGroup = &group;
        }
        // The window starts hidden, so an active object later on is the work of BaseShow.
        object.SetActive(false);
        return window;
    }
    // Every call adds another pair of listeners, so calling it twice can log each event twice.
    void Listen(WindowBase& window) {
        window.onHide.Add([this] { calls.push_back("onHide"); });
        window.onHided.Add([this] { calls.push_back("onHided"); });
    }
    // Enough frames for any show or hide to end.
    void Settle() { Frames(20, DT); }
};

// Each step: 's' BaseShow, 'h' Hide, 'f' forced Hide, 'l' listen to both events, '.' settle.
struct Sequence {
    const char* name;
    bool animated;
    const char* steps;
    // Capitalised entries come from the overrides, and those starting with a small letter come
    // from the event listeners.
    std::vector<std::string> expected;
    bool activeAtEnd;
};

class WindowSequenceTest : public WindowTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(WindowSequenceTest, RunsTheEventsInOrder) {
    const Sequence& s = GetParam();
    RecordingWindow& window = MakeWindow(s.animated);
    for (const char* c = s.steps; *c != '\0'; ++c) {
        switch (*c) {
            case 's': window.BaseShow(); break;
            case 'h': window.Hide(false); break;
            case 'f': window.Hide(true); break;
            case 'l': Listen(window); break;
            case '.': Settle(); break;
            default: FAIL() << "unknown step " << *c;
        }
    }
    EXPECT_EQ(calls, s.expected);
    EXPECT_EQ(object.activeSelf(), s.activeAtEnd);
    EXPECT_EQ(window.isActive(), s.activeAtEnd);
}

// A listener is used up when its event fires: in "s.lhh." the second Hide logs no further onHide,
// while "s.lhlh." logs two because it registers twice. The override OnHide and the event onHided
// wait for the end of the animation, so a show during the hide drops both. A forced hide calls
// OnHide but fires neither event and leaves the listeners in place. A window without an animated
// root does not call OnShow at all, so its lists start with the hide.
INSTANTIATE_TEST_SUITE_P(
    Sequences, WindowSequenceTest,
    ::testing::Values(
        Sequence{"ShowThenHide", true, "s.lh.", {"OnShow", "onHide", "OnHide", "onHided"}, false},
        Sequence{"ShowingAShownWindowDoesNothing", true, "s.s.", {"OnShow"}, true},
        Sequence{"HidingTwiceFiresOnHidedOncePerRegistration", true, "s.lhh.",
                 {"OnShow", "onHide", "OnHide", "onHided"}, false},
        Sequence{"HidingTwiceWithListenersEachTime", true, "s.lhlh.",
                 {"OnShow", "onHide", "onHide", "OnHide", "onHided", "onHided"}, false},
        Sequence{"AForcedHideKeepsTheListenersForTheNextHide", true, "s.lf.s.h.",
                 {"OnShow", "OnHide", "OnShow", "onHide", "OnHide", "onHided"}, false},
        Sequence{"AShowDuringAHideCancelsItsEnd", true, "s.lhs.", {"OnShow", "onHide", "OnShow"}, true},
        Sequence{"WithoutAnAnimatedRootItShowsAndHidesAtOnce", false, "sl.h", {"onHide", "OnHide", "onHided"},
                 false},
        Sequence{"WithoutAnAnimatedRootAForcedHideFiresNothing", false, "slf", {"OnHide"}, false}),
    [](const ::testing::TestParamInfo<Sequence>& p) { return std::string(p.param.name); });

TEST_F(WindowTest, TheFadeRunsForAFifthOfASecondAndTheWindowIsUsableOnlyAtItsEnd) {
    RecordingWindow& window = MakeWindow(true);
    auto& group = *window.interactableGroup;
    window.BaseShow();
    EXPECT_TRUE(object.activeSelf());
    EXPECT_FLOAT_EQ(group.alpha(), 0);
    // At 60 frames a second 0.2 s is twelve frames. After eleven the window is visible but not yet
    // usable, and OnShow has not run.
    Frames(11, DT);
    EXPECT_FALSE(group.interactable());
    EXPECT_TRUE(calls.empty());
    Frames(1, DT);
    EXPECT_TRUE(group.interactable());
    EXPECT_EQ(calls, std::vector<std::string>{"OnShow"});
    window.Hide(false);
    Frames(8, DT);  // 0.15 s is nine frames
    EXPECT_TRUE(object.activeSelf());
    Frames(1, DT);
    EXPECT_FALSE(object.activeSelf());
}

TEST_F(WindowTest, TheInteractableFlagSurvivesAShowAndReadsTrueOnlyWhileShown) {
    RecordingWindow& window = MakeWindow(true);
    auto& group = *window.interactableGroup;
    EXPECT_FALSE(window.isInteractable());  // not shown yet
    // Set while the window is hidden, the flag has to be remembered and must win over the end of
    // the show, which would otherwise make the group interactable.
    window.SetInteractable(false);
    window.BaseShow();
    Settle();
    EXPECT_FALSE(group.interactable());
    EXPECT_FALSE(window.isInteractable());
    window.SetInteractable(true);
    EXPECT_TRUE(group.interactable());
    EXPECT_TRUE(window.isInteractable());
    window.Hide(false);
    // The window stops being interactable as soon as the hide starts, before the animation has
    // run.
    EXPECT_FALSE(window.isInteractable());
    Settle();
    window.BaseShow();
    Settle();
    EXPECT_TRUE(group.interactable());
}

TEST_F(WindowTest, ADestroyedWindowIgnoresTheEndOfItsAnimation) {
    RecordingWindow& window = MakeWindow(true);
    window.BaseShow();
    Settle();
    Listen(window);
    window.Hide(false);
    // Hide has already logged onHide. Clearing it leaves the log to show only what arrives after
    // the destruction, where OnHide and onHided must stay away.
    calls.clear();
    object.Destroy();
    Settle();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace folio::UI
