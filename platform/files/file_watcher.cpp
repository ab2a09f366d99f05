/*
 * Picks the watcher: inotify is tried first unless polling is asked for, and if it cannot cover
 * the whole list, polling takes over for every file.
 */
#include "platform/files/file_watcher.h"

#include "platform/files/inotify_file_watcher.h"
#include "platform/files/polling_file_watcher.h"

namespace folio::Platform {

std::unique_ptr<IFileWatcher> CreateFileWatcher(const std::vector<std::filesystem::path>& files,
                                                FileWatchKind kind) {
    if (kind == FileWatchKind::Automatic) {
        if (auto watcher = InotifyFileWatcher::Create(files)) {
            return watcher;
        }
    }
    return std::make_unique<PollingFileWatcher>(files);
}

}  // namespace folio::Platform
