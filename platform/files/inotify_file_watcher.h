#pragma once
// Linux inotify on the folders holding the watched files (a folder watch also sees a file
// replaced by a rename), filtered by file name; read without blocking.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files/file_watcher.h"

namespace folio::Platform {

class InotifyFileWatcher final : public IFileWatcher {
public:
    // None when inotify cannot be used here (no instance, no watch on a folder).
    static std::unique_ptr<InotifyFileWatcher> Create(
        const std::vector<std::filesystem::path>& files);
    ~InotifyFileWatcher() override;
    InotifyFileWatcher(const InotifyFileWatcher&) = delete;
    InotifyFileWatcher& operator=(const InotifyFileWatcher&) = delete;

    bool TakeChanges() override;

private:
    explicit InotifyFileWatcher(int fd) : fd_(fd) {}

    int fd_;
    // Watch descriptor -> names of watched files in that folder.
    std::map<int, std::set<std::string>> names_;
};

}  // namespace folio::Platform
