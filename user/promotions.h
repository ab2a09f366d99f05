#pragma once
// The schedule of timed promotions: offers the promotion window once per promotion and run,
// and announces the next promotion with a local notification.

#include <functional>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "platform/device/notification_service.h"
#include "server/progress_handle.h"
#include "server/request_sender.h"

namespace folio::User {

class Promotions final : public Platform::INotificationPerformer {
public:
    static constexpr std::string_view NOTIFICATION_DATA = "promotion";

    // Registers itself with the scheduler when there is one.
    Promotions(Server::IRequestSender& requests, Platform::INotificationScheduler* notifications,
               const Clock& clock = Clock::System());
    ~Promotions() override;
    Promotions(const Promotions&) = delete;
    Promotions& operator=(const Promotions&) = delete;

    // Sends "schpromo_info"; `onInitResult(success)` when answered.
    std::shared_ptr<Server::IProgressHandle> LoadInfo(std::function<void(bool)> onInitResult);

    bool hasActive() const { return activeTimer_ > clock_.Now(); }
    // True once per promotion (known by its end) while it is active; never for one that
    // ended before the application started.
    bool ShowPromotion();
    void Execute(Platform::IPlatformNotification& platform) override;

    bool isInited() const { return isInited_; }
    Clock::TimePoint activeTimer() const { return activeTimer_; }
    const std::vector<Clock::TimePoint>& nextTimes() const { return nextTimes_; }

private:
    Server::IRequestSender& requests_;
    Platform::INotificationScheduler* notifications_;
    const Clock& clock_;
    bool isInited_ = false;
    Clock::TimePoint activeTimer_;
    std::vector<Clock::TimePoint> nextTimes_;
    Clock::TimePoint lastShowed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::User
