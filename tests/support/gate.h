#pragma once
// Holds the threads that reach it (a loopback server's handlers) until the test opens it, so
// an answer leaves exactly when the test says. A gate nobody opens lets its threads go after
// the wait deadline, so a failed test cannot hang the suite. Open it before destroying what
// its threads run in (the owner's destructor does), and let it outlive them.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "tests/support/wait_until.h"

namespace folio::testing {

class Gate {
public:
    // Blocks until the gate is open.
    void Pass() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait_for(lock, WAIT_DEADLINE, [this] { return open_; });
        ++passed_;
        changed_.notify_all();
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

    // Waits until `count` threads have reached (or passed) the gate; false after the deadline.
    bool WaitForArrivals(int count) { return WaitFor(arrived_, count); }
    // Waits until `count` threads have gone through the open gate; false after the deadline.
    bool WaitForPassed(int count) { return WaitFor(passed_, count); }

private:
    bool WaitFor(const int& counter, int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WAIT_DEADLINE, [&] { return counter >= count; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrived_ = 0;
    int passed_ = 0;
};

}  // namespace folio::testing
