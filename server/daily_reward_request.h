#pragma once
// Daily rewards: "dailyrewards_info" (also pushed inside any answer) and "dailyreward_apply".

#include <memory>
#include <vector>

#include "server/message_support.h"

namespace folio::Server {

struct RewardInfo {
    RewardItems items;
};

struct DailyRewardsInfo {
    int32_t day = 0;
    bool hasReward = false;
    // One entry per day of the sequence.
    std::vector<RewardInfo> commonRewards;
};

class DailyRewardRequest {
public:
    static std::shared_ptr<IProgressHandle> RequestRewardInfo(
        IRequestSender& sender, RequestBase<DailyRewardsInfo>::OnResponseCallback callback);
    static void RequestRewardApply(IRequestSender& sender,
                                   RequestBase<>::OnResponseCallback callback);
    static std::unique_ptr<ListenerConverter<DailyRewardsInfo>> ListenRewardInfo(
        IResponseCallbacksContainer& container,
        ListenerConverter<DailyRewardsInfo>::OnResult listener);

    static DailyRewardsInfo ConvertNode(const Json& node);
};

}  // namespace folio::Server
