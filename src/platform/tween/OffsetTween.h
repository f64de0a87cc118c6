#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Vec3.h"
#include "platform/tween/Tween.h"

namespace tp {

// Moves a Vec3 through offsets from its start value, spaced evenly in time and joined linearly: the engine of
// shakes and punches. The first and last offsets are zero, so the value ends where it began.
class OffsetTween : public Tween {
public:
    using Getter = std::function<Vec3()>;
    using Setter = std::function<void(const Vec3&)>;

    OffsetTween(TweenManager& manager, Getter getter, Setter setter, std::vector<Vec3> offsets, double duration,
                bool snapping);

    const std::vector<Vec3>& Offsets() const { return offsets_; }
    Vec3 BaseValue() const { return base_; }

protected:
    void Startup() override;
    void Apply(float eased, int loop) override;

private:
    Getter getter_;
    Setter setter_;
    std::vector<Vec3> offsets_;
    Vec3 base_{};
    bool snapping_;
};

}  // namespace tp
