#pragma once
// Reading back what the renderer drew: for screenshot files and for tests that look at pixels.
// Read before presenting, since accelerated back buffers are undefined afterwards.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace folio::Platform {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // rows from the top
    // Screen pixel (x right, y down); 0 outside.
    uint32_t At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height
                   ? argb[static_cast<size_t>(y) * static_cast<size_t>(width) +
                          static_cast<size_t>(x)]
                   : 0;
    }
};

// The current render target; empty on failure (logged).
Pixels ReadPixels(SDL_Renderer* renderer);
// Writes the current render target to a PNG file; false (with `error`) when that fails.
bool SavePng(SDL_Renderer* renderer, const std::string& path, std::string* error = nullptr);

}  // namespace folio::Platform
