#pragma once
// The desktop back end of local notifications. A desktop has no scheduler that outlives the
// program, so the entries wait here and each is shown through the desktop notifier when its
// time comes while the program runs in the background (`Update` once per frame; a time
// already past shows at the next update). Cancelling drops waiting entries and closes shown
// ones. Nothing shows after the program quits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event.h"
#include "platform/device/desktop_notifier.h"
#include "services/platform_notification.h"

namespace folio::NNotification {

class DesktopNotifications final : public PlatformNotification {
public:
    DesktopNotifications(Platform::IDesktopNotifier& notifier, const Clock& clock,
                         const User::Settings* settings = nullptr);
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows the entries whose time has come.
    void Update();
    size_t pendingCount() const;

protected:
    void InitInternal() override;
    std::optional<std::string> SendInternal(std::string_view title, std::string_view text, std::string_view data,
                                            Clock::TimePoint fireTime) override;
    void CancelInternal(std::string_view id) override;
    std::optional<std::string> GetLastDataInternal() override;
    void ClearInternal() override;

private:
    struct Entry {
        uint64_t id;
        std::string title;
        std::string text;
        std::string data;
        Clock::TimePoint fireTime;
        bool shown = false;
        // The notifier's id; none when the desktop had no service to show it.
        std::optional<Platform::IDesktopNotifier::Id> shownAs;
    };

    Platform::IDesktopNotifier& notifier_;
    const Clock& clock_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    bool started_ = false;
    std::optional<std::string> lastData_;
    EventHandle activatedHandle_;
};

}  // namespace folio::NNotification
