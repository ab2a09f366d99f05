#pragma once
// Where the application keeps its files. Persistent data (settings, logs, tester saves) and
// the temporary cache (downloaded pictures) follow the XDG base directories on Linux:
// "$XDG_DATA_HOME/folio" and "$XDG_CACHE_HOME/folio", falling back to "~/.local/share/folio"
// and "~/.cache/folio". A command-line flag wins over FOLIO_DATA_DIR / FOLIO_CACHE_DIR, which
// win over XDG.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace folio::Platform {

struct AppDirectories {
    std::filesystem::path data;
    std::filesystem::path cache;
    // Inside `data`; holds the settings database and nothing else.
    std::filesystem::path settings() const { return data / "settings"; }
};

struct DirectoryOverrides {
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> cache;
};

// Reads an environment variable; none when it is unset.
using EnvironmentReader = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<std::string> ReadProcessEnvironment(std::string_view name);

// Raises StorageError when no location can be made (no HOME and nothing else set).
AppDirectories ResolveAppDirectories(
    const DirectoryOverrides& overrides = {},
    const EnvironmentReader& environment = &ReadProcessEnvironment);

// Creates the folder (and missing parents, each 0700 as XDG asks) and makes the folder itself
// owner-only. Raises StorageError when it is not a directory or belongs to someone else.
void EnsurePrivateDirectory(const std::filesystem::path& path);

// Creates data, settings and cache folders.
void CreateAppDirectories(const AppDirectories& directories);

}  // namespace folio::Platform
