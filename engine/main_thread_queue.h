#pragma once
// The one thread-safe queue: worker threads (sign-in, analytics start, HTTP backends) hand
// work to the main thread through it. The frame loop drains it once per frame.

#include <functional>

namespace folio::Engine {

class MainThreadQueue {
public:
    // Any thread.
    static void Enqueue(std::function<void()> action);
    // Main thread. Runs, in order, the actions queued before the call; actions queued while it
    // runs (also by the actions themselves) wait for the next call. A throwing action ends only
    // itself and goes to Log::Exception.
    static void RunPending();
};

}  // namespace folio::Engine
