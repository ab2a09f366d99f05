#pragma once
// How long the channel waits before sending a request again after a network failure or a
// "send again" answer. The first resend goes at once; after that the waits start at
// `firstWait` and double up to `maxWait`. Each wait is shortened by a random share of up to
// `jitter` of itself, so readers cut off at the same moment do not come back in step. The
// series starts again once a request ends with an answer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "core/clock.h"

namespace folio::Server {

struct RetryPacingSettings {
    std::chrono::milliseconds firstWait{500};
    std::chrono::milliseconds maxWait{8'000};
    // 0 to 1: the largest share of a wait that jitter takes off.
    double jitter = 0.2;
    // Seeds the jitter; 0 draws a seed from the system.
    uint64_t seed = 0;
};

class RetryPacing {
public:
    explicit RetryPacing(RetryPacingSettings settings = {});

    // The wait before the next resend; every call counts as one more resend in the series.
    std::chrono::milliseconds NextWait();
    // A request ended with an answer: the next failure is resent at once again.
    void Reset() { resends_ = 0; }

    int resends() const { return resends_; }
    const RetryPacingSettings& settings() const { return settings_; }

private:
    RetryPacingSettings settings_;
    int resends_ = 0;
    std::mt19937_64 random_;
};

// Runs `action` in the first frame, after the current one, in which `clock` has reached
// `due`; dropped when `alive` has expired by then. Main thread only.
void CallOnFrameWhenDue(const Clock& clock, Clock::TimePoint due, std::weak_ptr<int> alive,
                        std::function<void()> action);

}  // namespace folio::Server
