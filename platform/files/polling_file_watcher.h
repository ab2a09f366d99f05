#pragma once
// Compares each file's identity (a file renamed over it is another file), modification time and
// size, or its absence, with what was seen last. A rewrite in place to the same size within
// one tick of the file system's clock goes unseen.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/files/file_watcher.h"

namespace folio::Platform {

class PollingFileWatcher final : public IFileWatcher {
public:
    explicit PollingFileWatcher(std::vector<std::filesystem::path> files);
    bool TakeChanges() override;

private:
    struct Stamp {
        uint64_t device;
        uint64_t inode;
        int64_t seconds;
        int64_t nanoseconds;
        int64_t size;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> Read(const std::filesystem::path& file);

    std::vector<std::filesystem::path> files_;
    std::vector<std::optional<Stamp>> seen_;
};

}  // namespace folio::Platform
