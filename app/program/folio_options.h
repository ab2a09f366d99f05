#pragma once
// What the `folio` command line asks for, checked.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/program/window_size.h"

namespace folio::App {

// Exit statuses.
inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_AUTOPLAY_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
inline constexpr int EXIT_NO_WINDOW = 3;

// The OpenID Connect issuer accounts sign in with, and the reader's client id there.
struct SignInSettings {
    std::string issuer;
    std::string clientId;
};

struct FolioOptions {
    // The game server's base URL; none: the embedded server.
    std::optional<std::string> server;
    // The embedded server's content.
    std::optional<std::filesystem::path> content;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> cacheDir;
    bool headless = false;
    std::optional<WindowSize> size;
    bool autoplay = false;
    // Autoplay watches advertisements: one gems video before the novel, cards kept up.
    bool watchAds = false;
    std::optional<std::filesystem::path> screenshots;
    int32_t chapters = 1;
    std::optional<std::string> novel;
    std::optional<std::string> language;
    // None: platform sign-in is not available.
    std::optional<SignInSettings> signIn;
};

}  // namespace folio::App
