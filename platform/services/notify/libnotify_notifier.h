#pragma once
// Desktop notifications through the freedesktop notification service (libnotify over D-Bus).
// A D-Bus call can block for seconds (a busy or hung service), so every call runs on one
// worker thread with its own GLib main context; the main thread only queues work and gets
// clicks back through `postToMain`. The GLib and libnotify headers stay in the .cpp.

#include <functional>
#include <memory>
#include <string>

#include "platform/device/desktop_notifier.h"

namespace folio::Platform {

class LibnotifyNotifier final : public IDesktopNotifier {
public:
    // Hands an action to the main thread (the app passes MainThreadQueue::Enqueue).
    using PostToMain = std::function<void(std::function<void()>)>;

    LibnotifyNotifier(std::string appName, PostToMain postToMain);
    ~LibnotifyNotifier() override;
    LibnotifyNotifier(const LibnotifyNotifier&) = delete;
    LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

    bool Start() override;
    std::optional<Id> Show(std::string_view title, std::string_view text,
                           std::string_view data) override;
    void Close(Id id) override;
    void CloseAll() override;

    struct Worker;

private:
    std::string appName_;
    PostToMain postToMain_;
    std::shared_ptr<Worker> worker_;
    std::shared_ptr<bool> alive_;
    bool started_ = false;
    bool failed_ = false;
    Id nextId_ = 1;
};

}  // namespace folio::Platform
