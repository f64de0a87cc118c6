#include "server/api/RateLimiter.h"

#include <algorithm>

namespace tp::server {

bool RateLimiter::Allow(const std::string& address, double now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() > MAX_TRACKED) {
        // Full buckets carry no information; dropping them bounds the memory an address sweep can take.
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double tokens = it->second.tokens + (now - it->second.last) * perSecond_;
            it = tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& bucket = it->second;
    bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, now - bucket.last) * perSecond_);
    bucket.last = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

}  // namespace tp::server
