/*
 * Builds the window, renderer, text layout, input and sound in the order they need each other,
 * then joins a frame loop through two hooks. One hook drains the event queue, updates the
 * canvases, dispatches the pointers and refreshes the text focus; the other draws and presents.
 * Run only ticks that loop and paces it. Both hooks hold a bare pointer to the host, so the
 * destructor has to take them off.
 */
#include "platform/sdl/sdl_host.h"

#include "core/clock.h"
#include "core/log.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/frame_timer.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/screenshot.h"

namespace folio::Platform {

SdlHost::SdlHost(Engine::FrameLoop& loop, Engine::World& world, Engine::PointerInput& pointers)
    : loop_(&loop), world_(&world), pointers_(&pointers) {}

// Each failure returns early and destroys the half-built host, so the destructor has to cope with
// members that are still null.
std::unique_ptr<SdlHost> SdlHost::Create(Engine::FrameLoop& loop, Engine::World& world,
                                         Engine::PointerInput& pointers, const HostOptions& options,
                                         std::string* error) {
    std::unique_ptr<SdlHost> host(new SdlHost(loop, world, pointers));
    host->runtime_ = std::make_unique<SdlRuntime>();
    if (!host->runtime_->ok()) {
        if (error != nullptr) {
            *error = host->runtime_->error();
        }
        return nullptr;
    }
    host->window_ = Window::Create(options.window, error);
    if (!host->window_) {
        return nullptr;
    }
    host->text_ = std::make_unique<TtfTextLayout>(options.fontPath);
    if (!host->text_->ok()) {
        if (error != nullptr) {
            *error = host->text_->error();
        }
        return nullptr;
    }
    host->renderer_ = std::make_unique<SceneRenderer>(host->window_->renderer(), *host->text_);
    // The address of `clipboard_` stays valid because the host lives on the heap and can't be
    // copied.
    host->input_ = std::make_unique<SdlInput>(world, pointers, &host->clipboard_);
    if (options.audio) {
        host->audio_ = std::make_unique<MixerAudio>();
    }
    world.SetTextLayout(host->text_.get());
    SdlHost* self = host.get();
    host->inputHook_ =
        loop.AddHook(Engine::FramePhase::Input, [self](float) { self->PumpEvents(); });
    host->renderHook_ = loop.AddHook(Engine::FramePhase::Render, [self](float) {
        if (!self->draw) {
            return;
        }
        self->renderer_->SetFocusedField(self->input_->knownFocusedField());
        self->renderer_->Draw(*self->world_);
        if (self->present) {
            SDL_RenderPresent(self->window_->renderer());
        }
    });
    // Gives the input and the canvases their size before the first tick, since events are
    // converted with it.
    host->SyncCanvases();
    return host;
}

SdlHost::~SdlHost() {
    if (loop_ != nullptr) {
        loop_->RemoveHook(inputHook_);
        loop_->RemoveHook(renderHook_);
    }
    // Another layout may have been set since; only this host's own is withdrawn, before it is
    // destroyed with the members.
    if (world_ != nullptr && text_ && world_->textLayout() == text_.get()) {
        world_->SetTextLayout(nullptr);
    }
}

void SdlHost::SyncCanvases() {
    const Engine::Vec2 pixels = window_->pixelSize();
    input_->SetScreen(pixels, window_->pixelsPerPoint());
    for (size_t s = 0; s < world_->sceneCount(); ++s) {
        const Engine::Scene& scene = world_->GetScene(s);
        for (size_t r = 0; r < scene.rootCount(); ++r) {
            if (auto* canvas = scene.GetRoot(r).GetComponent<Engine::Canvas>();
                canvas != nullptr && canvas->screenSize() != pixels) {
                canvas->SetScreen(pixels);
            }
        }
    }
}

void SdlHost::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            application_.RaiseQuit();
            // `continue` keeps application events from the input. Window events break out of the
            // switch instead, because the input cancels its presses on focus loss.
            continue;
        case SDL_APP_WILLENTERBACKGROUND:
            application_.RaisePause(true);
            continue;
        case SDL_APP_DIDENTERFOREGROUND:
            application_.RaisePause(false);
            continue;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                application_.RaiseFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                application_.RaiseFocus(false);
            }
            break;
        default:
            break;
        }
        input_->Handle(e);
    }
    // Runs after the whole queue is read, so a resize in it reaches the canvases before the
    // pointers are dispatched. Update comes last to pick up a focus that the dispatch has changed.
    SyncCanvases();
    pointers_->Dispatch();
    input_->Update();
}

void SdlHost::Run() {
    Engine::FrameTimer timer(Clock::System());
    while (!quit_) {
        const Uint64 start = SDL_GetTicks64();
        loop_->Tick(timer.NextDelta());
        const Uint64 spent = SDL_GetTicks64() - start;
        // Without vsync (the software renderer) nothing else would hold the loop back.
        if (!window_->accelerated() && spent < 16) {
            // A frame that took 5 ms waits 11 more, which gives at most about 62 frames a second.
            SDL_Delay(static_cast<Uint32>(16 - spent));
        }
    }
}

bool SdlHost::SaveScreenshot(const std::string& path, std::string* error) {
    renderer_->SetFocusedField(input_->knownFocusedField());
    // Drawn afresh because a presented buffer can't be relied on; no tick runs, so the scenes
    // don't advance.
    renderer_->Draw(*world_);
    return SavePng(window_->renderer(), path, error);
}

}  // namespace folio::Platform
