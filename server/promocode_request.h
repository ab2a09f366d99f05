#pragma once
// Promo codes and their tasks: "promo_info" (also pushed inside any answer) and
// "promo_activate".

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/message_support.h"

namespace folio::Server {

struct TaskPromoInfo {
    std::optional<std::string> name;
    std::optional<std::string> link;
    bool activated = false;
    RewardItems items;
};

class PromocodeRequest {
public:
    struct PromoInfo {
        std::vector<TaskPromoInfo> tasks;
    };

    struct ActivationInfo {
        enum class ResultType : int32_t {
            Invalid = 0,
            Success = 1,
            Activated = 2,
            TypeActivated = 3
        };
        ResultType result = ResultType::Invalid;
        std::optional<std::string> type;
        // The end of the code's effect, as the server wrote it (the device's local time).
        std::optional<TimePoint> endTime;
        std::vector<std::pair<std::string, Json>> items;
    };

    static std::shared_ptr<IProgressHandle> RequestPromoInfo(
        IRequestSender& sender, RequestBase<PromoInfo>::OnResponseCallback callback);
    // `code` is sent trimmed.
    static std::shared_ptr<IProgressHandle> RequestActivation(
        IRequestSender& sender, const std::string& code,
        RequestBase<ActivationInfo>::OnResponseCallback callback);
    static std::unique_ptr<ListenerConverter<PromoInfo>> ListenPromoInfo(
        IResponseCallbacksContainer& container, ListenerConverter<PromoInfo>::OnResult listener);

    static PromoInfo ConvertInfoNode(const Json& node);
    // Raises RecordError when a successful activation's "enddate" does not parse.
    static ActivationInfo ConvertActivationNode(const Json& node);
};

}  // namespace folio::Server
