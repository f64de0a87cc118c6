#pragma once

#include <functional>
#include <utility>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenMath.h"

namespace tp {

// Tweens one value (float, Vec3 or Color) from what the getter reads at start to a target, through a setter.
// With relative, the target is an amount added to the start value. The getter and setter run only while the
// target node (if any) is alive, so they may hold plain pointers into it.
template <class T>
class ValueTween : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    ValueTween(TweenManager& manager, Getter getter, Setter setter, T to, double duration, bool relative = false)
        : Tween(manager, duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          to_(to),
          relative_(relative) {}

    // Starts from this value instead of reading the getter.
    ValueTween& From(T from) {
        from_ = from;
        hasFrom_ = true;
        return *this;
    }
    T StartValue() const { return start_; }
    T EndValue() const { return end_; }

protected:
    void Startup() override {
        start_ = hasFrom_ ? from_ : (getter_ ? getter_() : T{});
        end_ = relative_ ? TweenMath::Add(start_, to_) : to_;
    }
    void Apply(float eased, int loop) override {
        T a = start_;
        T b = end_;
        if (GetLoopType() == LoopType::Incremental && loop > 0) {
            const T step = TweenMath::Scale(TweenMath::Sub(end_, start_), static_cast<float>(loop));
            a = TweenMath::Add(a, step);
            b = TweenMath::Add(b, step);
        }
        if (setter_) setter_(TweenMath::Lerp(a, b, eased));
    }

private:
    Getter getter_;
    Setter setter_;
    T to_;
    T from_{};
    T start_{};
    T end_{};
    bool relative_;
    bool hasFrom_ = false;
};

}  // namespace tp
