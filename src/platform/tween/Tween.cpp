/*
 * Holds the clock, loop and callback logic shared by the tween types, and the handle that reaches
 * a tween by id. GoTo is the centre: it sets the clock, starts the tween once its delay has
 * passed, works out the loop and the position in it, and passes these to ApplyAt. A callback may
 * kill the tween, so killed_ is checked again after user code before going on.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Node.h"
#include "platform/tween/TweenManager.h"

namespace tp {

Tween::Tween(TweenManager& manager, double duration) : manager_(manager), duration_(std::max(0.0, duration)) {}

Tween::~Tween() {
    manager_.Unregister(id_);
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    ease_ = ease;
    overshoot_ = overshoot;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Leaves loops_ at -1 or at least 1 (0 becomes 1), so loops_ - 1 in GoTo is a valid loop index
    // for finite tweens.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetDelay(double seconds) {
    delay_ = std::max(0.0, seconds);
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    unscaled_ = unscaled;
    return *this;
}

Tween& Tween::SetTarget(const Node& node) {
    target_ = node.Handle();
    return *this;
}

Tween& Tween::SetId(const void* key) {
    key_ = key;
    return *this;
}

Tween& Tween::OnStart(Callback fn) {
    onStart_ = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(Callback fn) {
    onUpdate_ = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(Callback fn) {
    onComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(Callback fn) {
    onStepComplete_ = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(Callback fn) {
    onKill_ = std::move(fn);
    return *this;
}

TweenHandle Tween::Handle() const {
    return manager_.HandleFor(id_);
}

double Tween::TotalDuration() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    // The delay counts once, not per loop: delay 0.5 with three loops of 2 seconds gives 6.5.
    return delay_ + Duration() * loops_;
}

void Tween::Fire(const Callback& fn, const char* what) {
    if (fn) manager_.GetEngine().Guard(what, [&fn] { fn(); });
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete && loops_ >= 0 && !completed_) GoTo(TotalDuration());
    // Jumping to the end fires callbacks, and one of them may have killed this tween already;
    // OnKill must not fire twice.
    if (killed_) return;
    killed_ = true;
    manager_.NoteKilled();
    Fire(onKill_, "tween OnKill");
}

float Tween::EasedProgress(double loopTime, bool backwards) const {
    const double d = Duration();
    float t = d > 0.0 ? static_cast<float>(loopTime / d) : 1.0f;
    // Time is mirrored before the ease, so the way back retraces the same curve: a quarter into a
    // backward loop evaluates the ease at 0.75.
    if (backwards) t = 1.0f - t;
    return Evaluate(ease_, t, overshoot_);
}

void Tween::ApplyAt(double loopTime, int loop, bool backwards) {
    Apply(EasedProgress(loopTime, backwards), loop);
}

void Tween::GoTo(double time) {
    if (killed_) return;
    if (!TargetAlive()) {
        // The target is gone: end quietly, no callbacks.
        killed_ = true;
        manager_.NoteKilled();
        return;
    }
    elapsed_ = std::max(0.0, time);
    if (!started_) {
        if (elapsed_ < delay_) return;
        started_ = true;
        Startup();
        Fire(onStart_, "tween OnStart");
        if (killed_) return;
    }
    const double e = std::max(0.0, elapsed_ - delay_);
    const double d = Duration();
    int loop = 0;
    double pos = 0.0;
    bool done = false;
    // No length to divide by: a finite tween finishes at once in its last loop, while an endless
    // one stays in loop 0 and never completes.
    if (d <= 0.0) {
        loop = loops_ < 0 ? 0 : loops_ - 1;
        done = loops_ >= 0;
    } else {
        // With delay 0.5 and duration 2, time 5 gives e = 4.5, so loop 2 at position 0.5. With
        // only two loops it is done instead, held at the end of loop 1 rather than the start of a
        // loop 2.
        const double k = std::floor(e / d);
        if (loops_ >= 0 && k >= loops_) {
            loop = loops_ - 1;
            pos = d;
            done = true;
        } else {
            loop = static_cast<int>(k);
            pos = e - k * d;
        }
    }
    const bool backwards = loopType_ == LoopType::Yoyo && loop % 2 == 1;
    const int before = completedLoops_;
    // Stored before ApplyAt so that callbacks see the new count. Moving the clock back lowers it,
    // so OnStepComplete stays silent then.
    completedLoops_ = done ? loops_ : loop;
    ApplyAt(pos, loop, backwards);
    if (killed_) return;
    Fire(onUpdate_, "tween OnUpdate");
    if (killed_) return;
    if (completedLoops_ > before) Fire(onStepComplete_, "tween OnStepComplete");
    const bool wasComplete = completed_;
    // Set before OnComplete fires, so the callback sees the tween as complete. Going back before
    // the end clears it, and the next arrival fires OnComplete again, as in a looping sequence.
    completed_ = done;
    if (done && !wasComplete && !killed_) Fire(onComplete_, "tween OnComplete");
}

// ---------------------------------------------------------------- handle

Tween* TweenHandle::Get() const {
    // The tween is looked up by id on each call and no pointer to it is kept, so a handle may
    // outlive both tween and manager; its methods then return false or do nothing.
    auto manager = manager_.lock();
    return manager ? (*manager)->Find(id_) : nullptr;
}

bool TweenHandle::IsActive() const {
    Tween* t = Get();
    return t != nullptr && t->IsActive();
}

bool TweenHandle::IsPlaying() const {
    Tween* t = Get();
    return t != nullptr && t->IsPlaying();
}

void TweenHandle::Kill(bool complete) const {
    if (Tween* t = Get()) t->Kill(complete);
}

void TweenHandle::Pause() const {
    if (Tween* t = Get()) t->Pause();
}

void TweenHandle::Play() const {
    if (Tween* t = Get()) t->Play();
}

}  // namespace tp
