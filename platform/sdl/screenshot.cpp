/*
 * Copies the pixels of a renderer's current target into memory and writes such a copy out as a
 * PNG. SavePng relies on ReadPixels returning an empty buffer for every failure, an output without
 * area included.
 */
#include "platform/sdl/screenshot.h"

#include <SDL_image.h>

#include "core/log.h"

namespace folio::Platform {

Pixels ReadPixels(SDL_Renderer* renderer) {
    Pixels out;
    if (SDL_GetRendererOutputSize(renderer, &out.width, &out.height) != 0 || out.width <= 0 ||
        out.height <= 0) {
        return {};
    }
    out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // The pitch is in bytes, four per ARGB8888 pixel: a row 800 wide takes 3200, with no padding
    // between rows.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(),
                             out.width * 4) != 0) {
        Log::Error(std::string("SDL_RenderReadPixels: ") + SDL_GetError());
        return {};
    }
    return out;
}

bool SavePng(SDL_Renderer* renderer, const std::string& path, std::string* error) {
    Pixels pixels = ReadPixels(renderer);
    if (pixels.argb.empty()) {
        if (error != nullptr) {
            *error = std::string("could not read the frame: ") + SDL_GetError();
        }
        return false;
    }
    // The surface borrows the vector's memory, so `pixels` has to outlive it; freeing the surface
    // leaves the pixels alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.argb.data(), pixels.width, pixels.height, 32,
                                           pixels.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        if (error != nullptr) {
            *error = SDL_GetError();
        }
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok && error != nullptr) {
        *error = std::string("IMG_SavePNG: ") + IMG_GetError();
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace folio::Platform
