/*
 * Builds shapes as closures that map a point to a distance in pixels, negative inside. They hold
 * their numbers and inner shapes by value, so a shape stays usable after the function that built
 * it has returned. Union, Subtract and Intersect combine them with min and max, which keeps the
 * sign right although the size can be off far from an edge. The suits are such combinations,
 * scaled from one size, with y growing downwards.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tp::art::shapes {

Distance Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Distance RoundRect(float x, float y, float w, float h, float radius) {
    float hx = w / 2, hy = h / 2, cx = x + hx, cy = y + hy;
    return [=](float px, float py) {
        // q is measured from a core rectangle shrunk by the radius; taking the radius off at the
        // end rounds the corners. With w = h = 10 and radius 2, a point 5 right of the centre has
        // qx = 2 and qy = -3, so the result is 2 + 0 - 2 = 0, on the edge.
        float qx = std::fabs(px - cx) - hx + radius, qy = std::fabs(py - cy) - hy + radius;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Distance Polygon(std::vector<std::pair<float, float>> pts) {
    return [pts = std::move(pts)](float px, float py) {
        float best = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            float ex = xj - xi, ey = yj - yi, wx = px - xi, wy = py - yi;
            // t is the nearest point's place along the edge, clamped so that it stays between the
            // two corners.
            float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
            // Even-odd test: each edge crossed to the right of the point flips `inside`. A
            // horizontal edge fails the first condition, so the division by yj - yi never meets
            // zero.
            if (((yi > py) != (yj > py)) && (px < (xj - xi) * (py - yi) / (yj - yi) + xi)) inside = !inside;
        }
        return inside ? -best : best;
    };
}

Distance Capsule(float x0, float y0, float x1, float y1, float halfWidth) {
    return [=](float px, float py) {
        float ex = x1 - x0, ey = y1 - y0, wx = px - x0, wy = py - y0;
        float len2 = ex * ex + ey * ey;
        // When both ends coincide, t = 0 makes the capsule a circle.
        float t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(wx - ex * t, wy - ey * t) - halfWidth;
    };
}

Distance Ring(float cx, float cy, float r, float halfWidth) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}

Distance Union(Distance a, Distance b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Distance Subtract(Distance a, Distance b) {
    // Negating b swaps its inside and outside, so max keeps what is in a but not in b.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Distance Intersect(Distance a, Distance b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Distance Heart(float cx, float cy, float s) {
    float r = s * 0.27f;
    Distance lobes = Union(Circle(cx - r * 0.95f, cy - s * 0.2f, r), Circle(cx + r * 0.95f, cy - s * 0.2f, r));
    Distance point = Polygon({{cx - r * 1.85f, cy - s * 0.12f}, {cx + r * 1.85f, cy - s * 0.12f}, {cx, cy + s * 0.48f}});
    return Union(lobes, point);
}

Distance Diamond(float cx, float cy, float s) {
    return Polygon({{cx, cy - s * 0.5f}, {cx + s * 0.36f, cy}, {cx, cy + s * 0.5f}, {cx - s * 0.36f, cy}});
}

Distance Spade(float cx, float cy, float s) {
    float r = s * 0.24f;
    Distance lobes = Union(Circle(cx - r * 0.95f, cy + s * 0.08f, r), Circle(cx + r * 0.95f, cy + s * 0.08f, r));
    Distance point = Polygon({{cx - r * 1.9f, cy + s * 0.02f}, {cx + r * 1.9f, cy + s * 0.02f}, {cx, cy - s * 0.5f}});
    Distance stem = Polygon({{cx, cy + s * 0.05f}, {cx + s * 0.16f, cy + s * 0.5f}, {cx - s * 0.16f, cy + s * 0.5f}});
    return Union(Union(lobes, point), stem);
}

Distance Club(float cx, float cy, float s) {
    float r = s * 0.2f;
    Distance leaves = Union(Circle(cx, cy - s * 0.27f, r),
                            Union(Circle(cx - s * 0.22f, cy + s * 0.05f, r), Circle(cx + s * 0.22f, cy + s * 0.05f, r)));
    Distance centre = Circle(cx, cy - s * 0.02f, r * 0.6f);
    Distance stem = Polygon({{cx, cy - s * 0.05f}, {cx + s * 0.15f, cy + s * 0.5f}, {cx - s * 0.15f, cy + s * 0.5f}});
    return Union(Union(leaves, centre), stem);
}

Distance Suit(const char* suit, float cx, float cy, float size) {
    if (std::strcmp(suit, "heart") == 0) return Heart(cx, cy, size);
    if (std::strcmp(suit, "diamond") == 0) return Diamond(cx, cy, size);
    if (std::strcmp(suit, "spade") == 0) return Spade(cx, cy, size);
    // A name that matches none of the above also ends up here.
    return Club(cx, cy, size);
}

Distance Star(float cx, float cy, float outer, float inner, int points) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between the radii, starting straight up; five points give steps of 36
        // degrees.
        float angle = float(M_PI) * i / points - float(M_PI) / 2;
        float r = (i % 2 == 0) ? outer : inner;
        pts.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return Polygon(std::move(pts));
}

}  // namespace tp::art::shapes
