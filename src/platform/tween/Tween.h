#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "platform/engine/NodeHandle.h"
#include "platform/tween/Easing.h"
#include "platform/tween/TweenHandle.h"

namespace tp {

class Engine;
class Sequence;
class TweenManager;

enum class LoopType {
    Restart,      // each loop starts again from the start value
    Yoyo,         // odd loops play backwards (the ease mirrored in time)
    Incremental,  // each loop continues from where the last ended, adding the change again
};

// A timeline element run by the engine's TweenManager at the frame's tween step. Made by the builders in
// Tweening.h, configured by chaining, owned by the manager (or by the sequence it was added to). Only touch a
// Tween& in the statement that made it or in its callbacks; keep a TweenHandle to reach it later.
//
// Timing: a tween's clock starts when it is made (made inside a frame before the tween step: at that step, with
// no time elapsed yet; made between frames: at the end of the previous frame). Each later tween step advances it
// by the frame's scaled duration (or the real one with SetUnscaledTime). Start values are read when the tween
// starts, after its delay, so a tween appended to a sequence starts from where the previous one ended.
// A tween with a target node ends silently (no OnComplete) once the node is destroyed.
class Tween {
public:
    using Callback = std::function<void()>;

    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween();

    // --- configuration (chainable)
    Tween& SetEase(Ease ease, float overshoot = DEFAULT_OVERSHOOT);
    // loops: how many times to play; -1 plays without end.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(double seconds);
    Tween& SetUnscaledTime(bool unscaled = true);
    // Ties the tween's life to a node (builders on nodes do this).
    Tween& SetTarget(const Node& node);
    // A key for KillTweensWithId: e.g. the widget whose property the tween drives, so that the widget's own
    // animations can be stopped without touching other tweens on its node. Never dereferenced.
    Tween& SetId(const void* key);
    Tween& OnStart(Callback fn);
    Tween& OnUpdate(Callback fn);
    // Once, when the last loop ends (never for endless loops or killed tweens, unless killed with complete).
    Tween& OnComplete(Callback fn);
    // At the end of each loop.
    Tween& OnStepComplete(Callback fn);
    Tween& OnKill(Callback fn);

    // --- control
    // complete = true jumps to the end first (firing OnComplete) when the loops are finite.
    void Kill(bool complete = false);
    // Jumps to the end of the last loop (finite loops only) and ends.
    void Complete() { Kill(true); }
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && !paused_ && !completed_; }
    bool IsComplete() const { return completed_; }
    bool IsPaused() const { return paused_; }
    bool HasTarget() const { return !target_.IsNull(); }
    const NodeHandle& Target() const { return target_; }
    const void* Key() const { return key_; }

    TweenHandle Handle() const;
    std::uint64_t Id() const { return id_; }

    // --- timing
    // One loop, without the delay.
    virtual double Duration() const { return duration_; }
    // Delay plus every loop; infinity for endless loops.
    double TotalDuration() const;
    // Time since the tween's clock started, delay included.
    double Elapsed() const { return elapsed_; }
    int CompletedLoops() const { return completedLoops_; }
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    double Delay() const { return delay_; }
    bool UsesUnscaledTime() const { return unscaled_; }

    // Moves the tween's clock to time (delay included), applying values and firing callbacks on the way.
    void GoTo(double time);

protected:
    Tween(TweenManager& manager, double duration);

    // Reads start values; called once, when the tween first passes its delay.
    virtual void Startup() {}
    // Applies the value for eased progress (0..1, may overshoot) in loop number loop (0-based).
    virtual void Apply(float eased, int loop) = 0;
    // Sequences take over the time mapping; the default maps eased progress to Apply.
    virtual void ApplyAt(double loopTime, int loop, bool backwards);
    // True while the target (if any) is alive.
    bool TargetAlive() const { return target_.IsNull() || target_.IsAlive(); }
    Node* TargetNode() const { return target_.Get(); }
    float EasedProgress(double loopTime, bool backwards) const;
    void Fire(const Callback& fn, const char* what);

    TweenManager& manager_;
    double duration_;

private:
    friend class TweenManager;
    friend class Sequence;

    NodeHandle target_;
    const void* key_ = nullptr;
    Callback onStart_, onUpdate_, onComplete_, onStepComplete_, onKill_;
    std::uint64_t id_ = 0;
    std::uint64_t createdFrame_ = 0;
    double delay_ = 0.0;
    double elapsed_ = 0.0;
    int loops_ = 1;
    int completedLoops_ = 0;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    float overshoot_ = DEFAULT_OVERSHOOT;
    bool unscaled_ = false;
    bool paused_ = false;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool nested_ = false;
    bool ticked_ = false;
};

}  // namespace tp
