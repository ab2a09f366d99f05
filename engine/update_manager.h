#pragma once
// Defers a step to the next frame, so a chain of callbacks can leave the frame it started in
// (for example to let the current request finish before the next one is sent). Main thread only.

#include <functional>

namespace folio::Engine {

class UpdateManager {
public:
    // Runs at the next frame's UpdateManager phase, never in the current one: a call made
    // during frame N (even from a deferred call) runs in frame N + 1; a call made between
    // frames runs in the next frame.
    static void CallOnNextFrame(std::function<void()> action);
    // Called by FrameLoop in its UpdateManager phase.
    static void RunFrame();
    // Called by FrameLoop when a frame starts: what was deferred until now becomes due.
    static void BeginFrame();
};

}  // namespace folio::Engine
