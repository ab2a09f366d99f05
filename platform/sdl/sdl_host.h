#pragma once
// Everything SDL under one frame loop: the window and its renderer, the text layout (given to
// the world), input, sound and the system services. In the Input phase it reads SDL's events,
// keeps the root canvases at the window's size and dispatches the pointers; in the Render phase
// it draws the scenes and presents them.

#include <memory>
#include <string>

#include "core/event.h"
#include "engine/application_events.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/scene_renderer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_runtime.h"
#include "platform/sdl/sdl_services.h"
#include "platform/sdl/ttf_text_layout.h"
#include "platform/sdl/window.h"

namespace folio::Engine {
class FrameLoop;
class PointerInput;
class World;
}  // namespace folio::Engine

namespace folio::Platform {

struct HostOptions {
    WindowOptions window;
    std::string fontPath = TtfTextLayout::DefaultFontPath();
    bool audio = true;
};

class SdlHost {
public:
    // Null with `error` set when SDL, the window or the font are not usable.
    static std::unique_ptr<SdlHost> Create(Engine::FrameLoop& loop, Engine::World& world,
                                           Engine::PointerInput& pointers,
                                           const HostOptions& options,
                                           std::string* error = nullptr);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    Window& window() { return *window_; }
    SceneRenderer& renderer() { return *renderer_; }
    TtfTextLayout& text() { return *text_; }
    SdlInput& input() { return *input_; }
    MixerAudio* audio() { return audio_.get(); }
    SdlClipboard& clipboard() { return clipboard_; }
    SdlUrlOpener& urlOpener() { return urls_; }
    SdlScreenKeyboard& screenKeyboard() { return keyboard_; }
    TextureLoader textureLoader() const { return renderer_->textureLoader(); }

    // Focus, background and quit as the window system reports them.
    Engine::ApplicationEvents& application() { return application_; }
    bool quitRequested() const { return quit_; }
    // Ends Run after this frame and raises the quit event.
    void RequestQuit() {
        quit_ = true;
        application_.RaiseQuit();
    }
    // Frames on the wall clock until the window closes (capped near 60 per second).
    void Run();
    // Draws the current state again and writes it to a PNG file.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);
    // Presenting can be turned off for benchmarks that read the frame instead.
    bool present = true;
    // Frames nobody sees (a headless run) can be left undrawn: screenshots draw their own. A frame
    // drawn but never presented would otherwise wait in the renderer's queue with every later one.
    bool draw = true;

    // Keeps every root canvas at the window's pixel size (also done in each Input phase).
    void SyncCanvases();

private:
    SdlHost(Engine::FrameLoop& loop, Engine::World& world, Engine::PointerInput& pointers);
    void PumpEvents();

    Engine::FrameLoop* loop_;
    Engine::World* world_;
    Engine::PointerInput* pointers_;
    std::unique_ptr<SdlRuntime> runtime_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<TtfTextLayout> text_;
    std::unique_ptr<SceneRenderer> renderer_;
    SdlClipboard clipboard_;
    SdlUrlOpener urls_;
    SdlScreenKeyboard keyboard_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<MixerAudio> audio_;
    folio::EventHandle inputHook_ = 0;
    folio::EventHandle renderHook_ = 0;
    Engine::ApplicationEvents application_;
    bool quit_ = false;
};

}  // namespace folio::Platform
