/*
 * Works out how long each resend waits and puts an action off until a clock reaches a given time.
 * The two halves share no state: `NextWait` only counts and computes, and its caller turns the
 * wait into a due time for `CallOnFrameWhenDue`, which looks at the clock once a frame.
 */
#include "server/retry_pacing.h"

#include <algorithm>
#include <utility>

#include "engine/update_manager.h"

namespace folio::Server {

namespace {

uint64_t SeedOf(uint64_t seed) {
    if (seed != 0) {
        return seed;
    }
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device();
}

}  // namespace

RetryPacing::RetryPacing(RetryPacingSettings settings)
    : settings_(settings), random_(SeedOf(settings.seed)) {
    settings_.jitter = std::clamp(settings_.jitter, 0.0, 1.0);
    // This comes before the next line, so that `maxWait` is measured against the corrected
    // `firstWait` and never ends below it.
    settings_.firstWait = std::max(settings_.firstWait, std::chrono::milliseconds(0));
    settings_.maxWait = std::max(settings_.maxWait, settings_.firstWait);
}

std::chrono::milliseconds RetryPacing::NextWait() {
    const int resend = resends_;
    if (resends_ < 64) {
        ++resends_;
    }
    if (resend == 0) {
        return std::chrono::milliseconds(0);
    }
    // firstWait * 2^(resend - 1), capped; doubling stops as soon as the cap is reached, so
    // nothing overflows however long the outage lasts.
    std::chrono::milliseconds wait = settings_.firstWait;
    // With the default settings the calls give 0, 500, 1000, 2000, 4000 and then 8000 ms before
    // jitter, which takes less than 1600 ms off the last.
    for (int i = 1; i < resend && wait < settings_.maxWait; ++i) {
        wait *= 2;
    }
    wait = std::min(wait, settings_.maxWait);
    if (settings_.jitter > 0.0 && wait.count() > 0) {
        std::uniform_real_distribution<double> share(0.0, settings_.jitter);
        const auto cut = static_cast<int64_t>(static_cast<double>(wait.count()) * share(random_));
        wait -= std::chrono::milliseconds(cut);
    }
    return wait;
}

void CallOnFrameWhenDue(const Clock& clock, Clock::TimePoint due, std::weak_ptr<int> alive,
                        std::function<void()> action) {
    Engine::UpdateManager::CallOnNextFrame(
        [&clock, due, alive = std::move(alive), action = std::move(action)]() mutable {
            // Tested before the clock is touched, since `clock` is held by reference and may be
            // gone along with the owner of `alive`.
            if (alive.expired()) {
                return;
            }
            if (clock.Now() < due) {
                CallOnFrameWhenDue(clock, due, std::move(alive), std::move(action));
                return;
            }
            action();
        });
}

}  // namespace folio::Server
