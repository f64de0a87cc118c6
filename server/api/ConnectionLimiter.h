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

    // `exempt`: the address's own limit does not apply (a trusted balancer's connection, held under a key of its own
    // until its header names the client).
    bool TryAcquire(const std::string& address, bool exempt = false);
    void Release(const std::string& address);
    // Moves one place from `from` to `to`, within `to`'s limit; false (nothing moved) when `to` has no room.
    bool Move(const std::string& from, const std::string& to);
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
