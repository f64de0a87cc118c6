/*
 * Converts the node tree into a flat list of draw commands. Build walks the tree, and for each
 * visible node hands its live components to AddImage, AddText or AddSprite, each of which appends
 * at most one command. Images and sprites become triangles already transformed to screen space,
 * with uvs whose v runs down while local y runs up. Text is not turned into triangles here: its
 * command carries runs sized in pixels, a box and a matrix. Command order follows the walk, then
 * the component order on a node.
 */
#include "platform/ui/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteCatalog.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextureMaterial.h"
#include "platform/ui/UiTree.h"

namespace tp {
namespace {

Color WithAlpha(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Local rectangle point and its uv (u right, v down over the sprite).
struct Corner {
    Vec2 local;
    Vec2 uv;
};

struct Box {
    Vec2 min, size;
    // Flips y: the bottom edge gives v = 1 and the top edge v = 0. Both sizes must be non-zero,
    // which AddImage ensures by leaving early on an empty rectangle.
    Vec2 UvOf(Vec2 p) const { return {(p.x - min.x) / size.x, 1.0f - (p.y - min.y) / size.y}; }
};

// The uvs belong to the corners, so passing them swapped on an axis mirrors the picture, and
// passing a part of the 0 to 1 range crops it.
void AddQuad(DrawCommand& cmd, const Affine2& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi) {
    // lo/hi in local space (y up); uvLo is the uv of lo. Two triangles.
    DrawVertex a{m.Apply({lo.x, lo.y}), {uvLo.x, uvLo.y}}, b{m.Apply({hi.x, lo.y}), {uvHi.x, uvLo.y}};
    DrawVertex c{m.Apply({hi.x, hi.y}), {uvHi.x, uvHi.y}}, d{m.Apply({lo.x, hi.y}), {uvLo.x, uvHi.y}};
    cmd.vertices.insert(cmd.vertices.end(), {a, b, c, a, c, d});
}

// The point where a ray from the box centre at `angle` (radians, counter-clockwise from +x) leaves the box.
Vec2 RayToBox(const Box& box, float angle) {
    Vec2 c = box.min + box.size * 0.5f;
    float dx = std::cos(angle), dy = std::sin(angle);
    // The nearer of the two side pairs is where the ray leaves. A ray parallel to a pair never
    // meets it, so a huge distance takes that pair out of the min. In a 100 by 50 box at 45
    // degrees, tx is about 70.7 and ty about 35.4, so the ray leaves through the top, 25 right of
    // the centre.
    float tx = std::fabs(dx) > 1e-6f ? (box.size.x / 2) / std::fabs(dx) : 1e9f;
    float ty = std::fabs(dy) > 1e-6f ? (box.size.y / 2) / std::fabs(dy) : 1e9f;
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

void AddRadial(DrawCommand& cmd, const Affine2& m, const Box& box, float amount, int origin, bool clockwise) {
    const float pi = float(M_PI);
    // Origin 0 starts at the bottom, 1 at the right, 2 at the top and any other value at the left.
    float start = origin == 0 ? -pi / 2 : origin == 1 ? 0.0f : origin == 2 ? pi / 2 : pi;
    float dir = clockwise ? -1.0f : 1.0f;
    float sweep = amount * 2 * pi;
    // Sample the start, the end and every corner between, so each triangle's outer edge lies on one side.
    std::vector<float> steps{0.0f, sweep};
    Vec2 c = box.min + box.size * 0.5f;
    for (Vec2 corner : {box.min, box.min + Vec2{box.size.x, 0}, box.min + box.size, box.min + Vec2{0, box.size.y}}) {
        float a = std::atan2(corner.y - c.y, corner.x - c.x);
        // The corner's angle measured from the start in the fill direction, folded into one turn;
        // adding 4 pi keeps the argument of fmod positive. For a square filled a quarter clockwise
        // from the top, the top-right corner lies at pi/4, inside the sweep of pi/2, and is added;
        // the bottom-right one at 3 pi/4 is not.
        float rel = std::fmod((a - start) * dir + 4 * pi, 2 * pi);
        if (rel > 0 && rel < sweep) steps.push_back(rel);
    }
    // Corners were collected in box order, not sweep order; the fan below needs neighbouring
    // angles next to each other.
    std::sort(steps.begin(), steps.end());
    Vec2 centreUv = box.UvOf(c);
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        Vec2 p0 = RayToBox(box, start + dir * steps[i]), p1 = RayToBox(box, start + dir * steps[i + 1]);
        cmd.vertices.push_back({m.Apply(c), centreUv});
        cmd.vertices.push_back({m.Apply(p0), box.UvOf(p0)});
        cmd.vertices.push_back({m.Apply(p1), box.UvOf(p1)});
    }
}

// The picture moved by `offset` inside its box, wrapping round: the sprite cannot repeat, so each axis is cut where
// the sprite's edge comes through, into at most two pieces that sample the two ends of the sprite.
void AddWrapped(DrawCommand& cmd, const Affine2& m, Vec2 lo, Vec2 hi, Vec2 offset) {
    struct Piece {
        float from, to, uvFrom, uvTo;
    };
    auto pieces = [](float from, float to, float shift) {
        // Subtracting the floor also handles negative shifts: -0.25 becomes 0.75. For a tiny
        // negative shift the float result can round to 1, hence the upper test below.
        const float f = shift - std::floor(shift);
        if (f <= 0.0f || f >= 1.0f) return std::vector<Piece>{{from, to, 0, 1}};
        // With a shift of 0.25 over 0 to 100 the cut is at 75: the first piece shows 0.25 to 1 of
        // the sprite, the second, from 75 to 100, shows 0 to 0.25.
        const float cut = from + (to - from) * (1 - f);
        return std::vector<Piece>{{from, cut, f, 1}, {cut, to, 0, f}};
    };
    for (const Piece& x : pieces(lo.x, hi.x, offset.x)) {
        for (const Piece& y : pieces(lo.y, hi.y, offset.y)) {
            // Local y and the offset point up; v runs down over the sprite.
            AddQuad(cmd, m, {x.from, y.from}, {x.to, y.to}, {x.uvFrom, 1 - y.uvFrom}, {x.uvTo, 1 - y.uvTo});
        }
    }
}

void AddSliced(DrawCommand& cmd, const Affine2& m, const Box& box, float border, Vec2 uvBorder) {
    // Limited to half the box so opposite borders meet in the middle instead of overlapping when
    // the box is small.
    float bx = std::min(border, box.size.x / 2), by = std::min(border, box.size.y / 2);
    float xs[4] = {box.min.x, box.min.x + bx, box.min.x + box.size.x - bx, box.min.x + box.size.x};
    float ys[4] = {box.min.y, box.min.y + by, box.min.y + box.size.y - by, box.min.y + box.size.y};
    float us[4] = {0, uvBorder.x, 1 - uvBorder.x, 1};
    // Runs from 1 down to 0 because ys goes from bottom to top. A uv border of 0.25 gives 0, 0.25,
    // 0.75, 1 across and the reverse upwards.
    float vs[4] = {1, 1 - uvBorder.y, uvBorder.y, 0};
    // Nine quads: the corners keep the border's size, the edges stretch along one axis and the
    // centre along both.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            AddQuad(cmd, m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
}

}  // namespace

void SceneDrawer::AddImage(DrawList& out, const Image& image, const Affine2& m, float alpha,
                           SpriteCatalog* sprites) {
    Color color = WithAlpha(image.DrawColor(), alpha);
    if (color.a <= 0.0f) return;
    RectTransform::Rect r = RectTransform::RectOf(image.GetNode());
    if (r.size.x <= 0 || r.size.y <= 0) return;
    Box box{r.min, r.size};
    std::optional<Vec2> spriteSize;
    if (sprites && !image.sprite.empty()) spriteSize = sprites->SpriteSize(image.sprite);
    if (image.preserveAspect && spriteSize && spriteSize->x > 0 && spriteSize->y > 0) {
        // The smaller ratio makes the whole sprite fit. A 50 by 50 sprite in a 200 by 100 box gets
        // scale 2, so it is drawn 100 by 100 with 50 units free on the left and right.
        float scale = std::min(box.size.x / spriteSize->x, box.size.y / spriteSize->y);
        Vec2 fit{spriteSize->x * scale, spriteSize->y * scale};
        box = {box.min + (box.size - fit) * 0.5f, fit};
    }

    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Triangles;
    cmd.color = color;
    cmd.sprite = image.sprite;
    Vec2 lo = box.min, hi = box.min + box.size;
    // The order of these branches matters: a filled image ignores slicing and the texture offset,
    // and a sliced one without a known sprite size or border falls through to the simple cases.
    if (image.type == Image::Type::Filled) {
        float f = image.FillAmount();
        if (f <= 0.0f) return;
        if (image.fillMethod == Image::FillMethod::Radial360) {
            AddRadial(cmd, m, box, f, image.fillOrigin, image.fillClockwise);
        } else {
            bool horizontal = image.fillMethod == Image::FillMethod::Horizontal;
            // Origin 1 moves the low edge so the fill grows from the right or top; otherwise the
            // high edge moves. At 0.3 of a box from 0 to 100 that gives 70 to 100 or 0 to 30. The
            // uvs come from the full box, so the picture is cropped, not squeezed.
            Vec2 a = lo, b = hi;
            if (horizontal) (image.fillOrigin == 1 ? a.x : b.x) = image.fillOrigin == 1 ? hi.x - box.size.x * f
                                                                                       : lo.x + box.size.x * f;
            else (image.fillOrigin == 1 ? a.y : b.y) = image.fillOrigin == 1 ? hi.y - box.size.y * f
                                                                             : lo.y + box.size.y * f;
            AddQuad(cmd, m, a, b, box.UvOf(a), box.UvOf(b));
        }
    } else if (image.type == Image::Type::Sliced && spriteSize && image.sliceBorder > 0) {
        // The uv border depends on the sprite's own pixels alone; sliceScale changes just how
        // thick the border is drawn.
        Vec2 uvBorder{image.sliceBorder / spriteSize->x, image.sliceBorder / spriteSize->y};
        AddSliced(cmd, m, box, image.sliceBorder * image.sliceScale, uvBorder);
    } else if (const auto* material = image.GetNode().GetComponent<TextureMaterial>()) {
        AddWrapped(cmd, m, lo, hi, material->mainTextureOffset);
    } else {
        AddQuad(cmd, m, lo, hi, {0, 1}, {1, 0});
    }
    out.commands.push_back(std::move(cmd));
}

void SceneDrawer::AddSprite(DrawList& out, const SpriteRenderer& sprite, const Affine2& m, float alpha) {
    Color color = WithAlpha(sprite.color, alpha);
    if (color.a <= 0.0f || sprite.sprite.empty()) return;
    DrawCommand cmd;
    cmd.color = color;
    cmd.sprite = sprite.sprite;
    Vec2 half = sprite.size * 0.5f;
    // Flipping swaps uvs and leaves the geometry centred on the pivot.
    Vec2 uvLo{sprite.flipX ? 1.0f : 0.0f, sprite.flipY ? 0.0f : 1.0f};
    Vec2 uvHi{sprite.flipX ? 0.0f : 1.0f, sprite.flipY ? 1.0f : 0.0f};
    AddQuad(cmd, m, {-half.x, -half.y}, {half.x, half.y}, uvLo, uvHi);
    out.commands.push_back(std::move(cmd));
}

void SceneDrawer::AddText(DrawList& out, const Text& text, const Affine2& m, float alpha) {
    Color color = WithAlpha(text.DrawColor(), alpha);
    if (color.a <= 0.0f) return;
    RectTransform::Rect r = RectTransform::RectOf(text.GetNode());
    // The square root of the area scale stands for one uniform scale: a node scaled by 3 on both
    // axes gives 3, one scaled by 4 and 1 gives 2.
    float pixelScale = std::sqrt(std::fabs(m.Determinant()));
    if (r.size.x <= 0 || r.size.y <= 0 || pixelScale < 1e-4f) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.color = color;
    cmd.runs = text.Runs();
    if (cmd.runs.empty()) return;
    // Sizes, minimum size and box are all scaled alike, so the layout is done at screen resolution
    // with unchanged proportions.
    for (auto& run : cmd.runs) run.size *= pixelScale;
    cmd.font = text.font;
    cmd.alignment = text.alignment;
    cmd.wrap = text.wrap;
    cmd.lineSpacing = text.lineSpacing;
    cmd.bestFit = text.bestFit;
    cmd.minSize = text.minFontSize * pixelScale;
    cmd.boxSize = r.size * pixelScale;
    // Box pixels (y down from the top-left corner) to local units, then on to the screen.
    Affine2 boxToLocal{1 / pixelScale, 0, 0, -1 / pixelScale, r.min.x, r.min.y + r.size.y};
    // boxToLocal applies first and divides pixelScale out again, so the scale is not applied
    // twice; rotation, position and any uneven stretch of the node remain.
    cmd.boxToScreen = m * boxToLocal;
    out.commands.push_back(std::move(cmd));
}

DrawList SceneDrawer::Build(Engine& engine, Vec2 screen, SpriteCatalog* sprites) {
    DrawList out;
    UiTree::Walk(engine, screen, [&](const UiTree::Visit& v) {
        if (v.alpha <= 0.0f) return;
        for (std::size_t i = 0; i < v.node.ComponentCount(); ++i) {
            Component* c = v.node.ComponentAt(i);
            if (!c || !c->IsEnabled() || c->IsDestroyRequested()) continue;
            // Matching by dynamic_cast lets subclasses through, so a RichText takes the Text
            // branch.
            if (auto* image = dynamic_cast<Image*>(c)) AddImage(out, *image, v.toScreen, v.alpha, sprites);
            else if (auto* text = dynamic_cast<Text*>(c)) AddText(out, *text, v.toScreen, v.alpha);
            else if (auto* sprite = dynamic_cast<SpriteRenderer*>(c)) AddSprite(out, *sprite, v.toScreen, v.alpha);
        }
    });
    return out;
}

}  // namespace tp
