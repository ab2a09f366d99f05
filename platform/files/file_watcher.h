#pragma once
// Notices when files change on disk. The owner asks once a frame (or at any pace it likes);
// nothing runs on another thread. A file that is replaced (written to a new name and renamed
// over the old one, as editors save), rewritten, created or removed counts as changed.
#include <filesystem>
#include <memory>
#include <vector>

namespace folio::Platform {

class IFileWatcher {
public:
    virtual ~IFileWatcher() = default;
    // True when any watched file changed since the last call that returned true (or since the
    // watcher was made). Several changes between two calls read as one.
    virtual bool TakeChanges() = 0;
};

enum class FileWatchKind { Automatic, Polling };

// Watches `files` with the kernel's file notifications, or by comparing modification times and
// sizes when those are unavailable (or when `kind` asks for polling).
std::unique_ptr<IFileWatcher> CreateFileWatcher(const std::vector<std::filesystem::path>& files,
                                                FileWatchKind kind = FileWatchKind::Automatic);

}  // namespace folio::Platform
