#include "server/api/ConnectionLimiter.h"

namespace tp::server {

bool ConnectionLimiter::TryAcquire(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& count = perAddress_[address];
    if (total_ >= maxTotal_ || count >= maxPerAddress_) {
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

int ConnectionLimiter::Open() const {
    std::lock_guard lock(mutex_);
    return total_;
}

}  // namespace tp::server
