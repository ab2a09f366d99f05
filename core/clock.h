#pragma once
// "Now" for everything that reads the wall clock, so tests can move time.

#include <chrono>

namespace folio {

class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;

    // The real system clock.
    static Clock& System();
};

}  // namespace folio
