#pragma once
// The daily reward sequence and the player's place in it, kept current by the pushed
// "dailyrewards_info" record. Taking a reward is the server's: new gems and keys arrive as a
// "userinfo" record inside the same answer.

#include <functional>
#include <memory>
#include <vector>

#include "server/daily_reward_request.h"
#include "server/server_requests.h"

namespace folio::User {

class DailyRewards {
public:
    explicit DailyRewards(Server::ServerRequests& requests) : requests_(requests) {}

    // Listens for the pushed record; `onInitResult(true)` at once.
    void Init(std::function<void(bool)> onInitResult);
    // Sends "dailyrewards_info"; the state is current when `onResult` runs.
    void LoadRewards(std::function<void(bool)> onResult);
    void ActivateReward(std::function<void(bool)> onResult);

    int32_t day() const { return day_; }
    bool hasReward() const { return hasReward_; }
    const std::vector<Server::RewardInfo>& commonRewards() const { return commonRewards_; }

private:
    void OnRewardInfo(const Server::DailyRewardsInfo& info);

    Server::ServerRequests& requests_;
    int32_t day_ = 0;
    bool hasReward_ = false;
    std::vector<Server::RewardInfo> commonRewards_;
    std::function<void(bool)> onResult_;
    std::unique_ptr<Server::ListenerConverter<Server::DailyRewardsInfo>> listener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::User
