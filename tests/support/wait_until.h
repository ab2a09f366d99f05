#pragma once
// Waiting for something other threads or real sockets bring about: check, take one step (a
// frame, a poll, a short pause), check again, until it holds. The deadline only ends a wait
// that went wrong; it is generous, so a slow machine busy with other work never meets it.

#include <chrono>
#include <functional>
#include <thread>

namespace folio::testing {

inline constexpr std::chrono::milliseconds WAIT_DEADLINE = std::chrono::seconds(60);

// Runs `step` until `done` holds; false when `timeout` passed first.
inline bool StepUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds timeout = WAIT_DEADLINE) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return done();
        }
        step();
    }
    return true;
}

// The pause between two looks at something another thread changes: short, and it leaves the
// core to that thread.
inline void BriefPause() {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Waits until `done` holds; false when `timeout` passed first.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = WAIT_DEADLINE) {
    return StepUntil(done, BriefPause, timeout);
}

}  // namespace folio::testing
