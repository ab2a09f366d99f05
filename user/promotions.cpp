/*
 * Keeps the end of the current promotion and the start times of the coming ones as the server last
 * reported them. ShowPromotion compares that end with the last one offered, and Execute turns the
 * next start into a notification. A failed answer leaves the earlier schedule in place.
 */
#include "user/promotions.h"

#include "server/promotions_request.h"
#include "user/local.h"

namespace folio::User {

// Both times start at the present moment, so nothing is active before the first answer, and an end
// that lies before the start of the run can never be later than lastShowed_.
Promotions::Promotions(Server::IRequestSender& requests,
                       Platform::INotificationScheduler* notifications, const Clock& clock)
    : requests_(requests),
      notifications_(notifications),
      clock_(clock),
      activeTimer_(clock.Now()),
      lastShowed_(clock.Now()) {
    if (notifications_ != nullptr) {
        notifications_->AddPerformer(*this);
    }
}

Promotions::~Promotions() {
    if (notifications_ != nullptr) {
        notifications_->RemovePerformer(*this);
    }
}

std::shared_ptr<Server::IProgressHandle> Promotions::LoadInfo(
    std::function<void(bool)> onInitResult) {
    return Server::PromotionsRequest::RequestInfo(
        requests_,
        [this, alive = std::weak_ptr<bool>(alive_), onInitResult = std::move(onInitResult)](
            bool success, const Server::PromotionsInfo& info) {
            if (alive.expired()) {
                return;
            }
            if (success) {
                isInited_ = true;
                activeTimer_ = info.activeTimer;
                nextTimes_ = info.nextTimes;
            }
            if (onInitResult) {
                onInitResult(success);
            }
        },
        clock_);
}

bool Promotions::ShowPromotion() {
    const bool show = hasActive() && lastShowed_ < activeTimer_;
    // The end time identifies the promotion. Started at 12:00 with an end of 18:00, the first call
    // returns true and stores 18:00; the second finds 18:00 < 18:00 false.
    lastShowed_ = activeTimer_;
    return show;
}

void Promotions::Execute(Platform::IPlatformNotification& platform) {
    if (!isInited_) {
        return;
    }
    const Clock::TimePoint now = clock_.Now();
    for (const Clock::TimePoint& start : nextTimes_) {
        // Only the first start still ahead, in list order, is sent; past ones are skipped.
        if (start > now) {
            platform.Send(Lang::Local::Tr("Notifications header"),
                          Lang::Local::Tr("Notification promotion"), NOTIFICATION_DATA, start);
            return;
        }
    }
}

}  // namespace folio::User
