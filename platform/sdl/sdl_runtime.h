#pragma once
// SDL, SDL_ttf and SDL_image set up for the life of the object (one at a time per process).
// Audio is optional: when no device opens, the runtime says so and the rest still works.

#include <string>

namespace folio::Platform {

class SdlRuntime {
public:
    SdlRuntime();
    ~SdlRuntime();
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    bool ok_ = false;
    std::string error_;
};

// Makes SDL run without a display or a sound card (CI, screenshots): the offscreen video driver
// and the dummy audio driver, unless the environment already chose others. Call before SdlRuntime.
void UseHeadlessDrivers();

}  // namespace folio::Platform
