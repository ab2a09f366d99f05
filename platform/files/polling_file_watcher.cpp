/*
 * Keeps one stamp for each file, taken at construction and compared on every call; files_ and
 * seen_ run in step by index.
 */
#include "platform/files/polling_file_watcher.h"

#include <sys/stat.h>

namespace folio::Platform {

PollingFileWatcher::PollingFileWatcher(std::vector<std::filesystem::path> files)
    : files_(std::move(files)) {
    for (const auto& file : files_) {
        seen_.push_back(Read(file));
    }
}

std::optional<PollingFileWatcher::Stamp> PollingFileWatcher::Read(
    const std::filesystem::path& file) {
    // Any failed stat reads as an absent file, and a symbolic link is judged by its target.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Stamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                 static_cast<int64_t>(info.st_mtim.tv_sec),
                 static_cast<int64_t>(info.st_mtim.tv_nsec), static_cast<int64_t>(info.st_size)};
}

bool PollingFileWatcher::TakeChanges() {
    bool changed = false;
    for (size_t i = 0; i < files_.size(); ++i) {
        auto now = Read(files_[i]);
        // The loop goes on after a hit, so all stamps are renewed and one round of changes is not
        // reported twice.
        if (now != seen_[i]) {
            seen_[i] = now;
            changed = true;
        }
    }
    return changed;
}

}  // namespace folio::Platform
