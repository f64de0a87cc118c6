#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/Vec2.h"

namespace tp {

// The node's rectangle, laid out against its parent's rectangle (Unity-style). Canvas units, y grows upwards,
// (0, 0) anchors are the parent's lower-left corner and (1, 1) its upper-right one.
//
// The node's local position is its pivot's place relative to the parent's pivot, so the engine's transform (and
// every move tween) stays valid; the anchored position is that place relative to the anchor reference point. When
// the parent's rectangle changes, the next layout pass shifts the local position so the anchored position holds.
class RectTransform : public CloneableComponent<RectTransform> {
public:
    struct Rect {
        Vec2 min;   // lower-left corner relative to the pivot
        Vec2 size;
        bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
        Vec2 Center() const { return min + size * 0.5f; }
    };

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 AnchoredPosition() const;

    // Each setter keeps the anchored position (and, for the anchors, the size delta).
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 pivot);
    void SetSizeDelta(Vec2 sizeDelta) { sizeDelta_ = sizeDelta; }
    void SetAnchoredPosition(Vec2 position);
    // Size delta chosen so the rectangle gets this size under the current parent.
    void SetSize(Vec2 size);

    // Shorthands for scene builders.
    // A fixed-size box at an anchor point of the parent (anchor and pivot alike, e.g. {0.5, 1} = top centre).
    void Place(Vec2 anchor, Vec2 position, Vec2 size);
    // Fills the parent, inset by left, bottom, right, top.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    Vec2 Size() const;
    Rect LocalRect() const;

    // Applies a change of the parent's rectangle since the last pass (called by the layout walk, parents first).
    void Relayout();

    std::string_view TypeName() const override { return "RectTransform"; }

    // The rectangle of any node: a node without RectTransform is a point at its pivot.
    static Rect RectOf(const Node& node);

protected:
    void Awake() override;

private:
    Vec2 AnchorOffset() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    Vec2 lastAnchorOffset_{};
    bool offsetKnown_ = false;
};

}  // namespace tp
