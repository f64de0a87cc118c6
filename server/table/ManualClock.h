#pragma once

#include "server/table/TimerService.h"

#include <map>
#include <unordered_map>

namespace tp::server {

// A clock that moves only when told; due callbacks run in time order, equal times in scheduling order.
class ManualClock : public TimerService {
public:
    TimerId After(double seconds, std::function<void()> callback) override;
    void Cancel(TimerId id) override;
    double Now() const override { return now; }

    // Moves time forward by `seconds`, running every callback that falls due on the way (also those scheduled
    // by the callbacks themselves).
    void Advance(double seconds);
    // Jumps to the next due callback and runs it; false when nothing is pending.
    bool RunNext();
    size_t Pending() const { return queue.size(); }

private:
    using Key = std::pair<double, TimerId>;
    std::map<Key, std::function<void()>> queue;
    std::unordered_map<TimerId, Key> keys;
    double now = 0;
    TimerId nextId = 1;
};

}  // namespace tp::server
