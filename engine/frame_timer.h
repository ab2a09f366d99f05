#pragma once
// Turns a clock into frame deltas for FrameLoop::Tick. A clock that steps backwards gives a
// zero delta, and a long stall (the app in the background, a breakpoint) counts as at most
// MAX_DELTA, so animations and timers never run backwards or jump to their end in one frame.

#include <optional>

#include "core/clock.h"

namespace folio::Engine {

class FrameTimer {
public:
    static constexpr float MAX_DELTA = 0.1f;

    explicit FrameTimer(const Clock& clock) : clock_(&clock) {}
    // Seconds since the previous call; 0 on the first.
    float NextDelta();

private:
    const Clock* clock_;
    std::optional<Clock::TimePoint> last_;
};

}  // namespace folio::Engine
