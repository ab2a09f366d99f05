/*
 * Runs the hooks of a frame, with one event list per phase and one more for the end of the frame.
 * A hook's handle holds the list index beside the event's own handle, which is how RemoveHook
 * finds the list. Time and frame count advance before the first phase, so hooks see the values of
 * their own frame.
 */
#include "engine/frame_loop.h"

#include <cmath>
#include <utility>

#include "engine/main_thread_queue.h"
#include "engine/safe_call.h"
#include "engine/update_manager.h"

namespace folio::Engine {

// The highest index is FRAME_PHASE_COUNT, now 9, and it has to fit in the four INDEX_BITS.
static_assert(FRAME_PHASE_COUNT + 1 <= (1 << 4));

folio::EventHandle FrameLoop::AddHook(FramePhase phase, std::function<void(float dt)> hook) {
    return AddToList(static_cast<int>(phase), std::move(hook));
}

folio::EventHandle FrameLoop::AddEndOfFrameHook(std::function<void(float dt)> hook) {
    return AddToList(FRAME_PHASE_COUNT, std::move(hook));
}

folio::EventHandle FrameLoop::AddToList(int list, std::function<void(float dt)> hook) {
    if (!hook) {
        return 0;
    }
    folio::EventHandle inner = hooks_[list].Add(
        [fn = std::move(hook)](float dt) { SafeCall(fn, dt); });
    // Event handle 3 in the Components list (index 4) gives 3 * 16 + 4 = 52; RemoveHook gets back
    // 52 & 15 = 4 and 52 >> 4 = 3.
    return (inner << INDEX_BITS) | static_cast<folio::EventHandle>(list);
}

void FrameLoop::RemoveHook(folio::EventHandle handle) {
    const auto list = static_cast<int>(handle & ((1u << INDEX_BITS) - 1));
    // Four bits can also hold 10 to 15, which would index past the lists.
    if (handle == 0 || list >= LIST_COUNT) {
        return;
    }
    hooks_[list].Remove(handle >> INDEX_BITS);
}

void FrameLoop::Tick(float dt) {
    // Time never runs backwards: a negative or undefined delta counts as none.
    if (!(dt >= 0) || !std::isfinite(dt)) {
        dt = 0;
    }
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;
    UpdateManager::BeginFrame();
    for (int phase = 0; phase < FRAME_PHASE_COUNT; ++phase) {
        if (phase == static_cast<int>(FramePhase::MainThreadQueue)) {
            MainThreadQueue::RunPending();
        } else if (phase == static_cast<int>(FramePhase::UpdateManager)) {
            UpdateManager::RunFrame();
        }
        hooks_[phase].Invoke(dt);
    }
    hooks_[FRAME_PHASE_COUNT].Invoke(dt);
}

}  // namespace folio::Engine
