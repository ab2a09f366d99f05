#pragma once
// Local notifications: performers decide what to schedule when the application leaves the
// foreground; the platform back end schedules it. The scheduler and its back ends come with
// the platform services.

#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace folio::Platform {

class IPlatformNotification {
public:
    virtual ~IPlatformNotification() = default;
    // The notification's id, or none when nothing was scheduled (switched off, back end
    // failed). `data` comes back with the notification when the player taps it.
    virtual std::optional<std::string> Send(std::string_view title, std::string_view text,
                                            std::string_view data, Clock::TimePoint fireTime) = 0;
    virtual void Cancel(std::string_view id) = 0;
    // Cancels every notification of the application.
    virtual void Clear() = 0;
};

class INotificationPerformer {
public:
    virtual ~INotificationPerformer() = default;
    virtual void Execute(IPlatformNotification& platform) = 0;
};

class INotificationScheduler {
public:
    virtual ~INotificationScheduler() = default;
    // Performers run in the order they were added; adding one twice has no effect.
    virtual void AddPerformer(INotificationPerformer& performer) = 0;
    virtual void RemovePerformer(INotificationPerformer& performer) = 0;
    // Cancels every scheduled notification.
    virtual void Clear() = 0;
};

}  // namespace folio::Platform
