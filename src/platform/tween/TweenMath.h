/*
 * Gives float, Vec3 and Color the same four operations under the same names, so ValueTween can be
 * written once for all three.
 */
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vec3.h"

namespace tp {

// The arithmetic the value tweens need, for each tweenable type.
struct TweenMath {
    // Not clamped: an ease that overshoots to t = 1.1 takes 0..10 to 11.
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
    static Color Lerp(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }

    static float Add(float a, float b) { return a + b; }
    static Vec3 Add(Vec3 a, Vec3 b) { return a + b; }
    static Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

    static float Sub(float a, float b) { return a - b; }
    static Vec3 Sub(Vec3 a, Vec3 b) { return a - b; }
    // Channels may go negative here, as a fading colour needs: alpha 0.2 - 1.0 gives -0.8, which
    // incremental loops then scale and add.
    static Color Sub(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }

    static float Scale(float a, float s) { return a * s; }
    static Vec3 Scale(Vec3 a, float s) { return a * s; }
    static Color Scale(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
};

}  // namespace tp
