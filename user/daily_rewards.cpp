/*
 * Holds the reward state, which is written by the listener that Init registers. LoadRewards and
 * ActivateReward send requests and report success, so Init has to come first for a loaded record
 * to be stored.
 */
#include "user/daily_rewards.h"

namespace folio::User {

void DailyRewards::Init(std::function<void(bool)> onInitResult) {
    // A repeated Init keeps the first listener and still reports success.
    if (!listener_) {
        listener_ = Server::DailyRewardRequest::ListenRewardInfo(
            requests_, [this](const Server::DailyRewardsInfo& info) { OnRewardInfo(info); });
    }
    if (onInitResult) {
        onInitResult(true);
    }
}

void DailyRewards::OnRewardInfo(const Server::DailyRewardsInfo& info) {
    commonRewards_ = info.commonRewards;
    hasReward_ = info.hasReward;
    day_ = info.day;
}

void DailyRewards::LoadRewards(std::function<void(bool)> onResult) {
    onResult_ = std::move(onResult);
    Server::DailyRewardRequest::RequestRewardInfo(
        requests_,
        [this, alive = std::weak_ptr<bool>(alive_)](bool success, const Server::DailyRewardsInfo&) {
            if (alive.expired()) {
                return;
            }
            // Emptied before the call, so the callback can start another LoadRewards and keep its
            // new callback.
            std::function<void(bool)> callback = std::move(onResult_);
            onResult_ = nullptr;
            if (callback) {
                callback(success);
            }
        });
}

void DailyRewards::ActivateReward(std::function<void(bool)> onResult) {
    Server::DailyRewardRequest::RequestRewardApply(requests_, std::move(onResult));
}

}  // namespace folio::User
