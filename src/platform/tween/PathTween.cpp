/*
 * Moves a value along a polyline at a speed set only by the ease. Startup reads the start point,
 * builds samples_ from it and the waypoints, and fills lengths_ with the distance from the start
 * to each sample. Apply turns progress into a distance and finds the two samples around it, so the
 * two vectors must stay the same size.
 */
#include "platform/tween/PathTween.h"

#include <algorithm>

namespace tp {

PathTween::PathTween(TweenManager& manager, Getter getter, Setter setter, std::vector<Vec3> waypoints, double duration,
                     PathType type, int samplesPerSegment)
    : Tween(manager, duration),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      waypoints_(std::move(waypoints)),
      type_(type),
      samplesPerSegment_(std::max(1, samplesPerSegment)) {}

// Gives exactly p1 at u = 0 and p2 at u = 1, so neighbouring segments join; p0 and p3 only shape
// the tangents.
Vec3 PathTween::CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
           0.5f;
}

void PathTween::Startup() {
    std::vector<Vec3> points;
    points.reserve(waypoints_.size() + 1);
    points.push_back(getter_ ? getter_() : Vec3::Zero());
    points.insert(points.end(), waypoints_.begin(), waypoints_.end());

    samples_.clear();
    // A curve needs two points, since the mirrored end controls read points[1] and points[n - 2].
    if (type_ == PathType::Linear || points.size() < 2) {
        samples_ = points;
    } else {
        const std::size_t n = points.size();
        auto at = [&](std::ptrdiff_t i) -> Vec3 {
            // Mirrored controls beyond the ends keep the curve's end tangents along the first and last segments.
            if (i < 0) return points[0] * 2.0f - points[1];
            if (i >= static_cast<std::ptrdiff_t>(n)) return points[n - 1] * 2.0f - points[n - 2];
            return points[static_cast<std::size_t>(i)];
        };
        for (std::size_t seg = 0; seg + 1 < n; ++seg) {
            const auto s = static_cast<std::ptrdiff_t>(seg);
            for (int k = 0; k < samplesPerSegment_; ++k) {
                // u stops short of 1 because the next segment's first sample is that same point;
                // the last point is added after the loop. Three points at 10 samples per segment
                // give 21 samples.
                const float u = static_cast<float>(k) / static_cast<float>(samplesPerSegment_);
                samples_.push_back(CatmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), u));
            }
        }
        samples_.push_back(points.back());
    }
    lengths_.assign(samples_.size(), 0.0f);
    for (std::size_t i = 1; i < samples_.size(); ++i)
        lengths_[i] = lengths_[i - 1] + Vec3::Distance(samples_[i - 1], samples_[i]);
}

void PathTween::Apply(float eased, int /*loop*/) {
    if (samples_.empty() || !setter_) return;
    const float total = Length();
    // Without any length there is no distance to search, so the value stays at the first sample
    // until the ease reaches 1.
    if (samples_.size() == 1 || total <= 0.0f) {
        setter_(eased >= 1.0f ? samples_.back() : samples_.front());
        return;
    }
    const float d = std::clamp(eased, 0.0f, 1.0f) * total;
    // lengths_ starts at 0 and d is not negative, so the result is never the first entry and i - 1
    // is valid. With lengths 0, 3, 7 and eased 0.5, d is 3.5, i is 2 and f is 0.125.
    auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
    if (it == lengths_.end()) {
        setter_(samples_.back());
        return;
    }
    const auto i = static_cast<std::size_t>(it - lengths_.begin());  // lengths_[i-1] <= d < lengths_[i]
    const float segment = lengths_[i] - lengths_[i - 1];
    const float f = segment > 0.0f ? (d - lengths_[i - 1]) / segment : 0.0f;
    setter_(Vec3::Lerp(samples_[i - 1], samples_[i], f));
}

}  // namespace tp
