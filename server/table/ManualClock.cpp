/*
 * Keeps callbacks in a map sorted by due time and then id, with a second map from id to key
 * through which Cancel finds its entry. An entry enters and leaves both maps together.
 */
#include "server/table/ManualClock.h"

#include <algorithm>

namespace tp::server {

TimerId ManualClock::After(double seconds, std::function<void()> callback) {
    const TimerId id = nextId++;
    const Key key{now + std::max(0.0, seconds), id};
    queue.emplace(key, std::move(callback));
    keys.emplace(id, key);
    return id;
}

void ManualClock::Cancel(TimerId id) {
    auto it = keys.find(id);
    if (it == keys.end()) return;
    queue.erase(it->second);
    keys.erase(it);
}

bool ManualClock::RunNext() {
    if (queue.empty()) return false;
    auto first = queue.begin();
    now = std::max(now, first->first.first);
    auto callback = std::move(first->second);
    // Both entries go before the callback runs, so it may schedule more or cancel its own id
    // harmlessly.
    keys.erase(first->first.second);
    queue.erase(first);
    callback();
    return true;
}

void ManualClock::Advance(double seconds) {
    const double end = now + seconds;
    while (!queue.empty() && queue.begin()->first.first <= end)
        RunNext();
    now = end;
}

}  // namespace tp::server
