#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineSystem.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Node.h"
#include "platform/engine/NodeHandle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TimedCallScheduler.h"
#include "platform/engine/Vec3.h"

namespace tp {

class NodeRegistry;

// Owns the node tree, the clock, the scenes, the main-thread queue, the timed calls, the routines and the systems
// (tweens). No globals: several engines may live one after another (or side by side) in one process.
//
// One frame, Step(dt):
//   1. the clock advances by dt (scaled by the time scale)
//   2. the main-thread queue is drained
//   3. Start for components enabled before this step
//   4. Update (depth first, parents before children, components in the order they were added)
//   5. timed calls due by now, earliest first
//   6. routines whose wait is over, in start order
//   7. systems (tweens)
//   8. LateUpdate
//   9. deferred destruction (OnDisable, OnDestroy, then the nodes and components are freed)
//  10. scene change
// Drawing is the caller's, after Step.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Step(double realSeconds);
    // Steps round(seconds * fps) frames of 1/fps each.
    void RunFor(double seconds, double fps = 60.0);
    // Steps frames of 1/fps until predicate() holds (checked after each frame) or maxSeconds pass; true if it held.
    bool RunUntil(const std::function<bool()>& predicate, double maxSeconds, double fps = 60.0);

    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }
    SceneManager& Scenes() { return scenes_; }
    MainThreadQueue& Queue() { return queue_; }
    TimedCallScheduler& TimedCalls() { return timedCalls_; }
    RoutineScheduler& Routines() { return routines_; }

    // --- nodes
    // A node under parent, or top-level when parent is nullptr.
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // A copy of the template's subtree (names, tags, active flags, transforms, clonable components) under parent.
    // The copy's components awake after the whole copy exists (see Component::OnCloned).
    Node* Instantiate(const Node& original, Node* parent = nullptr);
    Node* Instantiate(const Node& original, Node* parent, Vec3 worldPosition);
    void Destroy(Node* node);
    void Destroy(Component* component);
    // Makes the node top-level (keeping its world position) and keeps it through scene changes.
    void DontDestroyOnLoad(Node* node);

    std::size_t TopLevelCount() const;
    Node* TopLevel(std::size_t index) const;
    // Among all nodes, depth first through the top-level nodes; inactive ones included.
    Node* Find(std::string_view name) const;
    // "a/b/c" from a top-level node named a.
    Node* FindPath(std::string_view path) const;
    Node* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<Node*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (std::size_t i = 0; i < TopLevelCount(); ++i)
            if (T* t = TopLevel(i)->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (std::size_t i = 0; i < TopLevelCount(); ++i)
            TopLevel(i)->CollectInChildren<T>(out, includeInactive);
        return out;
    }
    std::size_t NodeCount() const;

    // Routines owned by no component (they end with the engine or by StopCoroutine).
    RoutineHandle StartCoroutine(Routine routine) { return routines_.Start(nullptr, std::move(routine)); }
    void StopCoroutine(RoutineHandle handle) { routines_.Stop(handle); }

    // --- app state
    // Calls OnApplicationPause(paused) on every active and enabled component. Stepping goes on either way; the
    // app decides whether to step while in the background.
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return paused_; }

    // --- systems
    template <class T>
    T& System() {
        static_assert(std::is_base_of_v<EngineSystem, T>);
        const void* key = &SystemKey<T>;
        for (auto& [k, sys] : systems_)
            if (k == key) return static_cast<T&>(*sys);
        systems_.emplace_back(key, std::make_unique<T>(*this));
        return static_cast<T&>(*systems_.back().second);
    }

    // --- errors: nothing throws across a hook or a frame; what is caught is reported here (stderr by default).
    using ErrorSink = std::function<void(const std::string&)>;
    void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
    void ReportError(const std::string& message);
    // Runs fn, reporting anything it throws.
    template <class F>
    void Guard(const char* what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportError(std::string(what) + ": " + e.what());
        } catch (...) {
            ReportError(std::string(what) + ": unknown exception");
        }
    }

    // While a BuildScope is open, the Awake and OnEnable of new components wait until the outermost scope closes,
    // so a builder can set a component's fields after AddComponent and before its Awake. Scene builders and
    // Instantiate run in one.
    class BuildScope {
    public:
        explicit BuildScope(Engine& engine) : engine_(engine) { ++engine_.buildDepth_; }
        ~BuildScope() { engine_.EndBuildScope(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& engine_;
    };

    // True while the engine walks the tree (hooks of Start/Update/LateUpdate/pause, active-state propagation).
    bool IsWalking() const { return walkDepth_ > 0; }
    bool InFrame() const { return inFrame_; }

private:
    friend class Node;
    friend class Component;
    friend class SceneManager;

    template <class T>
    static inline char SystemKey = 0;

    // Component state
    void Refresh(Component& c);
    void RequestStart(Component& c);
    void NotifyAttached(Component& c);
    void EndBuildScope();
    void StopOwned(Component& c, bool timedCallsToo);
    // Drops every engine reference to a component that is being freed.
    void Forget(Component& c);

    // Tree walks
    void BeginWalk() { ++walkDepth_; }
    void EndWalk();
    void PropagateActive(Node& node);
    void WalkUpdate(Node& node, bool late);
    void WalkPause(Node& node, bool paused);
    void RunStarts();

    // Structure changes
    struct PendingMove {
        NodeHandle node;
        NodeHandle parent;  // null: top level
        bool toRoot;
        bool keepWorld;
        bool isSiblingMove;
        std::size_t siblingIndex;
    };
    void QueueMove(PendingMove move);
    void ApplyMoves();
    void ProcessDestruction();
    void DestroyNow(Node& node);
    void CollectForDestroy(Node& node, std::vector<Component*>& out);
    void DestroyComponentNow(Component& c);
    void DestroyScene();
    Node* CloneSubtree(const Node& original, Node* parent, CloneMap& map, std::vector<Component*>& made);

    // How many nodes carry each tag but the default one: a search for a tag that no node has ends at once instead
    // of walking the whole tree. First, so it outlives every node.
    std::map<std::string, std::size_t, std::less<>> tagged_;
    void CountTag(std::string_view tag, int change);
    bool MayCarry(std::string_view tag) const;

    std::shared_ptr<NodeRegistry> registry_;
    Clock clock_;
    MainThreadQueue queue_;
    SceneManager scenes_;
    TimedCallScheduler timedCalls_;
    RoutineScheduler routines_;
    std::vector<std::pair<const void*, std::unique_ptr<EngineSystem>>> systems_;
    std::unique_ptr<Node> root_;
    ErrorSink errorSink_;

    std::vector<Component*> startList_;
    std::vector<Component*> awakeQueue_;
    std::vector<NodeHandle> nodesToDestroy_;
    std::vector<Component*> componentsToDestroy_;
    std::vector<PendingMove> pendingMoves_;
    std::uint64_t componentSerial_ = 0;
    int walkDepth_ = 0;
    int buildDepth_ = 0;
    bool inFrame_ = false;
    bool paused_ = false;
    bool tearingDown_ = false;
};

}  // namespace tp
