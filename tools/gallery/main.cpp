// folio-gallery: every widget on one screen, in a window or as one screenshot.

#include <CLI/CLI.hpp>

#include <iostream>

#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "platform/sdl/sdl_host.h"
#include "tools/gallery/gallery_scene.h"

int main(int argc, char** argv) {
    using namespace folio;
    CLI::App app{"Shows every interface widget the SDL backend draws."};
    std::string screenshot;
    std::string font = Platform::TtfTextLayout::DefaultFontPath();
    int width = 0;
    int height = 0;
    bool software = false;
    app.add_option("--screenshot", screenshot, "Write one frame to this PNG file and exit");
    app.add_option("--font", font, "TrueType font file (default: FOLIO_FONT or DejaVu Sans)");
    app.add_option("--width", width, "Window width in pixels");
    app.add_option("--height", height, "Window height in pixels");
    app.add_flag("--software", software, "Use SDL's software renderer");
    CLI11_PARSE(app, argc, argv);

    ScopedLogListener toTerminal([](LogLevel level, std::string_view message) {
        if (level != LogLevel::Info) {
            std::cerr << LogLevelName(level) << ": " << message << "\n";
        }
    });
    const bool capture = !screenshot.empty();
    if (capture) {
        Platform::UseHeadlessDrivers();
    }
    Engine::FrameLoop loop;
    Engine::World world(loop);
    Engine::PointerInput pointers(world, loop);
    Platform::HostOptions options;
    options.fontPath = font;
    options.audio = false;
    options.window.title = "Folio gallery";
    options.window.width = capture && width <= 0 ? 720 : width;
    options.window.height = capture && height <= 0 ? 1280 : height;
    options.window.hidden = capture;
    // Screenshots default to the software renderer, which draws the same on every machine.
    const Platform::RendererChoice chosen = Platform::RendererFromEnvironment();
    options.window.renderer = software || (capture && chosen == Platform::RendererChoice::Auto)
                                  ? Platform::RendererChoice::Software
                                  : chosen;
    std::string error;
    auto host = Platform::SdlHost::Create(loop, world, pointers, options, &error);
    if (!host) {
        std::cerr << "folio-gallery: " << error << "\n";
        return 1;
    }
    host->text().SetSymbols(Gallery::MakeSymbols());
    Engine::Scene& scene = world.CreateScene("Gallery");
    auto gallery = Gallery::BuildGallery(scene, host->textureLoader());
    pointers.SetCanvas(gallery->canvas);
    host->SyncCanvases();

    if (capture) {
        host->present = false;
        for (int i = 0; i < 3; ++i) {
            loop.Tick(1.0f / 60.0f);
        }
        if (!host->SaveScreenshot(screenshot, &error)) {
            std::cerr << "folio-gallery: " << error << "\n";
            return 1;
        }
        return 0;
    }
    host->Run();
    return 0;
}
