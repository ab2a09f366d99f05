#pragma once
// Scheduled promotions: "schpromo_info". Times arrive as seconds from the moment the answer
// is read.

#include <memory>
#include <vector>

#include "server/message_support.h"

namespace folio::Server {

struct PromotionsInfo {
    // The end of the current promotion.
    TimePoint activeTimer{};
    // The starts of the coming promotions.
    std::vector<TimePoint> nextTimes;
};

class PromotionsRequest {
public:
    static std::shared_ptr<IProgressHandle> RequestInfo(
        IRequestSender& sender, RequestBase<PromotionsInfo>::OnResponseCallback callback,
        const Clock& clock = Clock::System());

    static PromotionsInfo ConvertNode(const Json& node, const Clock& clock);
};

}  // namespace folio::Server
