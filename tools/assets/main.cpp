// folio-assets: a chapter's asset download as the reader does it, for authors and server
// developers. See assets_run.h for what it prints.

#include <CLI/CLI.hpp>

#include <iostream>

#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/pointer_input.h"
#include "engine/world.h"
#include "platform/http/curl_http_client.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_runtime.h"
#include "platform/storage/app_directories.h"
#include "tools/assets/assets_run.h"
#include "tools/common/command_line.h"

// Parses the options, sets up an invisible host for its decoders and hands over to RunAssets,
// whose status becomes the exit status. Failures before that point go to stderr and exit with the
// usage status.
int main(int argc, char** argv) {
    using namespace folio;
    Tools::AssetsArguments args;
    // Optional, so that a missing option can be told from a given one; the app's cache directory
    // is looked up only when it is missing.
    std::optional<std::string> cacheDir;
    CLI::App app{"Download a chapter's assets the way the reader does and print what happens"};
    app.add_option("--server", args.server, "The server's novels directory URL")->required();
    app.add_option("--path", args.path, "The chapter's path (its record's \"path\")")->required();
    app.add_option("--label", args.label, "The novel's key")->required();
    app.add_option("--cache-dir", cacheDir, "Where packs and pictures are cached (default: the app's cache)");
    app.add_option("--load", args.loads, "Load the asset of KEY after the download (repeatable)");
    app.add_option("--picture", args.pictures, "Load a picture by URL (repeatable)");
    app.add_option("--timeout", args.timeout, "Give up after S seconds (exit status 3)")->check(CLI::PositiveNumber);
    if (auto status = tools::ParseCommandLine(app, argc, argv)) {
        return *status;
    }
    // Logs go to stderr, which leaves stdout with nothing but the JSON lines from RunAssets.
    ScopedLogListener logToStderr([](LogLevel level, std::string_view message) {
        std::cerr << "[" << LogLevelName(level) << "] " << message << '\n';
    });
    try {
        args.cacheDir = cacheDir ? std::filesystem::path(*cacheDir) : Platform::ResolveAppDirectories().cache;
    } catch (const std::exception& e) {
        std::cerr << "folio-assets: " << e.what() << '\n';
        return Tools::ASSETS_EXIT_USAGE;
    }

    // Pictures and sounds are decoded for real, without a screen or a sound card.
    Platform::UseHeadlessDrivers();
    // This loop and world exist to create the host and are not ticked here; RunAssets makes its
    // own pair for the download.
    Engine::FrameLoop hostLoop;
    Engine::World hostWorld{hostLoop};
    Engine::PointerInput pointers{hostWorld, hostLoop};
    Platform::HostOptions options;
    options.window.hidden = true;
    options.window.width = 64;
    options.window.height = 64;
    options.window.vsync = false;
    options.window.renderer = Platform::RendererChoice::Software;
    std::string error;
    auto host = Platform::SdlHost::Create(hostLoop, hostWorld, pointers, options, &error);
    // The null test comes first because only a created host can be asked for its audio; error is
    // printed just when creation failed.
    if (!host || host->audio() == nullptr) {
        std::cerr << "folio-assets: " << (host ? "no audio" : error) << '\n';
        return Tools::ASSETS_EXIT_USAGE;
    }
    const Platform::TextureLoader textures = host->textureLoader();
    Platform::CurlHttpClient http;
    // The sound decoder is borrowed from the host, so the host has to stay alive until this call
    // returns.
    return Tools::RunAssets(args, http, textures, *host->audio(), std::cout);
}
