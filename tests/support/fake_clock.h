#pragma once
// A clock that stands still until a test moves it.

#include <chrono>

#include "core/clock.h"

namespace folio::testing {

class FakeClock final : public Clock {
public:
    explicit FakeClock(TimePoint start = TimePoint(std::chrono::seconds(1'800'000'000)))
        : now_(start) {}
    TimePoint Now() const override { return now_; }
    void Advance(std::chrono::milliseconds step) { now_ += step; }
    void Set(TimePoint now) { now_ = now; }

private:
    TimePoint now_;
};

}  // namespace folio::testing
