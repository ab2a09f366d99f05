/*
 * Keeps local notifications in a list and passes the due ones to the desktop notifier. Sending
 * only queues an entry; Update shows it once its time has come and keeps it, marked as shown,
 * until it is clicked, cancelled or cleared. A click comes back through the notifier's activation
 * event, which also records the data that GetLastDataInternal returns.
 */
#include "services/desktop_notifications.h"

#include <algorithm>
#include <charconv>

namespace folio::NNotification {

DesktopNotifications::DesktopNotifications(Platform::IDesktopNotifier& notifier, const Clock& clock,
                                           const User::Settings* settings)
    : PlatformNotification(settings), notifier_(notifier), clock_(clock) {
    // Entries are matched by their data: a click drops every shown entry with the same data, while
    // waiting ones stay.
    activatedHandle_ = notifier_.onActivated.Add([this](const std::string& data) {
        lastData_ = data;
        // A clicked notification is done with; it is not shown a second time.
        std::erase_if(entries_, [&](const Entry& entry) { return entry.shown && entry.data == data; });
    });
}

// The handler captures this, so it must be gone before the object is.
DesktopNotifications::~DesktopNotifications() { notifier_.onActivated.Remove(activatedHandle_); }

void DesktopNotifications::InitInternal() {
    if (!started_) {
        started_ = true;
        notifier_.Start();
    }
}

std::optional<std::string> DesktopNotifications::SendInternal(std::string_view title, std::string_view text,
                                                              std::string_view data, Clock::TimePoint fireTime) {
    const uint64_t id = nextId_++;
    entries_.push_back({id, std::string(title), std::string(text), std::string(data), fireTime, false, std::nullopt});
    // CancelInternal parses this decimal text back. The counter is not reset by a clear, so an old
    // id cannot hit a newer entry.
    return std::to_string(id);
}

void DesktopNotifications::Update() {
    if (entries_.empty()) {
        return;
    }
    const Clock::TimePoint now = clock_.Now();
    for (Entry& entry : entries_) {
        if (!entry.shown && entry.fireTime <= now) {
            // Set even when Show returns no id, so a failed showing is not repeated every frame.
            entry.shown = true;
            entry.shownAs = notifier_.Show(entry.title, entry.text, entry.data);
        }
    }
}

size_t DesktopNotifications::pendingCount() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& entry) { return !entry.shown; }));
}

void DesktopNotifications::CancelInternal(std::string_view id) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    // The whole text must be a number: "12x" stops at the x and is ignored, as is an empty or
    // overflowing id.
    if (error != std::errc() || end != id.data() + id.size()) {
        return;
    }
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.id == value; });
    if (found == entries_.end()) {
        return;
    }
    if (found->shownAs) {
        notifier_.Close(*found->shownAs);
    }
    entries_.erase(found);
}

std::optional<std::string> DesktopNotifications::GetLastDataInternal() { return lastData_; }

void DesktopNotifications::ClearInternal() {
    entries_.clear();
    notifier_.CloseAll();
}

}  // namespace folio::NNotification
