#pragma once
// One run of the reader: the data and cache folders, the game server (a remote one, or the
// embedded one on the content folder), the window (or the offscreen one), the long-lived
// services and the start scene, then frames until the window closes, SIGTERM comes or autoplay
// ends. Quitting raises the quit (the chapter controller saves), runs frames until the request
// channel is idle (at most 3 s) and only then stops the embedded server.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "app/program/folio_options.h"

namespace folio::Engine {
class PointerInput;
}
namespace folio::Platform {
class SdlHost;
}

namespace folio::App {

class AppServices;
class MenuScene;

class FolioRun {
public:
    static constexpr float HEADLESS_FRAME = 1.0f / 60.0f;
    // A headless frame waits at most this long for the network when a transfer is under way.
    static constexpr std::chrono::milliseconds HEADLESS_NETWORK_WAIT{5};
    static constexpr float QUIT_DRAIN_SECONDS = 3.0f;

    // `programDir`: the folder of the program, where the installed or checkout content is found.
    FolioRun(FolioOptions options, std::filesystem::path programDir, std::ostream& out, std::ostream& err);
    ~FolioRun();
    FolioRun(const FolioRun&) = delete;
    FolioRun& operator=(const FolioRun&) = delete;

    // Everything up to the start of start-up; the status to exit with when it cannot start
    // (2: usage, folders, server or content; 3: no window), none when it started.
    std::optional<int> Start();
    // One frame of `dt` seconds; false once the run is over (quit asked for, autoplay ended).
    bool Frame(float dt);
    // Quits: the quit event, frames until the channel is idle (at most 3 s), the embedded
    // server stopped, everything let go. Gives the exit status.
    int Finish();
    // Start, frames (unpaced 1/60 s headless, on the clock in a window), Finish.
    int Run();

    // While running (tests, benchmarks).
    AppServices& services();
    MenuScene& menu();
    Platform::SdlHost& host();
    Engine::PointerInput& pointers();
    // The embedded server's port; 0 with a remote server.
    int serverPort() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Start, frames and Finish; the program's exit status.
int RunFolio(const FolioOptions& options, const std::filesystem::path& programDir, std::ostream& out,
             std::ostream& err);

}  // namespace folio::App
