/*
 * Asks for the promo tasks, activates a code, and listens for task records that arrive with other
 * answers. Requests and the listener share the static converters, so a pushed "promo_info" is read
 * just like a requested one. An activation the server turns down is still a converted value, so
 * callers must look at its result and not only at the success flag.
 */
#include "server/promocode_request.h"

#include "core/text.h"

namespace folio::Server {

PromocodeRequest::PromoInfo PromocodeRequest::ConvertInfoNode(const Json& node) {
    RequireRecord(node, "promo_info");
    PromoInfo info;
    for (const Json& task : ArrayMember(node, "tasks")) {
        // Aggregate initialization: the order here must match the fields of TaskPromoInfo.
        info.tasks.push_back({ReadString(task, "name"), ReadString(task, "link"),
                              ReadBool(task, "activated"), ReadItems(task, "items")});
    }
    return info;
}

PromocodeRequest::ActivationInfo PromocodeRequest::ConvertActivationNode(const Json& node) {
    RequireRecord(node, "promo_activate");
    using ResultType = ActivationInfo::ResultType;
    ActivationInfo info;
    // An empty optional equals none of the texts below, so a missing or unknown result stays
    // Invalid.
    std::optional<std::string> result = ReadString(node, "result");
    if (result == "success") {
        info.result = ResultType::Success;
    } else if (result == "is_active") {
        info.result = ResultType::Activated;
    } else if (result == "type_active") {
        info.result = ResultType::TypeActivated;
    }
    // Details are read for a success only. A refusal thus leaves them empty, and a bad "enddate"
    // in it raises nothing.
    if (info.result != ResultType::Success) {
        return info;
    }
    info.type = ReadString(node, "type");
    info.endTime = ReadLocalTime(node, "enddate");
    if (const Json* items = FindMember(node, "items"); items != nullptr && items->is_object()) {
        for (const auto& [key, value] : items->items()) {
            // The value is kept as raw JSON: {"gems": 5} gives the pair "gems" and 5.
            info.items.emplace_back(key, value);
        }
    }
    return info;
}

std::shared_ptr<IProgressHandle> PromocodeRequest::RequestPromoInfo(
    IRequestSender& sender, RequestBase<PromoInfo>::OnResponseCallback callback) {
    return SendConverting<PromoInfo>(sender, "promo_info", Json{{"user", RequireUser(sender)}},
                                     &ConvertInfoNode, std::move(callback));
}

std::shared_ptr<IProgressHandle> PromocodeRequest::RequestActivation(
    IRequestSender& sender, const std::string& code,
    RequestBase<ActivationInfo>::OnResponseCallback callback) {
    return SendConverting<ActivationInfo>(
        sender, "promo_activate",
        Json{{"user", RequireUser(sender)}, {"code", std::string(text::Trim(code))}},
        &ConvertActivationNode, std::move(callback));
}

std::unique_ptr<ListenerConverter<PromocodeRequest::PromoInfo>> PromocodeRequest::ListenPromoInfo(
    IResponseCallbacksContainer& container, ListenerConverter<PromoInfo>::OnResult listener) {
    return Listen<PromoInfo>(container, "promo_info", &ConvertInfoNode, std::move(listener));
}

}  // namespace folio::Server
