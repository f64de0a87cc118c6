#pragma once

#include <cmath>
#include <optional>

#include "platform/ui/Vec2.h"

namespace tp {

// A 2-D affine map  p' = (a c; b d) p + (tx, ty), from a node's local space to canvas space.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    // Rotation about z by degrees (counter-clockwise with y up), then scale.
    static Affine2 RotationScale(float degrees, Vec2 scale) {
        float r = degrees * float(M_PI) / 180.0f, cs = std::cos(r), sn = std::sin(r);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
    }

    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float Determinant() const { return a * d - b * c; }
    // Nothing for a degenerate map (a node scaled to zero), which therefore can never be hit.
    std::optional<Vec2> ApplyInverse(Vec2 p) const {
        float det = Determinant();
        if (std::fabs(det) < 1e-9f) return std::nullopt;
        float x = p.x - tx, y = p.y - ty;
        return Vec2{(d * x - c * y) / det, (-b * x + a * y) / det};
    }
};

}  // namespace tp
