/*
 * Tells whether an amount can be spent, using a cast to find resources that can also be unlimited.
 */
#include "user/resource.h"

namespace folio::User {

bool ResourceUtil::HasCount(IUserResource& resource, int32_t amount) {
    if (auto* infinite = dynamic_cast<IInfiniteResource*>(&resource);
        infinite != nullptr && infinite->isInfinite()) {
        return true;
    }
    return resource.count() >= amount;
}

}  // namespace folio::User
