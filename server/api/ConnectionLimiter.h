#pragma once

#include <map>
#include <mutex>
#include <string>

namespace tp::server {

// Caps open connections, in total and per address. Safe from any thread.
class ConnectionLimiter {
public:
    ConnectionLimiter(int maxTotal, int maxPerAddress) : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

    bool TryAcquire(const std::string& address);
    void Release(const std::string& address);
    int Open() const;

private:
    int maxTotal_;
    int maxPerAddress_;
    mutable std::mutex mutex_;
    int total_ = 0;
    std::map<std::string, int> perAddress_;
};

}  // namespace tp::server
