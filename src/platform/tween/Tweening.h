#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Vec3.h"
#include "platform/tween/OffsetTween.h"
#include "platform/tween/PathTween.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTween.h"

// The tween builders. Each makes a tween on the node's engine, tied to the node (it ends silently when the node
// is destroyed), playing from the next tween step, and returns it for chaining:
//
//     ScaleTo(*badge, 1.0f, 0.5).SetEase(Ease::OutBack).OnComplete([] { ... });
//
// Defaults: ease OutQuad (Linear for shakes, punches and sequences), one loop, scaled time.
namespace tp {

// --- transform
Tween& MoveTo(Node& node, Vec3 worldTo, double duration);
Tween& LocalMoveTo(Node& node, Vec3 localTo, double duration);
// Adds by to the local position the node has when the tween starts.
Tween& LocalMoveBy(Node& node, Vec3 by, double duration);
Tween& ScaleTo(Node& node, Vec3 to, double duration);
Tween& ScaleTo(Node& node, float uniformTo, double duration);
// Local euler rotation, degrees.
Tween& RotateTo(Node& node, Vec3 to, double duration);
// Adds by to the rotation the node has when the tween starts.
Tween& RotateBy(Node& node, Vec3 by, double duration);

// --- any property of something the target node owns (a widget's colour, fill, alpha, a material offset). The
// getter and setter are called only while target is alive.
Tween& TweenFloat(Node& target, std::function<float()> getter, std::function<void(float)> setter, float to,
                  double duration);
Tween& TweenVec3(Node& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to,
                 double duration);
Tween& TweenColor(Node& target, std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                  double duration);
// Untargeted: the caller keeps what the getter and setter touch alive (or kills the tween first).
Tween& TweenFloat(Engine& engine, std::function<float()> getter, std::function<void(float)> setter, float to,
                  double duration);

// --- shakes: vibrato moves per second, each turning by 180 degrees +/- randomness (0..180) from the last, of
// size strength (shrinking to zero over the shake with fadeOut), ending where it began; snapping rounds the
// values. A float strength shakes in the x/y plane (rotation: about z). Directions come from the manager's seeded
// generator (TweenManager::SetSeed).
Tween& ShakePosition(Node& node, double duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                     bool snapping = false, bool fadeOut = true);
Tween& ShakePosition(Node& node, double duration, Vec3 strength, int vibrato = 10, float randomness = 90.0f,
                     bool snapping = false, bool fadeOut = true);
Tween& ShakeRotation(Node& node, double duration, float strength = 90.0f, int vibrato = 10, float randomness = 90.0f,
                     bool fadeOut = true);
Tween& ShakeScale(Node& node, double duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                  bool fadeOut = true);
Tween& ShakeScale(Node& node, double duration, Vec3 strength, int vibrato = 10, float randomness = 90.0f,
                  bool fadeOut = true);

// Any Vec3 property of something target owns (an anchored position): the same shake through a getter and setter.
Tween& ShakeVec3(Node& target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, double duration,
                 float strength = 1.0f, int vibrato = 10, float randomness = 90.0f, bool snapping = false,
                 bool fadeOut = true);

// Scale springs out by punch and back, vibrato times per second, overshooting back by elasticity (0..1).
Tween& PunchScale(Node& node, Vec3 punch, double duration, int vibrato = 10, float elasticity = 1.0f);

// From the node's (world or local) position through the waypoints.
Tween& PathMove(Node& node, std::vector<Vec3> waypoints, double duration, PathType type = PathType::CatmullRom,
                int samplesPerSegment = 10, bool local = false);

// --- sequences and control
Sequence& MakeSequence(Engine& engine);
// A sequence that ends when node is destroyed.
Sequence& MakeSequence(Node& node);
// Kills the top-level tweens and sequences tied to node; returns how many.
int KillTweens(Node& node, bool complete = false);
bool IsTweening(Node& node);
// Kills the top-level tweens and sequences made with SetId(key); returns how many.
int KillTweensWithId(Engine& engine, const void* key, bool complete = false);

// The offsets behind the shakes and punches (first and last zero), for inspection and custom tweens.
std::vector<Vec3> ShakeOffsets(std::mt19937& random, double duration, Vec3 strength, int vibrato, float randomness,
                               bool fadeOut, bool planar);
std::vector<Vec3> PunchOffsets(Vec3 punch, double duration, int vibrato, float elasticity);

}  // namespace tp
