/*
 * Works out where persistent data and cached files live, then creates those folders for the
 * current user alone. Choosing a path only reads settings: a list of sources is tried for each
 * folder and the first usable one wins. Creation is a separate step that walks a path from the
 * root down, then checks the type, owner and mode of the last folder. Failures in either step
 * surface as StorageError.
 */
#include "platform/storage/app_directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/storage/storage_error.h"

namespace folio::Platform {
namespace {

constexpr const char* APP_FOLDER = "folio";

// A variable that is set but empty counts as unset, so an empty HOME does not yield a relative
// path.
std::optional<std::filesystem::path> NonEmpty(const EnvironmentReader& environment,
                                              std::string_view name) {
    std::optional<std::string> value = environment(name);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

// XDG ignores relative base directories.
std::optional<std::filesystem::path> XdgBase(const EnvironmentReader& environment,
                                             std::string_view name) {
    std::optional<std::filesystem::path> value = NonEmpty(environment, name);
    if (value && value->is_absolute()) {
        return value;
    }
    return std::nullopt;
}

// The flag and the override name the final folder and are returned as given, while the XDG base
// and HOME are shared with other programs and get APP_FOLDER added. With only HOME=/home/u set and
// homeRelative ".cache", the result is /home/u/.cache/folio.
std::filesystem::path Resolve(const std::optional<std::filesystem::path>& flag,
                              const EnvironmentReader& environment, std::string_view override,
                              std::string_view xdgName, const char* homeRelative) {
    if (flag && !flag->empty()) {
        return *flag;
    }
    if (auto value = NonEmpty(environment, override)) {
        return *value;
    }
    if (auto base = XdgBase(environment, xdgName)) {
        return *base / APP_FOLDER;
    }
    if (auto home = NonEmpty(environment, "HOME")) {
        return *home / homeRelative / APP_FOLDER;
    }
    throw StorageError("No place for the application's files: set HOME, " + std::string(xdgName) +
                       " or " + std::string(override));
}

// EEXIST counts as success, which lets the caller's walk pass over folders already there. It also
// covers a plain file of that name, so the caller checks the type afterwards.
void MakeDirectory(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        throw StorageError("Cannot create the folder " + path.string() + ": " +
                           std::strerror(errno));
    }
}

}  // namespace

std::optional<std::string> ReadProcessEnvironment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

AppDirectories ResolveAppDirectories(const DirectoryOverrides& overrides,
                                     const EnvironmentReader& environment) {
    AppDirectories directories;
    directories.data =
        Resolve(overrides.data, environment, "FOLIO_DATA_DIR", "XDG_DATA_HOME", ".local/share");
    directories.cache =
        Resolve(overrides.cache, environment, "FOLIO_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
    return directories;
}

void EnsurePrivateDirectory(const std::filesystem::path& path) {
    const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    // Parents that already exist keep their permissions; only the ones made here are 0700.
    std::filesystem::path partial;
    // For /a/b, partial grows from the root to /a and then /a/b, so each parent exists before its
    // child is made.
    for (const auto& part : absolute) {
        partial /= part;
        if (partial == partial.root_path()) {
            continue;
        }
        MakeDirectory(partial);
    }
    struct stat info {};
    if (::lstat(absolute.c_str(), &info) != 0) {
        throw StorageError("Cannot read the folder " + absolute.string() + ": " +
                           std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        throw StorageError("Not a folder: " + absolute.string());
    }
    // The owner is tested before the mode is changed, so a process running as root leaves another
    // user's folder as it was.
    if (info.st_uid != ::geteuid()) {
        throw StorageError("The folder " + absolute.string() + " belongs to another user");
    }
    if ((info.st_mode & 0777) != 0700 && ::chmod(absolute.c_str(), 0700) != 0) {
        throw StorageError("Cannot make the folder " + absolute.string() +
                           " owner-only: " + std::strerror(errno));
    }
}

void CreateAppDirectories(const AppDirectories& directories) {
    // The settings call would create data as a parent, but only a direct call checks its owner and
    // tightens its mode.
    EnsurePrivateDirectory(directories.data);
    EnsurePrivateDirectory(directories.settings());
    EnsurePrivateDirectory(directories.cache);
}

}  // namespace folio::Platform
