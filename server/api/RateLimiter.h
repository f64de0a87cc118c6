#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace tp::server {

// Requests per address: a token bucket of `burst` tokens refilled at `perSecond`. Safe from any thread.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

    // `now` in seconds of a steady clock.
    bool Allow(const std::string& address, double now);

private:
    struct Bucket {
        double tokens;
        double last;
    };
    static constexpr std::size_t MAX_TRACKED = 10000;

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};

}  // namespace tp::server
