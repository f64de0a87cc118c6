#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Vec3.h"
#include "platform/tween/Tween.h"

namespace tp {

enum class PathType {
    Linear,      // straight segments through the points
    CatmullRom,  // a smooth curve through the points (uniform Catmull-Rom, mirrored end controls)
};

// Moves a position from where it is at start through the waypoints, at constant speed along the path (the eased
// progress maps to distance travelled). A Catmull-Rom path is sampled samplesPerSegment times per segment.
class PathTween : public Tween {
public:
    using Getter = std::function<Vec3()>;
    using Setter = std::function<void(const Vec3&)>;

    PathTween(TweenManager& manager, Getter getter, Setter setter, std::vector<Vec3> waypoints, double duration,
              PathType type, int samplesPerSegment);

    // The sampled path (start point included), once started.
    const std::vector<Vec3>& Samples() const { return samples_; }
    float Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }

    // A uniform Catmull-Rom point between p1 and p2 at u in 0..1.
    static Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u);

protected:
    void Startup() override;
    void Apply(float eased, int loop) override;

private:
    Getter getter_;
    Setter setter_;
    std::vector<Vec3> waypoints_;
    std::vector<Vec3> samples_;
    std::vector<float> lengths_;
    PathType type_;
    int samplesPerSegment_;
};

}  // namespace tp
