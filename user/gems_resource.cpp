/*
 * Keeps the gem count: a local spend lowers it ahead of the server, and each record then
 * overwrites it, raising the event when the number differs.
 */
#include "user/gems_resource.h"

namespace folio::User {

bool GemsResource::Consume(int32_t amount) {
    if (amount <= 0 || count_ < amount) {
        return false;
    }
    count_ -= amount;
    onCountChanged_.Invoke(count_);
    updateResources.Invoke();
    return true;
}

void GemsResource::Update(int32_t count,
                          const std::vector<std::shared_ptr<Server::ResourceModifier>>&) {
    if (count != count_) {
        count_ = count;
        onCountChanged_.Invoke(count_);
    }
}

}  // namespace folio::User
