#pragma once
// A frame loop whose HTTP phase polls one client, as the application's does.

#include <chrono>
#include <functional>

#include "engine/frame_loop.h"
#include "platform/http/http_client.h"
#include "tests/support/wait_until.h"

namespace folio::testing {

class FrameDriver {
public:
    explicit FrameDriver(Platform::IHttpClient& http) {
        loop.AddHook(Engine::FramePhase::Http, [&http](float) { http.Poll(); });
    }

    void Tick() { loop.Tick(1.0f / 60.0f); }
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            Tick();
        }
    }
    // Ticks (letting real sockets move between frames) until `done`; false after the timeout.
    bool TickUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = WAIT_DEADLINE) {
        return StepUntil(
            done,
            [this] {
                Tick();
                BriefPause();
            },
            timeout);
    }
    uint64_t frame() const { return loop.frameCount(); }

    Engine::FrameLoop loop;
};

}  // namespace folio::testing
