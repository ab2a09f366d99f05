#pragma once
// Request-rate limits per client: a token bucket per key (an account, an address) that holds
// up to `burst` requests and refills at `perSecond`. Time is the server's clock.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/clock.h"

namespace folio::GameServer {

struct RateLimit {
    double perSecond = 0;  // 0: no limit
    double burst = 0;      // requests allowed at once; at least one
};

class RateLimiter {
public:
    RateLimiter(RateLimit limit, const Clock& clock) : limit_(limit), clock_(clock) {}

    // Takes one request from the key's bucket; false when it is empty. Safe from any thread.
    bool Allow(const std::string& key);

private:
    struct Bucket {
        double tokens = 0;
        Clock::TimePoint last;
    };

    RateLimit limit_;
    const Clock& clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace folio::GameServer
