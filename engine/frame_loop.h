#pragma once
// The frame: one Tick(dt) runs every per-frame step of the application in a fixed order.
// Subsystems plug in as hooks of a phase; the MainThreadQueue and UpdateManager phases also
// drain those two built-in queues (before their hooks). Tests drive it with fixed deltas.

#include <array>
#include <cstdint>
#include <functional>

#include "core/event.h"

namespace folio::Engine {

enum class FramePhase { Input, MainThreadQueue, Http, UpdateManager, Components, Routines, Animation, Layout, Render };

inline constexpr int FRAME_PHASE_COUNT = static_cast<int>(FramePhase::Render) + 1;

class FrameLoop {
public:
    // Hooks run in phase order, then in the order they were added. A hook added while its own
    // phase runs first runs in the next frame (one added for a later phase runs later in this
    // frame); a removed one is not called any more. A hook that throws ends only itself; the
    // failure goes to Log::Exception.
    folio::EventHandle AddHook(FramePhase phase, std::function<void(float dt)> hook);
    // Runs once all phases of a frame are done (deferred destruction lives here).
    folio::EventHandle AddEndOfFrameHook(std::function<void(float dt)> hook);
    // Removes exactly the hook added under `handle`, of any phase; unknown handles are ignored.
    void RemoveHook(folio::EventHandle handle);

    // A negative, infinite or NaN delta counts as 0.
    void Tick(float dt);

    // Seconds of frame time since the first Tick (the sum of the deltas).
    float time() const { return static_cast<float>(time_); }
    // The same in double precision: timers compare against it for hours without drifting.
    double preciseTime() const { return time_; }
    uint64_t frameCount() const { return frameCount_; }
    // The delta of the frame running or last run.
    float deltaTime() const { return deltaTime_; }

private:
    // One event per phase plus the end-of-frame list; a handle carries its list's index in its
    // low bits so RemoveHook finds it without a lookup table.
    static constexpr int LIST_COUNT = FRAME_PHASE_COUNT + 1;
    static constexpr int INDEX_BITS = 4;
    folio::EventHandle AddToList(int list, std::function<void(float dt)> hook);

    std::array<folio::Event<float>, LIST_COUNT> hooks_;
    double time_ = 0;
    float deltaTime_ = 0;
    uint64_t frameCount_ = 0;
};

}  // namespace folio::Engine
