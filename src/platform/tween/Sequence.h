#pragma once

#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace tp {

// Tweens and callbacks placed on one timeline. Tweens added to a sequence leave the manager and belong to the
// sequence; their own delay and finite loops count inside their slot (endless loops become one loop). Build a
// sequence before it starts (in the statement that makes it, or before the next frame).
//
//     auto& s = MakeSequence(engine);
//     s.Append(MoveTo(chip, to, 1.0)).Join(ScaleTo(chip, 0.5f, 1.0)).AppendInterval(0.2).AppendCallback(done);
//
// Callbacks fire when the playhead passes their time going forward (one at time 0 fires at the start), each loop.
// A yoyo loop plays the tweens backwards and fires no callbacks; Incremental loops play as Restart. A sequence's
// ease (Linear by default) bends the whole timeline.
class Sequence : public Tween {
public:
    explicit Sequence(TweenManager& manager);
    ~Sequence() override;

    // At the end of the sequence.
    Sequence& Append(Tween& tween);
    // At the start of the tween or callback added last.
    Sequence& Join(Tween& tween);
    Sequence& Insert(double at, Tween& tween);
    Sequence& AppendInterval(double seconds);
    // Shifts everything already placed later by seconds.
    Sequence& PrependInterval(double seconds);
    Sequence& AppendCallback(Callback fn);
    Sequence& InsertCallback(double at, Callback fn);
    Sequence& PrependCallback(Callback fn) { return InsertCallback(0.0, std::move(fn)); }

    double Duration() const override { return duration_; }
    std::size_t ItemCount() const { return items_.size(); }

    Sequence& SetEase(Ease ease, float overshoot = DEFAULT_OVERSHOOT) {
        Tween::SetEase(ease, overshoot);
        return *this;
    }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
        Tween::SetLoops(loops, type);
        return *this;
    }
    Sequence& SetDelay(double seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Sequence& SetUnscaledTime(bool unscaled = true) {
        Tween::SetUnscaledTime(unscaled);
        return *this;
    }
    Sequence& SetTarget(const Node& node) {
        Tween::SetTarget(node);
        return *this;
    }
    Sequence& SetId(const void* key) {
        Tween::SetId(key);
        return *this;
    }
    Sequence& OnStart(Callback fn) {
        Tween::OnStart(std::move(fn));
        return *this;
    }
    Sequence& OnUpdate(Callback fn) {
        Tween::OnUpdate(std::move(fn));
        return *this;
    }
    Sequence& OnComplete(Callback fn) {
        Tween::OnComplete(std::move(fn));
        return *this;
    }
    Sequence& OnStepComplete(Callback fn) {
        Tween::OnStepComplete(std::move(fn));
        return *this;
    }
    Sequence& OnKill(Callback fn) {
        Tween::OnKill(std::move(fn));
        return *this;
    }

protected:
    void Apply(float, int) override {}
    void ApplyAt(double loopTime, int loop, bool backwards) override;

private:
    struct Item {
        double start;
        std::unique_ptr<Tween> tween;
        Callback callback;
        double End() const { return tween ? start + tween->TotalDuration() : start; }
    };
    bool CanEdit(const char* what) const;
    Sequence& Place(double at, Tween& tween);
    void PlaceItem(Item item);
    void Seek(double from, double to);
    void Rewind();

    std::vector<Item> items_;
    double lastStart_ = 0.0;
    double lastTime_ = -1.0;
    int lastLoop_ = -1;
};

}  // namespace tp
