#include "gameserver/rate_limiter.h"

#include <algorithm>

namespace folio::GameServer {

namespace {

// Past this many clients the buckets that have filled up again are forgotten: a full bucket
// is what a new one would be.
constexpr size_t PRUNE_AT = 100'000;

}  // namespace

bool RateLimiter::Allow(const std::string& key) {
    if (limit_.perSecond <= 0) {
        return true;
    }
    const double capacity = std::max(1.0, limit_.burst);
    const Clock::TimePoint now = clock_.Now();
    std::lock_guard lock(mutex_);
    auto refill = [&](Bucket& bucket) {
        const double seconds =
            std::max(0.0, std::chrono::duration<double>(now - bucket.last).count());
        bucket.tokens = std::min(capacity, bucket.tokens + seconds * limit_.perSecond);
        bucket.last = now;
    };
    if (buckets_.size() >= PRUNE_AT) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            refill(it->second);
            it = it->second.tokens >= capacity ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, added] = buckets_.try_emplace(key, Bucket{capacity, now});
    Bucket& bucket = it->second;
    if (!added) {
        refill(bucket);
    }
    if (bucket.tokens < 1) {
        return false;
    }
    bucket.tokens -= 1;
    return true;
}

}  // namespace folio::GameServer
