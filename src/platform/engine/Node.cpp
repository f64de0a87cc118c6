/*
 * Implements the scene tree: ownership, active state, lookup, transforms and component attachment.
 * Each parent holds its children by unique_ptr, and top-level nodes hang under a hidden root that
 * Parent(), Path() and the searches leave out. Setters that reshape the tree either queue the
 * change while the engine is walking or go straight to their Apply counterpart. World values are
 * not cached; they are computed by recursing through the parents at each call.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/engine/NodeRegistry.h"

namespace tp {

namespace {
// Counterclockwise for positive degrees, z untouched: (1, 0) turned by 90 becomes about (0, 1).
// Zero returns the input exactly, without rounding.
Vec3 RotateZ(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    const float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// A zero scale has no inverse, so that axis collapses to 0 instead of spreading infinity or NaN
// into positions.
float SafeDivide(float v, float by) {
    return by == 0.0f ? 0.0f : v / by;
}
}  // namespace

Node::Node(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    slot_ = engine.registry_->Register(this);
}

Node::~Node() {
    // Components first: their destructors may still look at the node.
    components_.clear();
    // Cleared by hand so the whole subtree is gone while this node's tag count and registry slot
    // are still in place.
    children_.clear();
    engine_->CountTag(tag_, -1);
    engine_->registry_->Release(slot_);
}

void Node::SetTag(std::string tag) {
    if (tag == tag_) return;
    // The old tag must be uncounted before it is overwritten, or the engine's per-tag counts drift
    // from the tree.
    engine_->CountTag(tag_, -1);
    tag_ = std::move(tag);
    engine_->CountTag(tag_, 1);
}

NodeHandle Node::Handle() const {
    return engine_->registry_->HandleOf(slot_);
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A node is active in the hierarchy only if its parent is too. Activating a node under an
    // inactive parent therefore changes just its own flag, and nothing propagates.
    const bool want = active && (parent_ == nullptr || parent_->activeInHierarchy_);
    if (want != activeInHierarchy_) engine_->PropagateActive(*this);
}

Node* Node::Parent() const {
    return parent_ != nullptr && !parent_->isRoot_ ? parent_ : nullptr;
}

void Node::SetParent(Node* parent, bool keepWorldPosition) {
    if (isRoot_) return;
    // Moving now would alter a child vector the walk may be iterating. The request keeps handles,
    // not pointers, until it is applied.
    if (engine_->IsWalking()) {
        engine_->QueueMove(
            {Handle(), parent ? parent->Handle() : NodeHandle{}, parent == nullptr, keepWorldPosition, false, 0});
        return;
    }
    ApplySetParent(parent ? parent : engine_->root_.get(), keepWorldPosition);
}

void Node::ApplySetParent(Node* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    // Without this check a node could end up owned by its own descendant, a cycle cut off from the
    // root.
    if (parent == this || parent->IsDescendantOf(this)) {
        engine_->ReportError("SetParent: " + name_ + " cannot go under its own subtree");
        return;
    }
    if (&parent->GetEngine() != engine_) {
        engine_->ReportError("SetParent: " + name_ + " cannot move to another engine");
        return;
    }
    // Read before detaching, since the value depends on the old parent chain. Only position is
    // preserved; world rotation and scale follow the new parent.
    const Vec3 world = WorldPosition();
    std::unique_ptr<Node> self = DetachFromParent();
    parent_ = parent;
    parent->children_.push_back(std::move(self));
    if (keepWorldPosition) SetWorldPosition(world);
    const bool want = activeSelf_ && parent->activeInHierarchy_;
    if (want != activeInHierarchy_) engine_->PropagateActive(*this);
}

// Hands ownership to the caller: if the returned pointer is dropped, the node is destroyed with
// its subtree.
std::unique_ptr<Node> Node::DetachFromParent() {
    std::unique_ptr<Node> self;
    if (parent_ == nullptr) return self;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    if (it != siblings.end()) {
        self = std::move(*it);
        siblings.erase(it);
    }
    parent_ = nullptr;
    return self;
}

Node* Node::AddChild(std::string name) {
    return engine_->CreateNode(std::move(name), this);
}

std::size_t Node::SiblingIndex() const {
    if (parent_ == nullptr) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
    if (engine_->IsWalking()) {
        engine_->QueueMove({Handle(), NodeHandle{}, false, false, true, index});
        return;
    }
    ApplySiblingIndex(index);
}

void Node::ApplySiblingIndex(std::size_t index) {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    const std::size_t from = SiblingIndex();
    // Clamping lets SetAsLastSibling pass the largest size_t. The index is the final position: in
    // A B C D, moving A to 2 erases it, then inserts before D, giving B C A D.
    const std::size_t to = std::min(index, siblings.size() - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), std::move(self));
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* n = parent_; n != nullptr; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

std::string Node::Path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n != nullptr && !n->isRoot_; n = n->parent_)
        chain.push_back(n);
    std::string out;
    std::reverse(chain.begin(), chain.end());
    for (const Node* n : chain) {
        if (!out.empty()) out += '/';
        out += n->name_;
    }
    return out;
}

// Resolves one path segment per pass, so "a/b" finds child a, then b below it. The first child
// with a matching name is taken and there is no backtracking to a later namesake.
Node* Node::FindChild(std::string_view nameOrPath) const {
    const Node* at = this;
    while (at != nullptr) {
        const auto slash = nameOrPath.find('/');
        const std::string_view head = nameOrPath.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : at->children_)
            if (child->name_ == head) {
                next = child.get();
                break;
            }
        if (next == nullptr || slash == std::string_view::npos) return const_cast<Node*>(next);
        nameOrPath = nameOrPath.substr(slash + 1);
        at = next;
    }
    return nullptr;
}

Node* Node::Find(std::string_view name) {
    if (name_ == name && !isRoot_) return this;
    for (auto& child : children_)
        if (Node* n = child->Find(name)) return n;
    return nullptr;
}

Node* Node::FindWithTag(std::string_view tag, bool includeInactive) {
    // An inactive node hides its whole subtree, so the search can stop here.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (tag_ == tag && !isRoot_) return this;
    for (auto& child : children_)
        if (Node* n = child->FindWithTag(tag, includeInactive)) return n;
    return nullptr;
}

std::vector<Node*> Node::FindAllWithTag(std::string_view tag, bool includeInactive) {
    std::vector<Node*> out;
    FindAllWithTag(tag, out, includeInactive);
    return out;
}

void Node::FindAllWithTag(std::string_view tag, std::vector<Node*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    if (tag_ == tag && !isRoot_) out.push_back(this);
    for (auto& child : children_)
        child->FindAllWithTag(tag, out, includeInactive);
}

// Scale, then rotate, then translate, repeated up the parents. With scale 2, rotation 90 and
// position (5, 0), local (1, 0) becomes (2, 0), (0, 2), then (5, 2).
Vec3 Node::TransformPoint(Vec3 local) const {
    Vec3 p = RotateZ(local.Scaled(localScale_), localRotation_.z) + localPosition_;
    const Node* parent = Parent();
    return parent ? parent->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse: outermost parent first, then translation, rotation and scale
// of this node.
Vec3 Node::InverseTransformPoint(Vec3 world) const {
    const Node* parent = Parent();
    Vec3 p = parent ? parent->InverseTransformPoint(world) : world;
    p = RotateZ(p - localPosition_, -localRotation_.z);
    return {SafeDivide(p.x, localScale_.x), SafeDivide(p.y, localScale_.y), SafeDivide(p.z, localScale_.z)};
}

Vec3 Node::WorldPosition() const {
    const Node* parent = Parent();
    // The node's own rotation and scale do not move its origin, so only the parent's transform
    // applies.
    return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Node::SetWorldPosition(Vec3 p) {
    const Node* parent = Parent();
    localPosition_ = parent ? parent->InverseTransformPoint(p) : p;
}

Vec3 Node::WorldRotation() const {
    const Node* parent = Parent();
    // Euler angles are simply added per axis.
    return parent ? parent->WorldRotation() + localRotation_ : localRotation_;
}

Vec3 Node::WorldScale() const {
    const Node* parent = Parent();
    return parent ? parent->WorldScale().Scaled(localScale_) : localScale_;
}

Component* Node::AttachComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    // Owner, engine and serial must be set before NotifyAttached, which hands the component to the
    // engine. A null component is ignored.
    raw->node_ = this;
    raw->engine_ = engine_;
    raw->serial_ = ++engine_->componentSerial_;
    components_.push_back(std::move(component));
    engine_->NotifyAttached(*raw);
    return raw;
}

void Node::Destroy() {
    engine_->Destroy(this);
}

void Node::DestroyChildren() {
    // Destruction is deferred, so children_ keeps its size during this loop.
    for (auto& child : children_)
        engine_->Destroy(child.get());
}

}  // namespace tp
