#include "engine/main_thread_queue.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/safe_call.h"

namespace folio::Engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
    // The buffer of the last drained batch, handed back to `pending` on the next drain so that
    // a warmed-up queue allocates nothing.
    std::vector<std::function<void()>> spare;
};

Queue& GetQueue() {
    static Queue queue;
    return queue;
}

thread_local int drainDepth = 0;

}  // namespace

void MainThreadQueue::Enqueue(std::function<void()> action) {
    if (!action) {
        return;
    }
    Queue& queue = GetQueue();
    std::lock_guard lock(queue.mutex);
    queue.pending.push_back(std::move(action));
}

void MainThreadQueue::RunPending() {
    Queue& queue = GetQueue();
    const bool outermost = drainDepth == 0;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queue.mutex);
        if (outermost) {
            batch.swap(queue.spare);
        }
        batch.swap(queue.pending);
    }
    ++drainDepth;
    for (auto& action : batch) {
        SafeCall(action);
    }
    --drainDepth;
    batch.clear();
    if (outermost) {
        std::lock_guard lock(queue.mutex);
        queue.spare.swap(batch);
    }
}

}  // namespace folio::Engine
