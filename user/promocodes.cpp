/*
 * Keeps the task list of the latest pushed record. The answer to the request only reports success;
 * the tasks come through the listener, so it is registered before the request goes out.
 */
#include "user/promocodes.h"

namespace folio::User {

void Promocodes::Init(std::function<void(bool)> onInitResult) {
    if (!listener_) {
        listener_ = Server::PromocodeRequest::ListenPromoInfo(
            requests_, [this](const Server::PromocodeRequest::PromoInfo& info) {
                tasks_ = info.tasks;
                onInfoChanged.Invoke();
            });
    }
    onInitResult_ = std::move(onInitResult);
    Server::PromocodeRequest::RequestPromoInfo(
        requests_, [this, alive = std::weak_ptr<bool>(alive_)](
                       bool success, const Server::PromocodeRequest::PromoInfo&) {
            if (alive.expired()) {
                return;
            }
            // Emptied before the call, so a callback that runs Init again does not lose its new
            // callback.
            std::function<void(bool)> callback = std::move(onInitResult_);
            onInitResult_ = nullptr;
            if (callback) {
                callback(success);
            }
        });
}

}  // namespace folio::User
