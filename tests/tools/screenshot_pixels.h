#pragma once
// Reading back the PNG screenshots the programs write.
#include <SDL_image.h>

#include <cstdint>
#include <string>

namespace folio::testing {

// The colour at (x, y) of a PNG, as 0xRRGGBB.
inline uint32_t PixelAt(const std::string& path, int x, int y, int* width = nullptr) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return 0xFFFFFFFF;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (width != nullptr) {
        *width = argb->w;
    }
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    const uint32_t pixel = row[x] & 0xFFFFFF;
    SDL_FreeSurface(argb);
    return pixel;
}

}  // namespace folio::testing
