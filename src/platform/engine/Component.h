#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

namespace tp {

class Clock;
class CloneMap;
class Engine;
class MainThreadQueue;
class Node;
class SceneManager;

// Behaviour attached to a node. The node owns it; the engine calls its hooks:
//   Awake       once, when it exists on a node that is active in the hierarchy (at once when added to an active
//               node, after the builder for scene nodes and after the whole copy for Instantiate)
//   OnEnable    each time it becomes enabled on a node active in the hierarchy (after Awake the first time)
//   Start       once, at the first Start step after it was first enabled: enabled before a frame's Start step
//               (between frames, by a scene builder, in a main-thread task) it starts in that frame; enabled
//               during the Start step or later (Update, routines, ...) it starts in the next frame
//   Update      every frame, once started, while enabled and active
//   LateUpdate  every frame after the tweens, same conditions
//   OnDisable   when it stops being enabled-and-active (also before OnDestroy)
//   OnDestroy   at the end of the frame in which it (or its node) was destroyed, if it was ever awake
//   OnApplicationPause(bool) when the app goes to the background (true) or returns (false), if enabled and active
//
// Routines started by a component end when it is disabled, deactivated or destroyed. Timed calls (Invoke*) keep
// running while it is disabled and end when it is destroyed.
//
// Copies made by Instantiate use Clone(); derive from CloneableComponent<T> to get it by copy construction. The copy
// constructor of Component copies only the enabled flag, never the engine state (node, hooks run, timers, routines).
class Component {
public:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    Node& GetNode() const { return *node_; }
    Node* GetNodePtr() const { return node_; }
    Engine& GetEngine() const { return *engine_; }
    const Clock& GetClock() const;
    SceneManager& GetSceneManager() const;
    MainThreadQueue& GetQueue() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on a node active in the hierarchy (the state in which Update runs).
    bool IsActiveAndEnabled() const { return live_; }
    // It, its node or an ancestor is marked for destruction: it no longer updates, and its timed calls and
    // routines no longer fire.
    bool IsDestroyRequested() const;
    // Its OnDestroy has run; it is freed with the end-of-frame destruction.
    bool IsDestroyed() const { return destroyed_; }
    // Unique within its engine (see ComponentHandle); 0 until attached.
    std::uint64_t Serial() const { return serial_; }

    // Deferred to the end of the frame.
    void Destroy();

    // Timed calls by name, at virtual (scaled) times: a call fires in the first timed-call step (after Update)
    // at which its due time has been reached, so a zero delay made before that step (in Start or Update) fires
    // in the same frame, one made later in the frame (or between frames) in the next. A call made by a timed
    // call waits at least until the next frame. Several due in one long frame fire in due order, and a repeating
    // call fires once for each elapsed period.
    void Invoke(std::string name, double delay, std::function<void()> fn);
    // A period of 0 or less fires once per frame.
    void InvokeRepeating(std::string name, double delay, double period, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Routines owned by this component (see Routine). A routine started on a component that is not active and
    // enabled does not run.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    bool IsCoroutineRunning(RoutineHandle handle) const;

    // A copy for Instantiate, or nullptr when the type cannot be copied (the copy then lacks it; an error is logged).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Called on each copy made by Instantiate before its Awake: a component holding references to nodes (or their
    // components) inside the copied subtree maps them to the copy's nodes here; references outside stay as they are.
    virtual void OnCloned(const CloneMap& map) { (void)map; }

    virtual std::string_view TypeName() const { return "Component"; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }

    // For FirstInstance: false means a first instance of this class already exists; the engine then destroys this
    // one (or its node, when DuplicateDestroysNode() is true) and skips Awake.
    virtual bool ClaimFirstInstance() { return true; }
    virtual bool DuplicateDestroysNode() const { return true; }

private:
    friend class Engine;
    friend class Node;
    friend class RoutineScheduler;
    friend class TimedCallScheduler;

    Node* node_ = nullptr;
    Engine* engine_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool inStartList_ = false;
    bool queuedForAwake_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    std::uint64_t serial_ = 0;
    const std::type_info* notA_ = nullptr;  // see Node::As
    std::uint32_t routineCount_ = 0;
    std::uint32_t timedCallCount_ = 0;
};

// Gives a component type Clone() by copy construction:  class Spin : public CloneableComponent<Spin> { ... };
// A second base can be named to stack helpers:  CloneableComponent<Image, Graphic>.
template <class Derived, class Base = Component>
class CloneableComponent : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace tp
