#pragma once
// The local notification service. It knows no reasons to notify: performers (keys, promotions,
// the ads reminder) decide what to schedule. Everything is scheduled when the application goes
// to the background or quits and cancelled when it comes back, so the scheduled set is always
// the state at the moment the player left.

#include <vector>

#include "platform/device/notification_service.h"

namespace folio::User {
class Settings;
}

namespace folio::NNotification {

class PlatformNotification;

class Notification final : public Platform::INotificationScheduler {
public:
    // `platform` may be absent (no back end on this device); `settings` as for the back end.
    explicit Notification(PlatformNotification* platform, const User::Settings* settings = nullptr)
        : platform_(platform), settings_(settings) {}

    // Once, from the start-up chain: starts the back end and cancels what an earlier run left.
    void Init();
    bool isInited() const { return isInited_; }

    void AddPerformer(Platform::INotificationPerformer& performer) override;
    void RemovePerformer(Platform::INotificationPerformer& performer) override;
    void Clear() override;

    // The application's lifecycle.
    void OnPause();
    void OnResume();
    void OnQuit();

private:
    void RunNotifications();

    PlatformNotification* platform_;
    const User::Settings* settings_;
    std::vector<Platform::INotificationPerformer*> performers_;
    bool isInited_ = false;
};

}  // namespace folio::NNotification
