/*
 * Lays out a node's rectangle from its parent's rectangle, its anchors, its pivot and a size
 * delta. The node's local position is the anchor offset plus the anchored position, and
 * lastAnchorOffset_ remembers which offset is already contained in it. Setters renew both
 * together; Relayout moves the node when the parent's rectangle has changed the offset.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/Node.h"

namespace tp {

RectTransform::Rect RectTransform::RectOf(const Node& node) {
    if (auto* rt = node.GetComponent<RectTransform>()) return rt->LocalRect();
    return {};
}

void RectTransform::Awake() {
    if (!offsetKnown_) {
        lastAnchorOffset_ = AnchorOffset();
        offsetKnown_ = true;
    }
}

Vec2 RectTransform::AnchorOffset() const {
    Node* parent = GetNodePtr() ? GetNode().Parent() : nullptr;
    Rect p = parent ? RectOf(*parent) : Rect{};
    Vec2 lo = p.min + p.size.Scaled(anchorMin_);
    Vec2 hi = p.min + p.size.Scaled(anchorMax_);
    // In a 200x100 parent with a central pivot, p.min is (-100, -50); anchors and pivot at (1, 1)
    // give the offset (100, 50).
    return Vec2::Lerp(lo, hi, pivot_);
}

Vec2 RectTransform::Size() const {
    Node* parent = GetNodePtr() ? GetNode().Parent() : nullptr;
    Vec2 parentSize = parent ? RectOf(*parent).size : Vec2{};
    // With both anchors on one point the parent's share is zero and sizeDelta_ is the size itself.
    return parentSize.Scaled(anchorMax_ - anchorMin_) + sizeDelta_;
}

RectTransform::Rect RectTransform::LocalRect() const {
    Vec2 size = Size();
    return {Vec2{-pivot_.x * size.x, -pivot_.y * size.y}, size};
}

Vec2 RectTransform::AnchoredPosition() const {
    Vec3 p = GetNode().LocalPosition();
    // Uses the stored offset because the local position was built with it; a fresh one would be
    // wrong between a parent's resize and the next Relayout.
    Vec2 offset = offsetKnown_ ? lastAnchorOffset_ : AnchorOffset();
    return Vec2{p.x, p.y} - offset;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    lastAnchorOffset_ = AnchorOffset();
    offsetKnown_ = true;
    Vec3 p = GetNode().LocalPosition();
    GetNode().SetLocalPosition({lastAnchorOffset_.x + position.x, lastAnchorOffset_.y + position.y, p.z});
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Read before the anchors change, then reapplied, so the anchored position survives and the
    // node itself moves.
    Vec2 keep = AnchoredPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    SetAnchoredPosition(keep);
}

void RectTransform::SetPivot(Vec2 pivot) {
    Vec2 keep = AnchoredPosition();
    pivot_ = pivot;
    SetAnchoredPosition(keep);
}

void RectTransform::SetSize(Vec2 size) {
    Node* parent = GetNode().Parent();
    Vec2 parentSize = parent ? RectOf(*parent).size : Vec2{};
    sizeDelta_ = size - parentSize.Scaled(anchorMax_ - anchorMin_);
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin_ = anchorMax_ = pivot_ = anchor;
    sizeDelta_ = size;
    SetAnchoredPosition(position);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    pivot_ = {0.5f, 0.5f};
    // With left 10 and right 30 in a parent 200 wide, the delta is -40 and the position -10: a
    // width of 160 from -90 to 70, which leaves those margins.
    sizeDelta_ = {-(left + right), -(bottom + top)};
    SetAnchoredPosition({(left - right) / 2, (bottom - top) / 2});
}

void RectTransform::Relayout() {
    Vec2 offset = AnchorOffset();
    // The first pass only records the offset and leaves the position as it was set.
    if (!offsetKnown_) {
        lastAnchorOffset_ = offset;
        offsetKnown_ = true;
        return;
    }
    if (offset == lastAnchorOffset_) return;
    Vec3 p = GetNode().LocalPosition();
    // Adds just the change in offset, so a position written directly to the node is kept: if the
    // offset goes from 100 to 150, x moves from 90 to 140.
    GetNode().SetLocalPosition({p.x + offset.x - lastAnchorOffset_.x, p.y + offset.y - lastAnchorOffset_.y, p.z});
    lastAnchorOffset_ = offset;
}

}  // namespace tp
