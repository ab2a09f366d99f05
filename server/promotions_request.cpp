/*
 * Requests the promotion schedule and turns its second counts into time points, all measured from
 * the given clock when the answer is converted.
 */
#include "server/promotions_request.h"

namespace folio::Server {

PromotionsInfo PromotionsRequest::ConvertNode(const Json& node, const Clock& clock) {
    RequireRecord(node, "schpromo_info");
    PromotionsInfo info;
    const Json* time = FindMember(node, "time");
    info.activeTimer = SecondsFromNow(clock, time != nullptr ? *time : Json());
    for (const Json& seconds : ArrayMember(node, "times")) {
        info.nextTimes.push_back(SecondsFromNow(clock, seconds));
    }
    return info;
}

std::shared_ptr<IProgressHandle> PromotionsRequest::RequestInfo(
    IRequestSender& sender, RequestBase<PromotionsInfo>::OnResponseCallback callback,
    const Clock& clock) {
    // The clock is captured by reference, so one passed in place of the system clock must outlive
    // the request.
    return SendConverting<PromotionsInfo>(
        sender, "schpromo_info", Json{{"user", RequireUser(sender)}},
        [&clock](const Json& node) { return ConvertNode(node, clock); }, std::move(callback));
}

}  // namespace folio::Server
