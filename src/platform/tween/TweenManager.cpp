/*
 * Owns the engine's tweens and advances them once per Tick in the order they were registered.
 * Register gives each tween an id and files it in tweens_ for ownership and order, and in byId_
 * for lookup by handles. Killed or adopted tweens leave their slots in place until Compact removes
 * them, because hooks run from a tick or a mass kill may add, kill or adopt tweens while the list
 * is being walked. The ticking_ counter marks such walks and holds compaction back.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>

namespace tp {

TweenManager::TweenManager(Engine& engine) : engine_(engine), alive_(std::make_shared<TweenManager*>(this)) {}

TweenManager::~TweenManager() {
    // Dropped first, so the weak pointers held by handles have expired before any tween is
    // destroyed.
    alive_.reset();
    tweens_.clear();
}

void TweenManager::Register(std::unique_ptr<Tween> tween) {
    tween->id_ = nextId_++;
    tween->createdFrame_ = engine_.GetClock().FrameCount();
    // Made inside this frame after the tween step (or between frames): its clock starts at the next step.
    tween->ticked_ = !engine_.InFrame();
    // The raw pointer stays valid when tweens_ grows, since only the unique_ptr moves and not the
    // tween.
    byId_[tween->id_] = tween.get();
    tweens_.push_back(std::move(tween));
}

Tween* TweenManager::Find(std::uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

TweenHandle TweenManager::HandleFor(std::uint64_t id) const {
    return {alive_, id};
}

// Hands ownership to the caller, or returns nullptr if the tween is killed or has no slot here.
// The byId_ entry is kept, so handles still find the tween, but Tick, the kill methods and
// ActiveCount no longer reach it.
std::unique_ptr<Tween> TweenManager::Adopt(Tween& tween) {
    for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it) {  // NOLINT(modernize-loop-convert): newest last
        if (it->get() != &tween || tween.killed_) continue;
        // The slot stays (empty) until the next compaction, so a tick in progress keeps its place.
        std::unique_ptr<Tween> owned = std::move(*it);
        needsCompact_ = true;
        return owned;
    }
    return nullptr;
}

void TweenManager::Tick() {
    const Clock& clock = engine_.GetClock();
    const std::uint64_t frame = clock.FrameCount();
    ++ticking_;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {  // NOLINT(modernize-loop-convert): hooks may append
        Tween* t = tweens_[i].get();
        if (t == nullptr || t->killed_ || t->paused_) continue;
        double dt = t->unscaled_ ? clock.UnscaledDeltaTime() : clock.DeltaTime();
        // A tween made by a hook during this pass is reached in the same pass. It gets a zero
        // step, so it shows its start without using up time from before it existed.
        if (!t->ticked_ && t->createdFrame_ == frame) dt = 0.0;
        t->ticked_ = true;
        t->GoTo(t->elapsed_ + dt);
        if (t->completed_ && !t->killed_) t->Kill();
    }
    --ticking_;
    if (needsCompact_) Compact();
}

void TweenManager::Compact() {
    if (ticking_ > 0) return;
    needsCompact_ = false;
    // Moved out first: a destructor may make new tweens.
    std::vector<std::unique_ptr<Tween>> dead;
    // Stable, because the order of the survivors is the order in which they run.
    auto keep = std::stable_partition(tweens_.begin(), tweens_.end(), [](const auto& t) { return t && !t->killed_; });
    std::move(keep, tweens_.end(), std::back_inserter(dead));
    tweens_.erase(keep, tweens_.end());
}

// Raising ticking_ keeps indexes steady even if a hook starts a nested Tick. Tweens appended by
// hooks during the walk are tested as well. The emptied slots wait for a later Tick to compact
// them.
template <class Match>
int TweenManager::KillMatching(Match match, bool complete) {
    int n = 0;
    ++ticking_;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {  // NOLINT(modernize-loop-convert): hooks may append
        Tween* t = tweens_[i].get();
        if (t != nullptr && !t->killed_ && match(*t)) {
            t->Kill(complete);
            ++n;
        }
    }
    --ticking_;
    return n;
}

int TweenManager::KillTweensOf(const Node& node, bool complete) {
    const NodeHandle h = node.Handle();
    return KillMatching([&h](const Tween& t) { return t.target_ == h; }, complete);
}

int TweenManager::KillWithId(const void* key, bool complete) {
    // Null matches nothing, so tweens that carry no key are not killed as a group.
    if (key == nullptr) return 0;
    return KillMatching([key](const Tween& t) { return t.key_ == key; }, complete);
}

bool TweenManager::IsTweening(const Node& node) const {
    const NodeHandle h = node.Handle();
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& t) { return t && !t->killed_ && t->target_ == h; });
}

int TweenManager::KillAll(bool complete) {
    return KillMatching([](const Tween&) { return true; }, complete);
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t && !t->killed_; }));
}

}  // namespace tp
