#pragma once
// Rewarded advertising: "ads_info" (also pushed inside any answer) with the placements'
// attempts and timers, and "ads_reward_confirm" after an ad was watched to the end.

#include <map>
#include <memory>
#include <string>

#include "server/message_support.h"

namespace folio::Server {

struct AdsPlacement {
    int32_t attempts = 0;
    int32_t maxAttempts = 0;
    // When the available views are renewed.
    TimePoint dropTime{};
    // When the next view is allowed.
    TimePoint nextTime{};
    std::map<std::string, int32_t, std::less<>> items;
};

struct AdsInfo {
    std::map<std::string, AdsPlacement, std::less<>> placements;
};

class AdsRequest {
public:
    // `callback` may be empty: the pushed-record listener then takes the answer.
    static void RequestInfo(IRequestSender& sender,
                            RequestBase<AdsInfo>::OnResponseCallback callback,
                            const Clock& clock = Clock::System());
    static std::unique_ptr<ListenerConverter<AdsInfo>> ListenInfo(
        IResponseCallbacksContainer& container, ListenerConverter<AdsInfo>::OnResult listener,
        const Clock& clock = Clock::System());
    static void RequestReward(IRequestSender& sender, const std::string& placement,
                              RequestBase<>::OnResponseCallback callback);

    static AdsInfo ConvertNode(const Json& node, const Clock& clock);
};

}  // namespace folio::Server
