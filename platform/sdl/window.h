#pragma once
// The program's window and its renderer. Portrait and resizable by default; the renderer is
// hardware accelerated when the system has it and SDL's software renderer otherwise (or when
// asked, as headless runs and benchmarks do: FOLIO_RENDERER=software).

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/math.h"

namespace folio::Platform {

enum class RendererChoice { Auto, Accelerated, Software };

struct WindowOptions {
    std::string title = "Folio";
    // Window size in screen points; 0 picks a portrait size that fits the display.
    int width = 0;
    int height = 0;
    bool resizable = true;
    bool hidden = false;
    bool vsync = true;
    RendererChoice renderer = RendererChoice::Auto;
};

// FOLIO_RENDERER=software|accelerated, else Auto.
RendererChoice RendererFromEnvironment();

class Window {
public:
    // Null with `error` set when no window or renderer could be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options,
                                          std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    uint32_t id() const { return SDL_GetWindowID(window_); }
    bool accelerated() const { return accelerated_; }
    // Drawable pixels (more than the window's points on high-density screens).
    Engine::Vec2 pixelSize() const;
    // Pixels per window point, to turn mouse positions into pixels.
    Engine::Vec2 pixelsPerPoint() const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool accelerated_ = false;
};

}  // namespace folio::Platform
