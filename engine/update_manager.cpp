#include "engine/update_manager.h"

#include <utility>
#include <vector>

#include "engine/safe_call.h"

namespace folio::Engine {
namespace {

struct Deferred {
    // Calls made since the current frame began; they become due at the next BeginFrame.
    std::vector<std::function<void()>> waiting;
    // Calls due in this frame's UpdateManager phase.
    std::vector<std::function<void()>> due;
    std::vector<std::function<void()>> spare;
};

Deferred& GetDeferred() {
    static Deferred deferred;
    return deferred;
}

}  // namespace

void UpdateManager::CallOnNextFrame(std::function<void()> action) {
    if (action) {
        GetDeferred().waiting.push_back(std::move(action));
    }
}

void UpdateManager::BeginFrame() {
    Deferred& d = GetDeferred();
    // Anything still due (a frame whose UpdateManager phase did not run) stays due, ahead of
    // the newly waiting calls.
    if (d.due.empty()) {
        d.due.swap(d.waiting);
    } else {
        for (auto& action : d.waiting) {
            d.due.push_back(std::move(action));
        }
        d.waiting.clear();
    }
}

void UpdateManager::RunFrame() {
    Deferred& d = GetDeferred();
    std::vector<std::function<void()>> batch;
    batch.swap(d.spare);
    batch.swap(d.due);
    for (auto& action : batch) {
        SafeCall(action);
    }
    batch.clear();
    if (d.spare.capacity() < batch.capacity()) {
        d.spare.swap(batch);
    }
}

}  // namespace folio::Engine
