/*
 * Builds ready-made tweens for nodes and arbitrary values. Each builder packs the property into a
 * getter and setter pair, has the engine's TweenManager create and own the tween, and ties it to
 * the target node where there is one. Plain moves become value tweens, while shakes and punches
 * first compute a list of offsets that is then played over the duration. The references returned
 * are for chaining and do not own anything.
 */
#include "platform/tween/Tweening.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tp {

namespace {

TweenManager& Manager(Node& node) {
    return TweenManager::Of(node.GetEngine());
}

// The tie made by SetTarget is what allows the getter and setter to hold a bare pointer to the
// node: they are not called once it is gone. T has to be named by the caller, because it picks the
// ValueTween type. With relative set, to is an amount and not an end value.
template <class T, class G, class S>
Tween& MakeValue(Node& node, G getter, S setter, T to, double duration, bool relative = false) {
    return Manager(node)
        .Create<ValueTween<T>>(std::move(getter), std::move(setter), to, duration, relative)
        .SetTarget(node);
}

// Linear easing keeps the offsets evenly spaced in time; each list already carries its own fading.
Tween& MakeOffsets(Node& node, OffsetTween::Getter getter, OffsetTween::Setter setter, std::vector<Vec3> offsets,
                   double duration, bool snapping) {
    return Manager(node)
        .Create<OffsetTween>(std::move(getter), std::move(setter), std::move(offsets), duration, snapping)
        .SetTarget(node)
        .SetEase(Ease::Linear);
}

// Number of steps in a shake or punch, rounded down: 0.5 s at vibrato 10 gives 5. The minimum of 2
// leaves at least one displaced offset between the two zeros, so 0.05 s at vibrato 10 gives 2 and
// not 0. Negative inputs count as zero.
int Iterations(double duration, int vibrato) {
    return std::max(2, static_cast<int>(std::max(0, vibrato) * std::max(0.0, duration)));
}

// The lambda refers to the node itself and not to the parameter, so it stays usable after this
// returns, for as long as the node lives.
OffsetTween::Getter LocalPosition(Node& n) {
    return [&n] { return n.LocalPosition(); };
}
OffsetTween::Setter SetLocalPosition(Node& n) {
    return [&n](const Vec3& v) { n.SetLocalPosition(v); };
}
OffsetTween::Getter LocalScale(Node& n) {
    return [&n] { return n.LocalScale(); };
}
OffsetTween::Setter SetLocalScale(Node& n) {
    return [&n](const Vec3& v) { n.SetLocalScale(v); };
}

}  // namespace

Tween& MoveTo(Node& node, Vec3 worldTo, double duration) {
    Node* n = &node;
    return MakeValue<Vec3>(
        node, [n] { return n->WorldPosition(); }, [n](const Vec3& v) { n->SetWorldPosition(v); }, worldTo, duration);
}

Tween& LocalMoveTo(Node& node, Vec3 localTo, double duration) {
    return MakeValue<Vec3>(node, LocalPosition(node), SetLocalPosition(node), localTo, duration);
}

Tween& LocalMoveBy(Node& node, Vec3 by, double duration) {
    // The final true makes by relative: the end is worked out from the position read at startup,
    // not from the position at the time of this call.
    return MakeValue<Vec3>(node, LocalPosition(node), SetLocalPosition(node), by, duration, true);
}

Tween& ScaleTo(Node& node, Vec3 to, double duration) {
    return MakeValue<Vec3>(node, LocalScale(node), SetLocalScale(node), to, duration);
}

Tween& ScaleTo(Node& node, float uniformTo, double duration) {
    // Sets z too, unlike a flat scale that leaves z at 1.
    return ScaleTo(node, Vec3(uniformTo, uniformTo, uniformTo), duration);
}

// Blends the euler components separately and does not look for the shortest way round: from a
// reading of 350 to a target of 10 it turns back through 180 instead of forward by 20.
Tween& RotateTo(Node& node, Vec3 to, double duration) {
    Node* n = &node;
    return MakeValue<Vec3>(
        node, [n] { return n->LocalRotation(); }, [n](const Vec3& v) { n->SetLocalRotation(v); }, to, duration);
}

Tween& RotateBy(Node& node, Vec3 by, double duration) {
    Node* n = &node;
    return MakeValue<Vec3>(
        node, [n] { return n->LocalRotation(); }, [n](const Vec3& v) { n->SetLocalRotation(v); }, by, duration, true);
}

// The setter takes its value by copy while ValueTween passes a const reference, so a small lambda
// adapts it. It must be callable: once wrapped, an empty function no longer looks empty to
// ValueTween's check and would throw when called. An empty getter just means a start of zero.
Tween& TweenFloat(Node& target, std::function<float()> getter, std::function<void(float)> setter, float to,
                  double duration) {
    return MakeValue<float>(
        target, std::move(getter), [s = std::move(setter)](const float& v) { s(v); }, to, duration);
}

Tween& TweenVec3(Node& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to,
                 double duration) {
    return MakeValue<Vec3>(
        target, std::move(getter), [s = std::move(setter)](const Vec3& v) { s(v); }, to, duration);
}

Tween& TweenColor(Node& target, std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                  double duration) {
    return MakeValue<Color>(
        target, std::move(getter), [s = std::move(setter)](const Color& v) { s(v); }, to, duration);
}

// With no SetTarget call, no node's destruction ends this tween and KillTweens on a node does not
// select it.
Tween& TweenFloat(Engine& engine, std::function<float()> getter, std::function<void(float)> setter, float to,
                  double duration) {
    return TweenManager::Of(engine).Create<ValueTween<float>>(
        std::move(getter), [s = std::move(setter)](const float& v) { s(v); }, to, duration);
}

// Returns n + 1 offsets: zero, n - 1 displaced ones, and zero again. For 0.5 s at vibrato 10 with
// fadeOut, n is 5 and the displaced sizes are 1, 0.8, 0.6 and 0.4. The number and order of random
// draws is part of the result: changing either gives a different shake for the same seed, and
// shifts later shakes that share the generator.
std::vector<Vec3> ShakeOffsets(std::mt19937& random, double duration, Vec3 strength, int vibrato, float randomness,
                               bool fadeOut, bool planar) {
    const int n = Iterations(duration, vibrato);
    // The clamp also keeps the lower bound of turn from exceeding its upper bound, which the
    // distribution requires. At 0 each turn is exactly 180 degrees, so a planar shake runs back
    // and forth along one line.
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    std::uniform_real_distribution<float> turn(-randomness, randomness);
    std::uniform_real_distribution<float> start(0.0f, 360.0f);
    std::uniform_real_distribution<float> lift(-1.0f, 1.0f);
    constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

    std::vector<Vec3> offsets;
    offsets.reserve(static_cast<std::size_t>(n) + 1);
    offsets.push_back(Vec3::Zero());
    float angle = start(random);
    for (int i = 0; i < n - 1; ++i) {
        // The first move keeps the random start angle. Later ones head roughly back: 30 degrees
        // with a turn of +20 becomes -130. The angle may leave 0..360, which cosine and sine
        // accept.
        if (i > 0) angle = angle - 180.0f + turn(random);
        const float size = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
        const float c = std::cos(angle * DEG);
        const float s = std::sin(angle * DEG);
        // A planar shake draws nothing here, so it uses one random number per move where the other
        // kind uses two.
        const float z = planar ? 0.0f : lift(random);
        offsets.push_back(Vec3(c * strength.x, s * strength.y, z * strength.z) * size);
    }
    offsets.push_back(Vec3::Zero());
    return offsets;
}

// Same layout as a shake but without randomness: even steps go out along punch, odd ones go back
// past rest. With n = 5 and elasticity 0.5 the factors are 0, 1, -0.4, 0.6, -0.2, 0.
std::vector<Vec3> PunchOffsets(Vec3 punch, double duration, int vibrato, float elasticity) {
    const int n = Iterations(duration, vibrato);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<Vec3> offsets;
    offsets.reserve(static_cast<std::size_t>(n) + 1);
    offsets.push_back(Vec3::Zero());
    for (int i = 0; i < n - 1; ++i) {
        const float size = 1.0f - static_cast<float>(i) / static_cast<float>(n);
        // Elasticity scales the backward swings only; at 0 they become rest positions and the
        // value never passes its start.
        offsets.push_back(i % 2 == 0 ? punch * size : punch * (-size * elasticity));
    }
    offsets.push_back(Vec3::Zero());
    return offsets;
}

Tween& ShakePosition(Node& node, double duration, float strength, int vibrato, float randomness, bool snapping,
                     bool fadeOut) {
    // The directions are drawn now, when the tween is built, so the order in which shakes are made
    // decides which random numbers each one gets, not the order in which they start.
    auto offsets = ShakeOffsets(Manager(node).Random(), duration, Vec3(strength, strength, 0.0f), vibrato, randomness,
                                fadeOut, true);
    return MakeOffsets(node, LocalPosition(node), SetLocalPosition(node), std::move(offsets), duration, snapping);
}

Tween& ShakePosition(Node& node, double duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                     bool fadeOut) {
    // Not planar, so z moves as well, by up to strength.z.
    auto offsets = ShakeOffsets(Manager(node).Random(), duration, strength, vibrato, randomness, fadeOut, false);
    return MakeOffsets(node, LocalPosition(node), SetLocalPosition(node), std::move(offsets), duration, snapping);
}

// Each swing is the cosine of its angle times strength, so strength is the largest swing in
// degrees and single swings may be smaller.
Tween& ShakeRotation(Node& node, double duration, float strength, int vibrato, float randomness, bool fadeOut) {
    // About z: the x component of a planar shake, moved onto z.
    auto offsets =
        ShakeOffsets(Manager(node).Random(), duration, Vec3(strength, 0.0f, 0.0f), vibrato, randomness, fadeOut, true);
    for (Vec3& o : offsets)
        o = Vec3(0.0f, 0.0f, o.x);
    Node* n = &node;
    return MakeOffsets(
        node, [n] { return n->LocalRotation(); }, [n](const Vec3& v) { n->SetLocalRotation(v); }, std::move(offsets),
        duration, false);
}

Tween& ShakeScale(Node& node, double duration, float strength, int vibrato, float randomness, bool fadeOut) {
    auto offsets = ShakeOffsets(Manager(node).Random(), duration, Vec3(strength, strength, 0.0f), vibrato, randomness,
                                fadeOut, true);
    return MakeOffsets(node, LocalScale(node), SetLocalScale(node), std::move(offsets), duration, false);
}

Tween& ShakeScale(Node& node, double duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    auto offsets = ShakeOffsets(Manager(node).Random(), duration, strength, vibrato, randomness, fadeOut, false);
    return MakeOffsets(node, LocalScale(node), SetLocalScale(node), std::move(offsets), duration, false);
}

// The node supplies the manager and the lifetime; the value being shaken is whatever the getter
// and setter reach.
Tween& ShakeVec3(Node& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, double duration,
                 float strength, int vibrato, float randomness, bool snapping, bool fadeOut) {
    auto offsets = ShakeOffsets(Manager(target).Random(), duration, Vec3(strength, strength, 0.0f), vibrato, randomness,
                                fadeOut, true);
    return MakeOffsets(
        target, std::move(getter), [s = std::move(setter)](const Vec3& v) { s(v); }, std::move(offsets), duration,
        snapping);
}

Tween& PunchScale(Node& node, Vec3 punch, double duration, int vibrato, float elasticity) {
    return MakeOffsets(node, LocalScale(node), SetLocalScale(node), PunchOffsets(punch, duration, vibrato, elasticity),
                       duration, false);
}

// The local flag selects the getter and setter together, so reading and writing use the same
// space, and the waypoints must be given in that space too.
Tween& PathMove(Node& node, std::vector<Vec3> waypoints, double duration, PathType type, int samplesPerSegment,
                bool local) {
    Node* n = &node;
    // Both lambdas are converted to Getter by name because each has its own type, and the
    // conditional operator needs a common one.
    PathTween::Getter getter = local ? PathTween::Getter([n] { return n->LocalPosition(); })
                                     : PathTween::Getter([n] { return n->WorldPosition(); });
    PathTween::Setter setter = local ? PathTween::Setter([n](const Vec3& v) { n->SetLocalPosition(v); })
                                     : PathTween::Setter([n](const Vec3& v) { n->SetWorldPosition(v); });
    return Manager(node)
        .Create<PathTween>(std::move(getter), std::move(setter), std::move(waypoints), duration, type,
                           samplesPerSegment)
        .SetTarget(node);
}

Sequence& MakeSequence(Engine& engine) {
    return TweenManager::Of(engine).Create<Sequence>();
}

Sequence& MakeSequence(Node& node) {
    return MakeSequence(node.GetEngine()).SetTarget(node);
}

// Tweens adopted by a sequence are not matched, even if they target this node. They are reached
// through the sequence, which must itself be tied to the node.
int KillTweens(Node& node, bool complete) {
    return Manager(node).KillTweensOf(node, complete);
}

bool IsTweening(Node& node) {
    return Manager(node).IsTweening(node);
}

int KillTweensWithId(Engine& engine, const void* key, bool complete) {
    return TweenManager::Of(engine).KillWithId(key, complete);
}

}  // namespace tp
