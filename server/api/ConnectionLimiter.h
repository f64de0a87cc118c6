#pragma once

#include <map>
#include <mutex>
#include <string>

namespace tp::server {

// Caps open connections, in total and per address. One address holds at most its share of the total as well, so
// a handful of addresses cannot take every place. Safe from any thread.
class ConnectionLimiter {
public:
    ConnectionLimiter(int maxTotal, int maxPerAddress, int addressSharePercent = 100);

    bool TryAcquire(const std::string& address);
    void Release(const std::string& address);
    // Whether the address is below its own limit (the total aside).
    bool AddressHasRoom(const std::string& address) const;
    int Open() const;
    int PerAddressLimit() const { return maxPerAddress_; }

private:
    int maxTotal_;
    int maxPerAddress_;
    mutable std::mutex mutex_;
    int total_ = 0;
    std::map<std::string, int> perAddress_;
};

}  // namespace tp::server
