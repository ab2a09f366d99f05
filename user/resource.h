#pragma once
// Gems and keys as the screens and the spenders see them.

#include <chrono>
#include <cstdint>

#include "core/event.h"

namespace folio::User {

using TimeSpan = std::chrono::system_clock::duration;

class IUserResource {
public:
    virtual ~IUserResource() = default;
    virtual int32_t count() = 0;
    virtual Event<int32_t>& onCountChanged() = 0;
    // Spends now; false (nothing spent) when the amount is not positive or not held.
    virtual bool Consume(int32_t amount) = 0;
};

class IRecoverableResource {
public:
    virtual ~IRecoverableResource() = default;
    virtual int32_t maxCount() const = 0;
    // Seconds to restore one.
    virtual int32_t recoverTime() const = 0;
    virtual TimeSpan recoverTimeLeft() = 0;
};

class IInfiniteResource {
public:
    virtual ~IInfiniteResource() = default;
    virtual bool isInfinite() = 0;
    virtual TimeSpan infinityTimeLeft() = 0;
    virtual Event<>& onInfinityChanged() = 0;
};

class ResourceUtil {
public:
    // Unlimited now, or at least `amount` held.
    static bool HasCount(IUserResource& resource, int32_t amount);
};

}  // namespace folio::User
