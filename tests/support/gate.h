#pragma once
// Holds the threads that reach it (a loopback server's handlers) until the test opens it, so
// an answer leaves exactly when the test says. A gate nobody opens lets its threads go after
// the wait deadline, so a failed test cannot hang the suite. Open it before destroying what
// its threads run in (the owner's destructor does), and let it outlive them.

#include <condition_variable>
#include <mutex>

#include "tests/support/wait_until.h"

namespace folio::testing {

class Gate {
public:
    // Blocks until the gate is open.
    void Pass() {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, WAIT_DEADLINE, [this] { return open_; });
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace folio::testing
