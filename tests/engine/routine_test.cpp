/*
 * Checks when coroutine routines run, wait, fail and stop. A component starts them, the world's
 * runner resumes them as the frame loop ticks, and the test routines append what they do to a
 * shared list. Most entries carry the frame number, so comparing the whole list checks both the
 * order and the timing. Frame 0 stands for the time before the first tick.
 */
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <stdexcept>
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

// It needs no update of its own, being there just to own the routines under test.
class Host : public Component {
public:
    Host() : Component(Tick::None) {}
};

// The routines are member functions: a coroutine copies its parameters (here `this`) into its
// frame, whereas a lambda coroutine would keep referring to a closure that may be gone.
class RoutineTest : public ::testing::Test {
protected:
    // Declared before the world, so it is still alive when the world's teardown destroys suspended
    // routines whose guards write to it.
    Calls calls;
    FrameLoop loop;
    World world{loop};
    Scene& scene = world.CreateScene("Test");
    SceneObject& object = scene.CreateObject("host");
    Host& host = object.AddComponent<Host>();

    void Mark(const std::string& what) { calls.push_back(what + "@" + std::to_string(loop.frameCount())); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            loop.Tick(0.1f);
        }
    }

    // The name is taken by value so that the coroutine frame owns it across the waits. With zero
    // frames the routine begins and ends within one step.
    Routine Steps(std::string name, int frames) {
        Mark(name + " begins");
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame();
        }
        Mark(name + " ends");
    }
    Routine ReportDelta() {
        float dt = co_await NextFrame();
        // Written as tenths of a second, rounded, to keep floating-point digits out of the
        // comparison: 0.1 s gives 1.
        Mark("dt=" + std::to_string(static_cast<int>(dt * 10 + 0.5f)));
    }
    Routine Timer(float seconds) {
        co_await WaitSeconds(seconds);
        Mark("timer");
    }
    // The pointer is copied into the frame but the flag is not, so the flag must outlive the wait.
    Routine UntilFlag(const bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        Mark("flag");
    }
    Routine After(RoutineHandle other) {
        co_await WaitFor(other);
        Mark("after");
    }
    Routine Failing(std::string name) {
        Mark(name);
        co_await NextFrame();
        throw std::runtime_error(name + " failed");
    }
    Routine Outer() {
        Mark("outer");
        // Awaiting a routine runs it as part of this one, and an exception that leaves it comes
        // out of the co_await, where the catch below can take it.
        co_await Steps("inner", 1);
        try {
            co_await Failing("inner failing");
        } catch (const std::runtime_error& e) {
            Mark(std::string("caught ") + e.what());
        }
    }
    // Its destructor is the evidence that a coroutine frame was really destroyed. An endless
    // routine has no other way of leaving its loop.
    struct Guard {
        Calls* calls;
        std::string name;
        ~Guard() { calls->push_back(name + " released"); }
    };
    Routine Forever(std::string name) {
        Guard guard{&calls, name};
        for (;;) {
            co_await NextFrame();
        }
    }
    Routine DisablesItsHost() {
        Mark("before");
        host.SetEnabled(false);
        Mark("still running until it waits");
        co_await NextFrame();
        Mark("never");
    }
};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOneStepPerFrame) {
    RoutineHandle handle = host.StartRoutine(Steps("a", 2));
    host.StartRoutine(ReportDelta());
    // ReportDelta has also started, but it has nothing to record until its first wait is over.
    EXPECT_EQ(calls, (Calls{"a begins@0"}));
    EXPECT_TRUE(handle.isRunning());
    // One frame more than the longer routine needs, to show that a finished routine is not
    // resumed.
    Frames(3);
    EXPECT_EQ(calls, (Calls{"a begins@0", "dt=1@1", "a ends@2"}));
    EXPECT_FALSE(handle.isRunning());
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, StartedDuringAFrameIsNotResumedAgainInThatFrame) {
    // The frame count has already gone up when hooks run, so this is true during the first tick. A
    // resumption later in that same tick would record the end at frame 1 instead of 2.
    loop.AddHook(FramePhase::Components, [this](float) {
        if (loop.frameCount() == 1) {
            host.StartRoutine(Steps("x", 1));
        }
    });
    Frames(2);
    EXPECT_EQ(calls, (Calls{"x begins@1", "x ends@2"}));
}

Routine CountFrames(int* steps) {
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}

TEST(RoutineRunner, ARoutineStartedByAnInputHandlerAddedBeforeTheWorldStepsOncePerFrame) {
    FrameLoop loop;
    Host* host = nullptr;
    int steps = 0;
    // The input hook runs before anything the world adds to the frame.
    loop.AddHook(FramePhase::Input, [&](float) {
        // The hook holds a reference to the pointer because the host does not exist yet. It is
        // filled in below, before the first tick, so frame 2 finds it set.
        if (loop.frameCount() == 2) {
            host->StartRoutine(CountFrames(&steps));
        }
    });
    World world(loop);
    host = &world.CreateScene("Test").CreateObject("host").AddComponent<Host>();
    for (int i = 0; i < 4; ++i) {
        loop.Tick(0.1f);
    }
    EXPECT_EQ(steps, 3);  // frames 2, 3 and 4
}

TEST_F(RoutineTest, WaitsForSecondsAConditionAndAnotherRoutine) {
    bool flag = false;
    RoutineHandle timer = host.StartRoutine(Timer(0.25f));  // 0.1 s frames: due at 0.3 s
    host.StartRoutine(UntilFlag(&flag));
    host.StartRoutine(After(timer));  // resumes in the same pass as the timer it follows
    // The timer has waited 0.2 s after two frames and 0.3 s after three. The fourth frame passes
    // with the flag still false, so the condition is first met in frame 5.
    Frames(4);
    flag = true;
    Frames(1);
    EXPECT_EQ(calls, (Calls{"timer@3", "after@3", "flag@5"}));
}

TEST_F(RoutineTest, NestedRoutinesRunInsideTheirCallerAndListsRunInOrder) {
    std::vector<Routine> list;
    // Calling a routine function just creates the routine; its body starts when it is run, which
    // is why "two begins" is recorded at frame 1 and not here.
    list.push_back(Steps("one", 1));
    list.push_back(Steps("two", 0));
    list.push_back(Steps("three", 2));
    host.StartRoutine(RunInOrder(std::move(list)));
    host.StartRoutine(Outer());
    Frames(4);
    // In frame 1 the list finishes "one", runs the whole of "two" and begins "three" without
    // losing a frame between items. The list was started first, so its entries come before those
    // of Outer in that frame.
    EXPECT_EQ(calls, (Calls{"one begins@0", "outer@0", "inner begins@0", "one ends@1", "two begins@1",
                            "two ends@1", "three begins@1", "inner ends@1", "inner failing@1",
                            "caught inner failing failed@2", "three ends@3"}));
}

TEST_F(RoutineTest, AFailureEndsOnlyItsRoutineAndReachesTheLog) {
    testing::LogCapture log;
    // A failing item ends its list (the rest does not run); other routines keep going.
    std::vector<Routine> list;
    list.push_back(Failing("first"));
    list.push_back(Steps("second", 0));
    host.StartRoutine(RunInOrder(std::move(list)));
    host.StartRoutine(Failing("alone"));
    host.StartRoutine(Steps("unaffected", 2));
    Frames(3);
    EXPECT_EQ(calls, (Calls{"first@0", "alone@0", "unaffected begins@0", "unaffected ends@2"}));
    std::vector<std::string> failures;
    for (const auto& line : log.Lines()) {
        failures.push_back(line.message);
    }
    // Both fail in frame 1, in the order they were started. Nobody awaits them, so their
    // exceptions end up in the log.
    EXPECT_EQ(failures, (Calls{"first failed", "alone failed"}));
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, StoppedWhenItsComponentIsDisabledOrDestroyedOrByHandle) {
    RoutineHandle byHandle = host.StartRoutine(Forever("handle"));
    host.StartRoutine(Forever("disable"));
    SceneObject& other = scene.CreateObject("other");
    other.AddComponent<Host>().StartRoutine(Forever("destroy"));
    Frames(1);

    host.StopRoutine(byHandle);
    EXPECT_FALSE(byHandle.isRunning());
    host.SetEnabled(false);
    // Destruction waits for the end of the frame, so the tick below is needed before the last
    // guard is released.
    other.Destroy();
    Frames(1);
    EXPECT_EQ(calls, (Calls{"handle released", "disable released", "destroy released"}));
    EXPECT_EQ(world.routines().runningCount(), 0u);

    // Captured from here on, so the count covers just the refused start. A disabled component
    // gives back an empty handle.
    testing::LogCapture log;
    EXPECT_FALSE(host.StartRoutine(Forever("inactive")));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(RoutineTest, ARoutineMayDisableItsOwnComponentAndEndsAtItsNextWait) {
    host.StartRoutine(DisablesItsHost());
    Frames(2);
    // The host is disabled in the middle of the first step. That step runs on to its co_await and
    // the routine is not resumed after it, so "never" is missing.
    EXPECT_EQ(calls, (Calls{"before@0", "still running until it waits@0"}));
}

}  // namespace
}  // namespace folio::Engine
