#include "platform/sdl/sdl_runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "core/log.h"

namespace folio::Platform {

void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

SdlRuntime::SdlRuntime() {
    // Touches must not also arrive as mouse presses (the input turns both into pointers), and
    // the mouse must not pretend to be a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error_ = std::string("SDL_Init: ") + SDL_GetError();
        Log::Error(error_);
        return;
    }
    if (TTF_Init() != 0) {
        error_ = std::string("TTF_Init: ") + TTF_GetError();
        Log::Error(error_);
        return;
    }
    const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(wanted) & wanted) != wanted) {
        Log::Warning(std::string("IMG_Init: ") + IMG_GetError());
    }
    ok_ = true;
}

SdlRuntime::~SdlRuntime() {
    IMG_Quit();
    if (TTF_WasInit() != 0) {
        TTF_Quit();
    }
    SDL_Quit();
}

}  // namespace folio::Platform
