/*
 * Collects kernel events for whole folders and keeps those that name a watched file. Create
 * registers the folders and files each name under its watch descriptor; TakeChanges empties the
 * event queue and looks the names up there. One folder that cannot be watched fails the whole
 * creation.
 */
#include "platform/files/inotify_file_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/log.h"

namespace folio::Platform {
namespace {

constexpr uint32_t FILE_EVENTS =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;

}  // namespace

std::unique_ptr<InotifyFileWatcher> InotifyFileWatcher::Create(
    const std::vector<std::filesystem::path>& files) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    // The watcher owns fd from here, so the early return below closes it along with the watches
    // already added.
    std::unique_ptr<InotifyFileWatcher> watcher(new InotifyFileWatcher(fd));
    for (const auto& file : files) {
        const std::filesystem::path absolute = std::filesystem::absolute(file);
        std::filesystem::path folder = absolute.parent_path();
        // Adding a folder again returns the same descriptor, so files that share a folder gather
        // in one set of names.
        const int wd = inotify_add_watch(fd, folder.c_str(), FILE_EVENTS);
        if (wd < 0) {
            return nullptr;
        }
        watcher->names_[wd].insert(absolute.filename().string());
    }
    return watcher;
}

InotifyFileWatcher::~InotifyFileWatcher() {
    close(fd_);
}

bool InotifyFileWatcher::TakeChanges() {
    bool changed = false;
    // Must hold at least one event with the longest file name, or read fails.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        // EAGAIN means the queue is empty, the normal way out; an interrupted read is tried again.
        if (length <= 0) {
            if (length < 0 && errno != EAGAIN && errno != EINTR) {
                Log::Error(std::string("File watch read failed: ") + std::strerror(errno));
            }
            if (length < 0 && errno == EINTR) {
                continue;
            }
            return changed;
        }
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            // The kernel dropped events and cannot say which, so this counts as a change.
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                changed = true;
            } else if (event.len > 0) {
                const auto found = names_.find(event.wd);
                if (found != names_.end() && found->second.count(name) != 0) {
                    changed = true;
                }
            }
            // The len field includes the padding after the name, so this lands on the next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

}  // namespace folio::Platform
