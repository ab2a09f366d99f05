/*
 * Measures the time between calls and limits it to the range from 0 to MAX_DELTA.
 */
#include "engine/frame_timer.h"

#include <algorithm>
#include <chrono>

namespace folio::Engine {

float FrameTimer::NextDelta() {
    const Clock::TimePoint now = clock_->Now();
    if (!last_) {
        last_ = now;
        return 0;
    }
    const float seconds = std::chrono::duration<float>(now - *last_).count();
    // Keeps the unclamped reading, so time cut off is not made up later: a 3 second stall counts
    // as 0.1.
    last_ = now;
    return std::clamp(seconds, 0.0f, MAX_DELTA);
}

}  // namespace folio::Engine
