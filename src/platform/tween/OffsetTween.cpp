/*
 * Adds an interpolated offset to the value read at Startup; Apply works from that fixed base, so
 * offsets do not pile up between frames.
 */
#include "platform/tween/OffsetTween.h"

#include <algorithm>
#include <cmath>

namespace tp {

OffsetTween::OffsetTween(TweenManager& manager, Getter getter, Setter setter, std::vector<Vec3> offsets,
                         double duration, bool snapping)
    : Tween(manager, duration),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      offsets_(std::move(offsets)),
      snapping_(snapping) {
    // Apply subtracts one from the size and reads back(), so the list must not be empty.
    if (offsets_.empty()) offsets_.push_back(Vec3::Zero());
}

void OffsetTween::Startup() {
    base_ = getter_ ? getter_() : Vec3::Zero();
}

void OffsetTween::Apply(float eased, int /*loop*/) {
    const std::size_t segments = offsets_.size() - 1;
    Vec3 offset = offsets_.back();
    if (segments > 0 && eased < 1.0f) {
        // With four offsets, eased 0.5 gives 1.5: halfway between offsets 1 and 2. Eased values of
        // 1 or more hold the last offset.
        const float at = std::max(0.0f, eased) * static_cast<float>(segments);
        const auto i = std::min(segments - 1, static_cast<std::size_t>(at));
        offset = Vec3::Lerp(offsets_[i], offsets_[i + 1], at - static_cast<float>(i));
    }
    Vec3 v = base_ + offset;
    if (snapping_) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
    if (setter_) setter_(v);
}

}  // namespace tp
