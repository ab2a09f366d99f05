/*
 * Turns daily reward records into DailyRewardsInfo for two routes: the answer to a direct request
 * and records pushed to a listener. Both go through ConvertNode, so a pushed record reads just
 * like a requested one. Applying a reward returns no data through its callback, only success.
 */
#include "server/daily_reward_request.h"

namespace folio::Server {

DailyRewardsInfo DailyRewardRequest::ConvertNode(const Json& node) {
    RequireRecord(node, "dailyrewards_info");
    DailyRewardsInfo info;
    for (const Json& day : ArrayMember(node, "rewards")) {
        RewardInfo reward;
        // An entry that is not an object still adds an empty reward, so positions keep matching
        // days: [{"a": 5}, null, {"a": 9}] gives three entries, the middle one empty.
        if (day.is_object()) {
            for (const auto& [key, amount] : day.items()) {
                reward.items.emplace_back(key, NodeInt32(amount));
            }
        }
        info.commonRewards.push_back(std::move(reward));
    }
    info.day = ReadInt32(node, "day");
    info.hasReward = ReadBool(node, "has_reward");
    return info;
}

std::shared_ptr<IProgressHandle> DailyRewardRequest::RequestRewardInfo(
    IRequestSender& sender, RequestBase<DailyRewardsInfo>::OnResponseCallback callback) {
    return SendConverting<DailyRewardsInfo>(sender, "dailyrewards_info",
                                            Json{{"user", RequireUser(sender)}}, &ConvertNode,
                                            std::move(callback));
}

void DailyRewardRequest::RequestRewardApply(IRequestSender& sender,
                                            RequestBase<>::OnResponseCallback callback) {
    SendPlain(sender, "dailyreward_apply", Json{{"user", RequireUser(sender)}},
              std::move(callback));
}

std::unique_ptr<ListenerConverter<DailyRewardsInfo>> DailyRewardRequest::ListenRewardInfo(
    IResponseCallbacksContainer& container,
    ListenerConverter<DailyRewardsInfo>::OnResult listener) {
    // The subscription lasts as long as the returned object; dropping it stops the listening.
    return Listen<DailyRewardsInfo>(container, "dailyrewards_info", &ConvertNode,
                                    std::move(listener));
}

}  // namespace folio::Server
