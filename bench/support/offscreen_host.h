#pragma once
// Host options for a benchmark frame: SDL's software renderer in a hidden window on the
// offscreen drivers, no audio, no vsync.

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_runtime.h"

namespace folio::bench {

inline Platform::HostOptions SoftwareOffscreenHost(int width, int height) {
    Platform::UseHeadlessDrivers();
    Platform::HostOptions options;
    options.audio = false;
    options.window.width = width;
    options.window.height = height;
    options.window.hidden = true;
    options.window.vsync = false;
    options.window.renderer = Platform::RendererChoice::Software;
    return options;
}

}  // namespace folio::bench
