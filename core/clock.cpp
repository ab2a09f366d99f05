/*
 * Supplies the shared wall clock behind Clock::System(), built on the first call and reused
 * afterwards.
 */
#include "core/clock.h"

namespace folio {
namespace {

class SystemClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace

Clock& Clock::System() {
    static SystemClock clock;
    return clock;
}

}  // namespace folio
