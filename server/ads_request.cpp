/*
 * Turns the "ads_info" answer into placements by name and sends the two advertising requests. The
 * answer asked for and the pushed record go through the same ConvertNode, so both are read alike.
 * Timers become time points on the clock passed in.
 */
#include "server/ads_request.h"

namespace folio::Server {

AdsInfo AdsRequest::ConvertNode(const Json& node, const Clock& clock) {
    RequireRecord(node, "ads_info");
    AdsInfo info;
    const Json* placements = FindMember(node, "placements");
    // Without an object of placements the result is empty, not an error.
    if (placements == nullptr || !placements->is_object()) {
        return info;
    }
    for (const auto& [name, data] : placements->items()) {
        AdsPlacement placement;
        for (const auto& [key, amount] : ReadItems(data, "items")) {
            // A key listed twice keeps the last amount.
            placement.items[key] = amount;
        }
        const Json* timer = FindMember(data, "timer");
        const Json* dropTimer = FindMember(data, "drop_timer");
        // A missing timer is passed on as a null node.
        placement.nextTime = SecondsFromNow(clock, timer != nullptr ? *timer : Json());
        placement.dropTime = SecondsFromNow(clock, dropTimer != nullptr ? *dropTimer : Json());
        placement.attempts = ReadInt32(data, "attempts");
        placement.maxAttempts = ReadInt32(data, "max_attempts");
        info.placements[name] = std::move(placement);
    }
    return info;
}

void AdsRequest::RequestInfo(IRequestSender& sender,
                             RequestBase<AdsInfo>::OnResponseCallback callback,
                             const Clock& clock) {
    // The converter holds the clock by reference, so the clock must live until the answer is
    // converted.
    SendConverting<AdsInfo>(
        sender, "ads_info", Json{{"user", RequireUser(sender)}},
        [&clock](const Json& node) { return ConvertNode(node, clock); }, std::move(callback));
}

std::unique_ptr<ListenerConverter<AdsInfo>> AdsRequest::ListenInfo(
    IResponseCallbacksContainer& container, ListenerConverter<AdsInfo>::OnResult listener,
    const Clock& clock) {
    // Here the clock must outlive the listener.
    return Listen<AdsInfo>(
        container, "ads_info", [&clock](const Json& node) { return ConvertNode(node, clock); },
        std::move(listener));
}

void AdsRequest::RequestReward(IRequestSender& sender, const std::string& placement,
                               RequestBase<>::OnResponseCallback callback) {
    SendPlain(sender, "ads_reward_confirm",
              Json{{"user", RequireUser(sender)}, {"placement", placement}}, std::move(callback));
}

}  // namespace folio::Server
