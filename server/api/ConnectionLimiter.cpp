/*
 * Counts open connections per address and in total, under one mutex. TryAcquire takes a place,
 * Move hands it to another key and Release returns it, so the total stays the sum of the counts.
 * Entries go at zero, which keeps the map to addresses that hold places.
 */
#include "server/api/ConnectionLimiter.h"

#include <algorithm>

namespace tp::server {

// With 1024 places and 5 percent the share is 51, so a limit of 128 becomes 51. A share that
// rounds to 0 counts as 1.
ConnectionLimiter::ConnectionLimiter(int maxTotal, int maxPerAddress, int addressSharePercent)
    : maxTotal_(maxTotal),
      maxPerAddress_(std::min(maxPerAddress, std::max(1, static_cast<int>(static_cast<long long>(maxTotal) *
                                                                           addressSharePercent / 100)))) {}

bool ConnectionLimiter::TryAcquire(const std::string& address, bool exempt) {
    std::lock_guard lock(mutex_);
    int& count = perAddress_[address];
    if (total_ >= maxTotal_ || (!exempt && count >= maxPerAddress_)) {
        // The lookup above inserted a zero entry for an unknown address.
        if (count == 0) perAddress_.erase(address);
        return false;
    }
    ++count;
    ++total_;
    return true;
}

void ConnectionLimiter::Release(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    if (it == perAddress_.end()) return;
    --total_;
    if (--it->second == 0) perAddress_.erase(it);
}

bool ConnectionLimiter::Move(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    auto source = perAddress_.find(from);
    if (source == perAddress_.end()) return false;
    // Inserting into a std::map leaves `source` valid.
    int& count = perAddress_[to];
    if (count >= maxPerAddress_) {
        if (count == 0) perAddress_.erase(to);
        return false;
    }
    ++count;
    if (--source->second == 0) perAddress_.erase(source);
    return true;
}

bool ConnectionLimiter::AddressHasRoom(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    return it == perAddress_.end() || it->second < maxPerAddress_;
}

int ConnectionLimiter::Open() const {
    std::lock_guard lock(mutex_);
    return total_;
}

}  // namespace tp::server
