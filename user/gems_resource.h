#pragma once
// The player's gems. The server's user record is the authority; a local spend shows at once
// and asks for a fresh record, which undoes a spend the server refused.

#include <memory>
#include <vector>

#include "server/user_request.h"
#include "user/resource.h"

namespace folio::User {

class GemsResource final : public IUserResource {
public:
    int32_t count() override { return count_; }
    Event<int32_t>& onCountChanged() override { return onCountChanged_; }
    bool Consume(int32_t amount) override;

    // The record's "gems"; its gem modifiers change nothing.
    void Update(int32_t count,
                const std::vector<std::shared_ptr<Server::ResourceModifier>>& modifiers);

    // Asks for a fresh user record.
    Event<> updateResources;

private:
    int32_t count_ = 0;
    Event<int32_t> onCountChanged_;
};

}  // namespace folio::User
