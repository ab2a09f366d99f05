/*
 * Checks what a frame runs and in which order: hooks by phase, actions queued for the main thread,
 * calls deferred to the next frame and end-of-frame hooks. It also covers callbacks that throw,
 * hooks removed during a frame and the way FrameTimer turns clock readings into frame lengths.
 * MainThreadQueue and UpdateManager are reached through static calls rather than through a loop,
 * so each test should run everything it queues, or the rest would still be pending for a later
 * one.
 */
#include "engine/frame_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame_timer.h"
#include "engine/main_thread_queue.h"
#include "engine/update_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace folio::Engine {
namespace {

TEST(FrameLoop, RunsPhasesInOrderThenHooksInAddOrder) {
    FrameLoop loop;
    std::vector<std::string> calls;
    // Added out of phase order on purpose.
    loop.AddHook(FramePhase::Render, [&](float) { calls.push_back("render"); });
    loop.AddHook(FramePhase::Components, [&](float) { calls.push_back("components-a"); });
    loop.AddHook(FramePhase::Input, [&](float) { calls.push_back("input"); });
    loop.AddHook(FramePhase::Components, [&](float) { calls.push_back("components-b"); });
    loop.AddHook(FramePhase::UpdateManager, [&](float) { calls.push_back("update-hook"); });
    loop.AddHook(FramePhase::MainThreadQueue, [&](float) { calls.push_back("queue-hook"); });
    loop.AddEndOfFrameHook([&](float) { calls.push_back("end"); });
    MainThreadQueue::Enqueue([&] { calls.push_back("queued"); });
    UpdateManager::CallOnNextFrame([&] { calls.push_back("deferred"); });

    loop.Tick(0.5f);

    // Queued actions and deferred calls run at the start of their phase, ahead of the hooks added
    // to it. Hooks of the same phase keep the order in which they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"input", "queued", "queue-hook", "deferred", "update-hook",
                                               "components-a", "components-b", "render", "end"}));
    EXPECT_EQ(loop.frameCount(), 1u);
    loop.Tick(0.25f);
    EXPECT_FLOAT_EQ(loop.time(), 0.75f);
    EXPECT_FLOAT_EQ(loop.deltaTime(), 0.25f);
    // A negative, NaN or infinite step is taken as zero, so the time stays at 0.5 + 0.25.
    for (float bad : {-1.0f, std::nanf(""), INFINITY}) {
        loop.Tick(bad);
        EXPECT_FLOAT_EQ(loop.deltaTime(), 0) << bad;
    }
    EXPECT_FLOAT_EQ(loop.time(), 0.75f);
}

TEST(FrameLoop, RemoveHookTakesExactlyThatHookEvenFromInsideAFrame) {
    FrameLoop loop;
    std::vector<std::string> calls;
    // The Input hook captures this by reference, so it sees the handle assigned further down and
    // not the 0 it starts with.
    folio::EventHandle later = 0;
    loop.AddHook(FramePhase::Layout, [&](float) { calls.push_back("layout"); });
    loop.AddHook(FramePhase::Input, [&](float) {
        calls.push_back("input");
        loop.RemoveHook(later);
    });
    later = loop.AddHook(FramePhase::Render, [&](float) { calls.push_back("render"); });
    loop.RemoveHook(0);
    loop.RemoveHook(12345);  // unknown handles are ignored

    // Render comes after Input, so the removal already counts in this same frame and "render" is
    // missing.
    loop.Tick(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"input", "layout"}));
}

TEST(FrameLoop, AFailureEndsOnlyItsOwnCallback) {
    testing::LogCapture log;
    FrameLoop loop;
    std::vector<std::string> calls;
    // Each of the three sources gets a callback that throws, followed by one that must still run.
    loop.AddHook(FramePhase::Components, [&](float) { throw std::runtime_error("hook broke"); });
    loop.AddHook(FramePhase::Components, [&](float) { calls.push_back("next hook"); });
    MainThreadQueue::Enqueue([] { throw std::runtime_error("action broke"); });
    MainThreadQueue::Enqueue([&] { calls.push_back("next action"); });
    UpdateManager::CallOnNextFrame([] { throw std::runtime_error("deferred broke"); });
    UpdateManager::CallOnNextFrame([&] { calls.push_back("next deferred"); });

    loop.Tick(0.1f);

    EXPECT_EQ(calls, (std::vector<std::string>{"next action", "next deferred", "next hook"}));
    std::vector<std::string> failures;
    for (const auto& line : log.Lines()) {
        if (line.level == LogLevel::Exception) {
            failures.push_back(line.message);
        }
    }
    // Failures are logged in phase order, so the hook comes last although it was added first.
    EXPECT_EQ(failures, (std::vector<std::string>{"action broke", "deferred broke", "hook broke"}));
}

TEST(FrameTimer, DeltasNeverGoBackwardsNorJumpPastTheLimit) {
    testing::FakeClock clock;
    FrameTimer timer(clock);
    // The clock has not moved since the timer was made.
    EXPECT_FLOAT_EQ(timer.NextDelta(), 0);
    clock.Advance(std::chrono::milliseconds(16));
    EXPECT_NEAR(timer.NextDelta(), 0.016f, 1e-6f);
    clock.Advance(std::chrono::milliseconds(-500));  // the wall clock was set back
    EXPECT_FLOAT_EQ(timer.NextDelta(), 0);
    clock.Advance(std::chrono::minutes(5));  // back from the background
    // A long pause is cut to the limit, so the frame after it does not advance by five minutes.
    EXPECT_FLOAT_EQ(timer.NextDelta(), FrameTimer::MAX_DELTA);
}

TEST(UpdateManager, ACallMadeDuringAFrameRunsInTheNextFrameOnly) {
    FrameLoop loop;
    std::vector<std::pair<std::string, uint64_t>> calls;
    // Keeping the frame number with each call proves in which frame it ran, not just the order.
    auto record = [&](std::string what) { calls.emplace_back(std::move(what), loop.frameCount()); };
    // Made before the UpdateManager phase of frame 1: must still wait for frame 2.
    loop.AddHook(FramePhase::Input, [&](float) {
        // The count is raised before the hooks run, so it already reads 1 during the first frame.
        if (loop.frameCount() == 1) {
            UpdateManager::CallOnNextFrame([&] {
                record("from input");
                // Made inside the UpdateManager phase itself: frame 3.
                UpdateManager::CallOnNextFrame([&] { record("from deferred"); });
            });
        }
    });
    // No frame has started yet, so the next one is frame 1.
    UpdateManager::CallOnNextFrame([&] { record("before first frame"); });

    for (int i = 0; i < 4; ++i) {
        loop.Tick(0.016f);
    }
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, uint64_t>>{
                         {"before first frame", 1}, {"from input", 2}, {"from deferred", 3}}));
}

TEST(MainThreadQueue, RunsActionsFromOtherThreadsInOrderAndLeavesLaterOnesForTheNextCall) {
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            MainThreadQueue::Enqueue([&seen, i] { seen.push_back(i); });
        }
    });
    // Joining first puts all 100 actions ahead of the one queued below. It also means that only
    // this thread touches the vector, since the worker merely queues.
    worker.join();
    // The outer action runs in the first call and queues the inner one, which has to wait for the
    // second. Otherwise the size below would be 101.
    MainThreadQueue::Enqueue([&] { MainThreadQueue::Enqueue([&] { seen.push_back(-1); }); });

    MainThreadQueue::RunPending();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[i], i);
    }
    MainThreadQueue::RunPending();
    EXPECT_EQ(seen.back(), -1);
}

}  // namespace
}  // namespace folio::Engine
