#pragma once
// The base of the notification back ends. The public calls wrap the back end's virtual ones:
// they respect the player's notifications switch and swallow every failure of the back end,
// so a broken notification service never breaks the caller.

#include <optional>
#include <string>
#include <string_view>

#include "platform/device/notification_service.h"

namespace folio::User {
class Settings;
}

namespace folio::NNotification {

class PlatformNotification : public Platform::IPlatformNotification {
public:
    // `settings` holds the notifications switch; none reads the static instance (on without one).
    explicit PlatformNotification(const User::Settings* settings = nullptr) : settings_(settings) {}

    void Init();
    std::optional<std::string> Send(std::string_view title, std::string_view text, std::string_view data,
                                    Clock::TimePoint fireTime) override;
    void Cancel(std::string_view id) override;
    void Clear() override;
    // The data of the notification the player opened the application with, or none.
    std::optional<std::string> GetLastData();

protected:
    virtual void InitInternal() {}
    virtual std::optional<std::string> SendInternal(std::string_view /*title*/, std::string_view /*text*/,
                                                    std::string_view /*data*/, Clock::TimePoint /*fireTime*/) {
        return std::nullopt;
    }
    virtual void CancelInternal(std::string_view /*id*/) {}
    virtual std::optional<std::string> GetLastDataInternal() { return std::nullopt; }
    virtual void ClearInternal() {}

private:
    bool NotifyEnabled() const;

    const User::Settings* settings_;
};

}  // namespace folio::NNotification
