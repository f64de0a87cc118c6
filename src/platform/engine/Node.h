#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "platform/engine/Vec3.h"

namespace tp {

class Engine;

// A scene object: name, tag, active flag, transform, children and components. A node owns its children and its
// components; the parent pointer is an observer. Nodes are made by Engine::CreateNode, Node::AddChild or
// Engine::Instantiate and belong to one engine.
//
// Structure changes never disturb a walk in progress: new children and components are appended (a walk visits
// them, a component is skipped until its Start), destruction waits for the end of the frame, and SetParent or a
// sibling move asked for while the engine walks the tree is applied right after that walk.
class Node {
public:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    Engine& GetEngine() const { return *engine_; }
    NodeHandle Handle() const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    // The tag of a node nobody tagged.
    static constexpr std::string_view UNTAGGED = "Untagged";
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Fires OnEnable/OnDisable on the components of the subtree whose active-in-hierarchy state changes, after
    // every node of the subtree has its new state.
    void SetActive(bool active);

    // --- hierarchy
    // nullptr for a top-level node.
    Node* Parent() const;
    // nullptr parent makes the node top-level. With keepWorldPosition the world position stays where it is.
    void SetParent(Node* parent, bool keepWorldPosition = true);
    Node* AddChild(std::string name);
    std::size_t ChildCount() const { return children_.size(); }
    Node* Child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(static_cast<std::size_t>(-1)); }
    bool IsDescendantOf(const Node* ancestor) const;
    // Slash-separated names from the top ("Canvas/Panel/OkButton").
    std::string Path() const;

    // A direct child by name, or by a path of child names "a/b/c". Inactive nodes included.
    Node* FindChild(std::string_view nameOrPath) const;
    // This node or any node below it with that name, depth first. Inactive nodes included.
    Node* Find(std::string_view name);
    Node* FindWithTag(std::string_view tag, bool includeInactive = false);
    std::vector<Node*> FindAllWithTag(std::string_view tag, bool includeInactive = false);
    void FindAllWithTag(std::string_view tag, std::vector<Node*>& out, bool includeInactive = false);

    // --- transform (local values; world values compose position + rotation about z + scale through the parents)
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 LocalRotation() const { return localRotation_; }  // euler degrees
    void SetLocalRotation(Vec3 eulerDegrees) { localRotation_ = eulerDegrees; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec3 WorldRotation() const;
    Vec3 WorldScale() const;
    // From this node's local space to world space and back.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // --- components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = As<T>(*c); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = As<T>(*c); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // This node first, then its subtree depth first; inactive nodes only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = As<T>(*c); t && !c->destroyed_) out.push_back(t);
        for (const auto& child : children_)
            child->CollectInChildren<T>(out, includeInactive);
    }
    // This node, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n && !n->isRoot_; n = n->parent_)
            if (T* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(std::size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Deferred to the end of the frame.
    void Destroy();
    // Every child, deferred to the end of the frame (lists rebuilt from data start this way).
    void DestroyChildren();
    bool IsDestroyRequested() const { return destroyRequested_; }
    // This node or an ancestor is marked for destruction at the end of the frame.
    bool IsBeingDestroyed() const {
        for (const Node* n = this; n != nullptr; n = n->parent_)
            if (n->destroyRequested_) return true;
        return false;
    }
    bool SurvivesSceneChange() const { return dontDestroyOnLoad_; }

private:
    friend class Engine;
    Node(Engine& engine, std::string name);

    // The component as a T, or null. A component remembers the last type it turned out not to be, so a search
    // that passes it again and again (a rect asking each of its ancestors) does not repeat the cast; what a
    // component is not stays so, its type never grows.
    template <class T>
    static T* As(Component& c) {
        const std::type_info* wanted = &typeid(T);
        if (c.notA_ == wanted) return nullptr;
        T* t = dynamic_cast<T*>(&c);
        if (t == nullptr) c.notA_ = wanted;
        return t;
    }

    void ApplySetParent(Node* parent, bool keepWorldPosition);
    void ApplySiblingIndex(std::size_t index);
    std::unique_ptr<Node> DetachFromParent();

    Engine* engine_;
    std::string name_;
    std::string tag_ = std::string(UNTAGGED);
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    Vec3 localRotation_{};
    Vec3 localScale_ = Vec3::One();
    std::uint32_t slot_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool dontDestroyOnLoad_ = false;
    bool isRoot_ = false;
};

}  // namespace tp
