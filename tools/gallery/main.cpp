// folio-gallery: the interface widgets and the toolkit's windows on the skin, in a window (the
// buttons at the bottom open each page) or as one screenshot of a page.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>

#include "app/skin_symbols/skin_symbols.h"
#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/pointer_input.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/sdl_host.h"
#include "services/app_debug_logger.h"
#include "tools/gallery/gallery_pages.h"
#include "tools/gallery/gallery_scene.h"
#include "ui/skin.h"
#include "user/local.h"

namespace {

// The gallery never asks the server for texts.
class NoRequests final : public folio::Server::IRequestSender {
public:
    std::shared_ptr<folio::Server::IProgressHandle> SendRequest(std::string, folio::Server::RequestParameters,
                                                                folio::Server::OnResponse) override {
        // The callback is dropped uncalled, so code that waited for an answer would wait forever.
        return nullptr;
    }
};

// Counted in ticks of 1/60 second, so a page gets at most 10 simulated seconds to become ready for
// a screenshot.
constexpr int MAX_FRAMES_TO_SHOW = 600;

}  // namespace

int main(int argc, char** argv) {
    using namespace folio;
    CLI::App app{"Shows the interface widgets and windows the SDL backend draws."};
    std::string screenshot;
    std::string font = Platform::TtfTextLayout::DefaultFontPath();
    std::string page = "widgets";
    std::string language = "en";
    std::string dataDir;
    // Zero means not given: a screenshot then takes the reference size, while a window gets the
    // value unchanged.
    int width = 0;
    int height = 0;
    bool software = false;
    app.add_option("--screenshot", screenshot, "Write one frame to this PNG file and exit");
    app.add_option("--page", page, "The page to show")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(Gallery::PAGES), std::end(Gallery::PAGES))));
    app.add_option("--language", language, "Interface language")->check(CLI::IsMember({"en", "ru"}));
    app.add_option("--data-dir", dataDir, "Keep the diagnostics log (log.txt) in this folder");
    app.add_option("--font", font, "TrueType font file (default: FOLIO_FONT, else Open Sans)");
    app.add_option("--width", width, "Window width in pixels");
    app.add_option("--height", height, "Window height in pixels");
    app.add_flag("--software", software, "Use SDL's software renderer");
    // CLI11's macro returns from main here on a bad option and also on --help, before anything
    // below has started.
    CLI11_PARSE(app, argc, argv);

    ScopedLogListener toTerminal([](LogLevel level, std::string_view message) {
        if (level != LogLevel::Info) {
            std::cerr << LogLevelName(level) << ": " << message << "\n";
        }
    });
    // Declared outside the block so that the attachment lives until main returns. A failure to
    // create the folder does not stop the gallery.
    std::unique_ptr<Common::AppDebugLogger::Attachment> fileLog;
    if (!dataDir.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(dataDir, ignored);
        Common::AppDebugLogger::SetDataDirectory(dataDir);
        fileLog = Common::AppDebugLogger::Attach();
    }
    NoRequests noRequests;
    Lang::Local local(noRequests, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()), language);

    const bool capture = !screenshot.empty();
    if (capture) {
        // Has to come before the host is created, since SDL picks its drivers when it is
        // initialised.
        Platform::UseHeadlessDrivers();
    }
    // Each object is given ones declared above it; as locals die in reverse order, none is
    // destroyed before something built on it.
    Engine::FrameLoop loop;
    Engine::World world(loop);
    Engine::PointerInput pointers(world, loop);
    Platform::HostOptions options;
    options.fontPath = font;
    options.audio = false;
    options.window.title = "Folio gallery";
    // Each side falls back on its own: --screenshot with --width 360 alone gives 360 x 1280.
    options.window.width = capture && width <= 0 ? 720 : width;
    options.window.height = capture && height <= 0 ? 1280 : height;
    options.window.hidden = capture;
    // Screenshots default to the software renderer, which draws the same on every machine.
    const Platform::RendererChoice chosen = Platform::RendererFromEnvironment();
    // --software wins over everything. A renderer named in the environment is kept even for a
    // screenshot; only Auto turns into Software there.
    options.window.renderer = software || (capture && chosen == Platform::RendererChoice::Auto)
                                  ? Platform::RendererChoice::Software
                                  : chosen;
    std::string error;
    auto host = Platform::SdlHost::Create(loop, world, pointers, options, &error);
    if (!host) {
        std::cerr << "folio-gallery: " << error << "\n";
        return 1;
    }
    const Platform::TextureLoader textures = host->textureLoader();
    const UI::Skin skin = UI::Skin::Load(UI::Skin::BuiltInDirectory(), textures);
    std::shared_ptr<const Platform::SymbolSheet> symbols = App::LoadSkinSymbols(skin);
    if (!symbols) {
        symbols = Gallery::MakeSymbols();
    }
    host->text().SetSymbols(symbols);

    Engine::Scene& scene = world.CreateScene("Gallery");
    // Holds plain pointers to the locals above and to parts of the host, so these must outlive
    // every page built with it.
    Gallery::PageServices services{&skin, &textures, &host->clipboard(), &host->urlOpener()};
    Gallery::Page shown;
    // `page` is what is shown, `wanted` what was last asked for; the update hook brings them
    // together.
    std::string wanted = page;
    // Replaces the shown page: the old root is destroyed before the new page is built, then
    // pointer input and the host are moved to the new canvas. The first call finds a null root and
    // has nothing to destroy.
    auto open = [&](const std::string& name) {
        if (shown.root != nullptr) {
            shown.root->Destroy();
        }
        shown = Gallery::BuildPage(name, scene, services);
        if (!capture) {
            // The callback keeps a reference to `wanted`, which therefore has to outlive the page.
            // Screenshots leave these buttons out.
            Gallery::AddPageButtons(*shown.root, skin, [&wanted](std::string next) { wanted = std::move(next); });
        }
        pointers.SetCanvas(shown.canvas);
        host->SyncCanvases();
        Log::Info("Gallery page: " + name + " (" + language + ")");
    };
    open(page);

    if (capture) {
        host->present = false;
        int frames = 0;
        // ready() is asked first, so a page that is ready at once runs no tick here, and one that
        // never gets ready stops after 600.
        while (!shown.ready() && frames++ < MAX_FRAMES_TO_SHOW) {
            loop.Tick(1.0f / 60.0f);
        }
        // Runs in either case, so at least one frame has passed before the picture is saved.
        loop.Tick(1.0f / 60.0f);
        // Not fatal: the picture is still written, and from here the exit code depends on the
        // saving alone.
        if (!shown.ready()) {
            std::cerr << "folio-gallery: the page did not finish showing\n";
        }
        if (!host->SaveScreenshot(screenshot, &error)) {
            std::cerr << "folio-gallery: " << error << "\n";
            return 1;
        }
        Log::Info("Gallery screenshot: " + screenshot);
        return 0;
    }
    // A page asked for by a button is built between frames, not inside the click.
    const EventHandle switcher = loop.AddHook(Engine::FramePhase::UpdateManager, [&](float) {
        // Runs every frame but acts only on a change, so pressing the button of the page already
        // shown rebuilds nothing.
        if (wanted != page) {
            page = wanted;
            open(page);
        }
    });
    host->Run();
    // The hook refers to locals of main, so it is taken off before they go out of scope.
    loop.RemoveHook(switcher);
    return 0;
}
