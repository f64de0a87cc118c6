/*
 * Holds callbacks with a due time and runs them from Tick, one at a time. Cancelling marks entries
 * dead and lowers the owner's count at once, but entries are erased only while firing_ is 0,
 * because a callback may cancel calls, its own included.
 */
#include "platform/engine/TimedCallScheduler.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace tp {

namespace {
// Frame times are sums of many small steps; a call due at 1.0 must fire at the frame whose sum reads 0.99999...
constexpr double TIME_EPSILON = 1e-9;
}  // namespace

void TimedCallScheduler::Add(Component* owner, std::string name, double delay, double period, bool repeating,
                             std::function<void()> fn) {
    if (!fn) return;
    const Clock& clock = engine_.GetClock();
    // A call made while the calls fire waits for the next frame, so a zero delay cannot loop within one step.
    const std::uint64_t blocked = firing_ > 0 ? clock.FrameCount() : 0;
    // A negative delay counts as zero. Entries are held by pointer so that adding one during Tick
    // does not move the one being fired.
    auto e = std::make_unique<Entry>(Entry{owner, std::move(name), clock.Time() + std::max(0.0, delay), period,
                                           repeating, false, nextSeq_++, blocked, std::move(fn)});
    if (owner) ++owner->timedCallCount_;
    entries_.push_back(std::move(e));
}

// The entry may be the one whose function is running, so it is only marked; the dead check keeps
// the owner's count from dropping twice.
void TimedCallScheduler::Kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    if (e.owner) --e.owner->timedCallCount_;
    needsCompact_ = true;
}

void TimedCallScheduler::Cancel(Component* owner, std::string_view name) {
    for (auto& e : entries_)
        if (!e->dead && e->owner == owner && e->name == name) Kill(*e);
    if (firing_ == 0) Compact();
}

void TimedCallScheduler::CancelAll(Component* owner) {
    for (auto& e : entries_)
        if (!e->dead && e->owner == owner) Kill(*e);
    if (firing_ == 0) Compact();
}

bool TimedCallScheduler::IsPending(const Component* owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return !e->dead && e->owner == owner && e->name == name; });
}

std::size_t TimedCallScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->dead; }));
}

void TimedCallScheduler::Tick() {
    if (entries_.empty()) return;
    const Clock& clock = engine_.GetClock();
    const double now = clock.Time() + TIME_EPSILON;
    const std::uint64_t frame = clock.FrameCount();
    ++firing_;
    while (true) {
        // Searched afresh after each call, since the call may have added or cancelled others.
        Entry* best = nullptr;
        for (auto& e : entries_) {
            if (e->dead || e->blockedFrame == frame || e->due > now) continue;
            if (e->owner != nullptr && e->owner->IsDestroyRequested()) continue;
            if (best == nullptr || e->due < best->due || (e->due == best->due && e->seq < best->seq)) best = e.get();
        }
        if (best == nullptr) break;
        // Rescheduled before the call so that the call may cancel itself.
        if (!best->repeating) {
            Kill(*best);
        } else if (best->period > 0.0) {
            // Steps from the old due time, so missed periods are made up: due 1.0 with period 0.5
            // at time 2.1 fires three times and is next due at 2.5.
            best->due += best->period;
        } else {
            // Without a positive period the due time never advances; blocking the current frame
            // limits the call to once per frame.
            best->blockedFrame = frame;
        }
        Entry* firing = best;
        engine_.Guard("timed call", [firing] { firing->fn(); });
    }
    --firing_;
    if (firing_ == 0 && needsCompact_) Compact();
}

void TimedCallScheduler::Compact() {
    if (!needsCompact_) return;
    std::erase_if(entries_, [](const auto& e) { return e->dead; });
    needsCompact_ = false;
}

}  // namespace tp
