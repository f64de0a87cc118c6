/*
 * Plays owned tweens and callbacks from one playhead. Building keeps items_ sorted by start time
 * and duration_ at the latest end or interval. Once running, Tween::GoTo calls ApplyAt, which
 * turns loop time into a playhead position and has Seek move the items from lastTime_ to it.
 * Editing is refused after the start, so the list stays fixed during playback.
 */
#include "platform/tween/Sequence.h"

#include <algorithm>

#include "platform/tween/TweenManager.h"

namespace tp {

Sequence::Sequence(TweenManager& manager) : Tween(manager, 0.0) {
    Tween::SetEase(Ease::Linear);
}

Sequence::~Sequence() = default;

bool Sequence::CanEdit(const char* what) const {
    if (!started_ && !killed_) return true;
    manager_.GetEngine().ReportError(std::string("Sequence::") + what + ": the sequence has already started");
    return false;
}

void Sequence::PlaceItem(Item item) {
    // Stable by start time: equal starts keep the order they were added in.
    auto at =
        std::upper_bound(items_.begin(), items_.end(), item.start, [](double s, const Item& i) { return s < i.start; });
    lastStart_ = item.start;
    duration_ = std::max(duration_, item.End());
    items_.insert(at, std::move(item));
}

Sequence& Sequence::Place(double at, Tween& tween) {
    if (!CanEdit("add")) return *this;
    // These checks come before Adopt, so a refused tween is left with its current owner.
    if (&tween == this || tween.nested_ || tween.started_) {
        manager_.GetEngine().ReportError("Sequence: a tween can join one sequence, before it starts");
        return *this;
    }
    std::unique_ptr<Tween> owned = manager_.Adopt(tween);
    if (!owned) {
        manager_.GetEngine().ReportError("Sequence: the tween belongs to another engine");
        return *this;
    }
    owned->nested_ = true;
    // An endless item would have an infinite End() and make the whole sequence infinite.
    if (owned->loops_ < 0) owned->loops_ = 1;
    PlaceItem({std::max(0.0, at), std::move(owned), nullptr});
    return *this;
}

Sequence& Sequence::Append(Tween& tween) {
    return Place(duration_, tween);
}
Sequence& Sequence::Join(Tween& tween) {
    return Place(lastStart_, tween);
}
Sequence& Sequence::Insert(double at, Tween& tween) {
    return Place(at, tween);
}

Sequence& Sequence::AppendInterval(double seconds) {
    if (CanEdit("AppendInterval")) duration_ += std::max(0.0, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(double seconds) {
    if (!CanEdit("PrependInterval")) return *this;
    seconds = std::max(0.0, seconds);
    for (Item& item : items_)
        item.start += seconds;
    duration_ += seconds;
    lastStart_ += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(Callback fn) {
    return InsertCallback(duration_, std::move(fn));
}

Sequence& Sequence::InsertCallback(double at, Callback fn) {
    if (CanEdit("add a callback")) PlaceItem({std::max(0.0, at), nullptr, std::move(fn)});
    return *this;
}

void Sequence::ApplyAt(double loopTime, int loop, bool backwards) {
    const double d = Duration();
    const double t = d > 0.0 ? d * EasedProgress(loopTime, backwards) : (backwards ? 0.0 : d);
    if (loop != lastLoop_) {
        // The playhead may have jumped over the end of the loop it was in, so that loop is played
        // out first; otherwise its last callbacks and final values would be lost.
        if (lastLoop_ >= 0) {
            const bool wasBackwards = GetLoopType() == LoopType::Yoyo && lastLoop_ % 2 == 1;
            Seek(lastTime_, wasBackwards ? 0.0 : d);
            if (killed_) return;
        }
        lastLoop_ = loop;
        if (backwards) {
            lastTime_ = d;
        } else {
            if (loop > 0) Rewind();
            // Below zero, so that a callback at time 0 passes the start > from test in Seek.
            lastTime_ = -1.0;
        }
    }
    Seek(lastTime_, t);
    lastTime_ = t;
}

void Sequence::Seek(double from, double to) {
    if (to >= from) {
        for (std::size_t i = 0; i < items_.size() && !killed_; ++i) {
            Item& item = items_[i];
            if (!item.tween) {
                // Open at from and closed at to, so adjoining seeks fire a callback once: one at
                // 1.0 fires on 0.9 to 1.1 and not on the next seek from 1.1.
                if (item.start > from && item.start <= to) Fire(item.callback, "sequence callback");
                continue;
            }
            if (to < item.start) continue;
            const double end = item.End();
            if (from >= end && item.tween->completed_) continue;
            // Capped at the item's end, so a tween passed within a single step still lands on its
            // final value.
            item.tween->GoTo(std::min(to, end) - item.start);
        }
        return;
    }
    // Later items are undone first, so when two tweens drive the same value, the earlier one
    // writes last and its value stands.
    for (std::size_t i = items_.size(); i-- > 0 && !killed_;) {
        Item& item = items_[i];
        if (!item.tween || from < item.start || to >= item.End()) continue;
        item.tween->GoTo(std::max(0.0, to - item.start));
    }
}

void Sequence::Rewind() {
    for (std::size_t i = items_.size(); i-- > 0;) {
        Item& item = items_[i];
        // Tweens that have not started are skipped, because GoTo(0) would start one without a
        // delay and read its start value too early. Started ones keep the start values they read
        // in the first loop.
        if (item.tween && item.tween->started_) item.tween->GoTo(0.0);
    }
}

}  // namespace tp
