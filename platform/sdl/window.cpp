/*
 * Opens an SDL window with a renderer, and converts between window points and pixels. Create fills
 * the Window step by step and returns null on failure, leaving the destructor to release whatever
 * was already made. It takes the renderer choice from its options alone, so a caller that wants
 * the environment variable to count passes on the result of RendererFromEnvironment.
 */
#include "platform/sdl/window.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/log.h"

namespace folio::Platform {

// The match is exact and case-sensitive; other values mean Auto.
RendererChoice RendererFromEnvironment() {
    const char* env = std::getenv("FOLIO_RENDERER");
    const std::string_view v = env != nullptr ? env : "";
    if (v == "software") {
        return RendererChoice::Software;
    }
    if (v == "accelerated") {
        return RendererChoice::Accelerated;
    }
    return RendererChoice::Auto;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    int width = options.width;
    int height = options.height;
    // One missing dimension is enough to replace both.
    if (width <= 0 || height <= 0) {
        // Nine by sixteen, as tall as most of the display allows.
        height = 960;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            // A usable height of 1000 gives 900, and the width becomes 900 * 9 / 16 = 506, rounded
            // down.
            height = std::min(height, usable.h * 9 / 10);
        }
        width = height * 9 / 16;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (options.hidden) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (w->window_ == nullptr) {
        if (error != nullptr) {
            *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        }
        return nullptr;
    }
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // Without a display there is no GPU either: an "accelerated" renderer there is a GPU emulated
    // on the processor, several times slower than SDL's own software renderer.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view video = driver != nullptr ? driver : "";
    RendererChoice choice = options.renderer;
    // Only Auto is redirected; an explicit Accelerated is still tried on these drivers.
    if (choice == RendererChoice::Auto && (video == "offscreen" || video == "dummy")) {
        choice = RendererChoice::Software;
    }
    if (choice != RendererChoice::Software) {
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        w->accelerated_ = w->renderer_ != nullptr;
        if (w->renderer_ == nullptr) {
            Log::Warning(std::string("No accelerated renderer, drawing in software: ") +
                         SDL_GetError());
        }
    }
    // An explicit Accelerated gets no fallback, so Create fails instead.
    if (w->renderer_ == nullptr && choice != RendererChoice::Accelerated) {
        // Otherwise SDL may present the software frame through a GPU emulated in software.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w->renderer_ == nullptr) {
        if (error != nullptr) {
            *error = std::string("SDL_CreateRenderer: ") + SDL_GetError();
        }
        return nullptr;
    }
    return w;
}

Window::~Window() {
    // The renderer draws into the window, so it goes first.
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

Engine::Vec2 Window::pixelSize() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Engine::Vec2 Window::pixelsPerPoint() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Engine::Vec2 pixels = pixelSize();
    // A window without area has no ratio; 1 avoids dividing by zero. Otherwise 1080 pixels over
    // 540 points give 2, for each axis separately.
    if (w <= 0 || h <= 0) {
        return {1, 1};
    }
    return {pixels.x / static_cast<float>(w), pixels.y / static_cast<float>(h)};
}

}  // namespace folio::Platform
