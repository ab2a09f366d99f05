#pragma once
// The promotional tasks the promo code screen shows, kept current by the pushed
// "promo_info" record. Activating a code is the screen's request; the server pushes the new
// gems, keys and tasks with its answer.

#include <functional>
#include <memory>
#include <vector>

#include "core/event.h"
#include "server/promocode_request.h"
#include "server/server_requests.h"

namespace folio::User {

class Promocodes {
public:
    explicit Promocodes(Server::ServerRequests& requests) : requests_(requests) {}

    // Listens for the pushed record, then sends "promo_info"; `onInitResult(success)`.
    void Init(std::function<void(bool)> onInitResult);

    // Empty until the first record.
    const std::vector<Server::TaskPromoInfo>& tasks() const { return tasks_; }
    Event<> onInfoChanged;

private:
    Server::ServerRequests& requests_;
    std::vector<Server::TaskPromoInfo> tasks_;
    std::function<void(bool)> onInitResult_;
    std::unique_ptr<Server::ListenerConverter<Server::PromocodeRequest::PromoInfo>> listener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::User
