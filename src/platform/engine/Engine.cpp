/*
 * Runs the frame loop over a tree of nodes under one root and turns changes of state into
 * component hooks. Step fixes the order: clock, queued tasks, starts, updates, timed calls,
 * routines, systems, late updates, then destruction and scene changes. Outside destruction,
 * Refresh is the one place that decides on Awake, OnEnable and OnDisable. Hooks can change the
 * tree while it is being walked, so the walks go by index, destruction is marked and queued, and
 * queued moves wait until the outermost walk ends.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/engine/CloneMap.h"
#include "platform/engine/NodeRegistry.h"

namespace tp {

namespace {
// Blanks the slot instead of erasing it, so an index loop over the list, such as the one in
// RunStarts, keeps its positions.
template <class T>
void NullOut(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) *it = nullptr;
}
}  // namespace

Engine::Engine() : registry_(std::make_shared<NodeRegistry>()), scenes_(*this), timedCalls_(*this), routines_(*this) {
    root_.reset(new Node(*this, ""));
    root_->isRoot_ = true;
}

Engine::~Engine() {
    tearingDown_ = true;
    // Hooks run as on a scene change, so instances clear themselves and owners hear OnDestroy.
    for (int pass = 0; pass < 4 && !root_->children_.empty(); ++pass) {
        // Nodes kept by DontDestroyOnLoad go too. A hook may create new top-level nodes, which the
        // next pass takes; the limit of four ends a chain that keeps respawning.
        for (auto& child : root_->children_)
            Destroy(child.get());
        ProcessDestruction();
    }
    routines_.StopEverything();
    // Component destructors call Forget, so nodes are freed while the schedulers and lists still
    // exist.
    root_->children_.clear();
    systems_.clear();
    root_.reset();
}

void Engine::ReportError(const std::string& message) {
    if (errorSink_) {
        errorSink_(message);
    } else {
        std::cerr << "[engine] " << message << '\n';
    }
}

// ---------------------------------------------------------------- frame

void Engine::Step(double realSeconds) {
    if (inFrame_) {
        ReportError("Step called from inside a frame; ignored");
        return;
    }
    inFrame_ = true;
    clock_.Advance(realSeconds);

    queue_.Drain([this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            ReportError(std::string("main-thread task: ") + ex.what());
        } catch (...) {
            ReportError("main-thread task: unknown exception");
        }
    });

    RunStarts();

    BeginWalk();
    WalkUpdate(*root_, false);
    EndWalk();

    timedCalls_.Tick();
    routines_.Tick();

    for (std::size_t i = 0; i < systems_.size(); ++i) {  // NOLINT(modernize-loop-convert): hooks may append
        EngineSystem* sys = systems_[i].second.get();
        Guard("system", [sys] { sys->Tick(); });
    }

    BeginWalk();
    WalkUpdate(*root_, true);
    EndWalk();

    ProcessDestruction();
    scenes_.ApplyPending();
    inFrame_ = false;
}

void Engine::RunFor(double seconds, double fps) {
    if (!(fps > 0.0)) return;
    // Rounded to whole frames: 0.5 s at 30 fps gives 15 steps, and 0.01 s at 60 fps (0.6) gives
    // one.
    const auto frames = static_cast<long long>(std::llround(seconds * fps));
    const double dt = 1.0 / fps;
    for (long long i = 0; i < frames; ++i)
        Step(dt);
}

bool Engine::RunUntil(const std::function<bool()>& predicate, double maxSeconds, double fps) {
    if (!(fps > 0.0)) return false;
    const auto frames = static_cast<long long>(std::llround(maxSeconds * fps));
    const double dt = 1.0 / fps;
    // The predicate is asked only after a step, so a time that rounds to 0 frames returns false
    // without asking.
    for (long long i = 0; i < frames; ++i) {
        Step(dt);
        if (predicate()) return true;
    }
    return false;
}

void Engine::RunStarts() {
    BeginWalk();
    // Counted before the loop: a component enabled by one of these Starts lands behind the first n
    // and waits for the next frame. With 3 queued and a fourth added meanwhile, slots 0 to 2 are
    // erased and the fourth moves to slot 0.
    const std::size_t n = startList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = startList_[i];
        if (c == nullptr) continue;
        startList_[i] = nullptr;
        c->inStartList_ = false;
        // One that was disabled since is dropped here; Refresh queues it again when it comes back,
        // as started_ is still false.
        if (c->live_ && !c->started_ && !c->destroyRequested_) {
            c->started_ = true;
            Guard("Start", [c] { c->Start(); });
        }
    }
    startList_.erase(startList_.begin(), startList_.begin() + static_cast<std::ptrdiff_t>(n));
    EndWalk();
}

void Engine::WalkUpdate(Node& node, bool late) {
    if (!node.activeInHierarchy_ || node.destroyRequested_) return;
    for (std::size_t i = 0; i < node.components_.size(); ++i) {  // NOLINT(modernize-loop-convert): hooks may append
        Component* c = node.components_[i].get();
        // A component added during the walk may be reached, but is skipped because its started_ is
        // still false.
        if (!c->live_ || !c->started_ || c->destroyRequested_) continue;
        if (late) {
            Guard("LateUpdate", [c] { c->LateUpdate(); });
        } else {
            Guard("Update", [c] { c->Update(); });
        }
    }
    for (std::size_t i = 0; i < node.children_.size(); ++i)  // NOLINT(modernize-loop-convert): hooks may append
        WalkUpdate(*node.children_[i], late);
}

// Only the outermost walk applies moves. A hook inside Update can start a nested walk, for example
// through PropagateActive, while the outer one still holds indices into child lists.
void Engine::EndWalk() {
    if (--walkDepth_ == 0 && !pendingMoves_.empty()) ApplyMoves();
}

// ---------------------------------------------------------------- component state

void Engine::NotifyAttached(Component& c) {
    Refresh(c);
}

// Compares the state a component should have with live_, the state its hooks were last told, and
// does nothing when both agree. Awake does not depend on enabled_: a disabled component on an
// active node gets Awake but no OnEnable.
void Engine::Refresh(Component& c) {
    if (c.destroyed_ || c.node_ == nullptr) return;
    if (!c.awoken_) {
        if (!c.node_->activeInHierarchy_ || c.destroyRequested_) return;
        // Inside a build scope Awake waits, so that it finds the whole structure in place;
        // EndBuildScope comes back here.
        if (buildDepth_ > 0) {
            if (!c.queuedForAwake_) {
                c.queuedForAwake_ = true;
                awakeQueue_.push_back(&c);
            }
            return;
        }
        if (!c.ClaimFirstInstance()) {
            if (c.DuplicateDestroysNode()) {
                Destroy(c.node_);
            } else {
                Destroy(&c);
            }
            return;
        }
        // Set before the hook: a SetEnabled made inside Awake re-enters Refresh, which must not
        // call Awake again.
        c.awoken_ = true;
        Guard("Awake", [&c] { c.Awake(); });
    }
    // Read after Awake, which may have disabled the component or its node.
    const bool want = c.node_->activeInHierarchy_ && c.enabled_ && !c.destroyed_;
    if (want && !c.live_) {
        c.live_ = true;
        Guard("OnEnable", [&c] { c.OnEnable(); });
        // OnEnable may have disabled the component again, so live_ is tested once more.
        if (!c.started_ && c.live_) RequestStart(c);
    } else if (!want && c.live_) {
        c.live_ = false;
        StopOwned(c, false);
        Guard("OnDisable", [&c] { c.OnDisable(); });
    }
}

void Engine::RequestStart(Component& c) {
    if (c.inStartList_) return;
    c.inStartList_ = true;
    startList_.push_back(&c);
}

void Engine::EndBuildScope() {
    if (--buildDepth_ > 0) return;
    while (!awakeQueue_.empty()) {
        std::vector<Component*> batch;
        // Swapped out because an Awake can open its own scope, for example by Instantiate, and
        // that scope fills and drains awakeQueue_ while this batch is still being read.
        batch.swap(awakeQueue_);
        for (Component* c : batch) {
            if (c == nullptr) continue;
            c->queuedForAwake_ = false;
            Refresh(*c);
        }
    }
}

void Engine::StopOwned(Component& c, bool timedCallsToo) {
    if (c.routineCount_ > 0) routines_.StopAll(&c);
    if (timedCallsToo && c.timedCallCount_ > 0) timedCalls_.CancelAll(&c);
}

// Removes the lists' raw pointers to the component before it is freed. It runs after OnDestroy and
// again from the destructor, where the cleared flags leave little to do.
void Engine::Forget(Component& c) {
    if (c.inStartList_) NullOut(startList_, &c);
    if (c.queuedForAwake_) NullOut(awakeQueue_, &c);
    if (c.destroyRequested_) NullOut(componentsToDestroy_, &c);
    c.inStartList_ = c.queuedForAwake_ = false;
    StopOwned(c, true);
}

// ---------------------------------------------------------------- active state

void Engine::PropagateActive(Node& node) {
    BeginWalk();
    // All flags in the subtree are settled before the first hook runs, so a hook sees the final
    // state of the nodes around it.
    std::vector<Node*> changed;
    struct Walker {
        std::vector<Node*>& changed;
        void Visit(Node& n, bool parentActive) {
            const bool v = parentActive && n.activeSelf_;
            // An unchanged node ends the descent, since its descendants' flags depend only on it
            // and their own activeSelf_. Activating a parent therefore touches nothing below a
            // child that is itself switched off.
            if (v == n.activeInHierarchy_) return;
            n.activeInHierarchy_ = v;
            changed.push_back(&n);
            for (auto& child : n.children_)
                Visit(*child, v);
        }
    };
    const bool parentActive = node.parent_ == nullptr || node.parent_->activeInHierarchy_;
    Walker{changed}.Visit(node, parentActive);
    // Refresh reads the flags anew, so if a hook has switched a later node back, that node's
    // components get no hook.
    for (Node* n : changed)
        for (std::size_t i = 0; i < n->components_.size(); ++i)  // NOLINT(modernize-loop-convert): hooks may append
            Refresh(*n->components_[i]);
    EndWalk();
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    BeginWalk();
    WalkPause(*root_, paused);
    EndWalk();
}

void Engine::WalkPause(Node& node, bool paused) {
    if (!node.activeInHierarchy_) return;
    for (std::size_t i = 0; i < node.components_.size(); ++i) {  // NOLINT(modernize-loop-convert): hooks may append
        Component* c = node.components_[i].get();
        if (c->live_) Guard("OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
    for (std::size_t i = 0; i < node.children_.size(); ++i)  // NOLINT(modernize-loop-convert): hooks may append
        WalkPause(*node.children_[i], paused);
}

// ---------------------------------------------------------------- nodes

Node* Engine::CreateNode(std::string name, Node* parent) {
    Node* p = parent ? parent : root_.get();
    std::unique_ptr<Node> node(new Node(*this, std::move(name)));
    node->parent_ = p;
    node->activeInHierarchy_ = p->activeInHierarchy_;
    Node* raw = node.get();
    p->children_.push_back(std::move(node));
    return raw;
}

Node* Engine::CloneSubtree(const Node& original, Node* parent, CloneMap& map, std::vector<Component*>& made) {
    // Counts are taken first: copying a node under itself must not copy the copy.
    const std::size_t componentCount = original.components_.size();
    const std::size_t childCount = original.children_.size();
    Node* copy = CreateNode(original.name_, parent);
    copy->SetTag(original.tag_);
    copy->localPosition_ = original.localPosition_;
    copy->localRotation_ = original.localRotation_;
    copy->localScale_ = original.localScale_;
    copy->activeSelf_ = original.activeSelf_;
    // Set before the children are made, because the recursive call derives each child's flag from
    // its parent's.
    copy->activeInHierarchy_ = original.activeSelf_ && copy->parent_->activeInHierarchy_;
    map.Add(&original, copy);
    for (std::size_t i = 0; i < componentCount; ++i) {
        const Component& c = *original.components_[i];
        if (c.destroyed_) continue;
        std::unique_ptr<Component> clone = c.Clone();
        if (!clone) {
            ReportError("Instantiate: component " + std::string(c.TypeName()) + " of " + original.name_ +
                        " cannot be copied");
            continue;
        }
        made.push_back(copy->AttachComponent(std::move(clone)));
    }
    for (std::size_t i = 0; i < childCount; ++i)
        CloneSubtree(*original.children_[i], copy, map, made);
    return copy;
}

Node* Engine::Instantiate(const Node& original, Node* parent) {
    // Holds back Awake until OnCloned has run on the copied components. If another scope is
    // already open, Awake waits for that outer one to end.
    BuildScope scope(*this);
    CloneMap map;
    std::vector<Component*> made;
    Node* copy = CloneSubtree(original, parent ? parent : root_.get(), map, made);
    // Map searches by bisection, so the pairs must be sorted before the first OnCloned.
    map.Seal();
    for (Component* c : made)
        Guard("OnCloned", [c, &map] { c->OnCloned(map); });
    return copy;
}

Node* Engine::Instantiate(const Node& original, Node* parent, Vec3 worldPosition) {
    Node* copy = Instantiate(original, parent);
    copy->SetWorldPosition(worldPosition);
    return copy;
}

void Engine::Destroy(Node* node) {
    if (node == nullptr || node->isRoot_ || node->destroyRequested_) return;
    node->destroyRequested_ = true;
    // A handle, because the node may be freed with an ancestor before its turn; the handle then
    // gives nullptr.
    nodesToDestroy_.push_back(node->Handle());
}

void Engine::Destroy(Component* component) {
    if (component == nullptr || component->destroyRequested_ || component->destroyed_) return;
    component->destroyRequested_ = true;
    // A raw pointer, which Forget blanks if the component is freed first with its node.
    componentsToDestroy_.push_back(component);
}

void Engine::DontDestroyOnLoad(Node* node) {
    if (node == nullptr) return;
    // DestroyScene looks at the flag only on top-level nodes, so a nested one is moved up first.
    if (node->Parent() != nullptr) node->SetParent(nullptr, true);
    node->dontDestroyOnLoad_ = true;
}

void Engine::ProcessDestruction() {
    // Hooks may destroy more, so this runs until both lists stay empty. Each list is swapped out
    // because those calls push onto it.
    while (!nodesToDestroy_.empty() || !componentsToDestroy_.empty()) {
        std::vector<Component*> components;
        components.swap(componentsToDestroy_);
        for (Component* c : components) {
            if (c == nullptr) continue;
            c->destroyRequested_ = false;  // it is no longer in the list
            DestroyComponentNow(*c);
        }
        std::vector<NodeHandle> nodes;
        nodes.swap(nodesToDestroy_);
        for (const NodeHandle& h : nodes)
            if (Node* n = h.Get()) DestroyNow(*n);
    }
}

void Engine::CollectForDestroy(Node& node, std::vector<Component*>& out) {
    for (auto& c : node.components_)
        if (!c->destroyed_) out.push_back(c.get());
    for (auto& child : node.children_)
        CollectForDestroy(*child, out);
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.live_) {
        c.live_ = false;
        StopOwned(c, false);
        Guard("OnDisable", [&c] { c.OnDisable(); });
    }
    // Set before OnDestroy so that Destroy and Invoke calls from that hook are ignored.
    c.destroyed_ = true;
    if (c.awoken_) Guard("OnDestroy", [&c] { c.OnDestroy(); });
    Forget(c);
    Node& node = *c.node_;
    auto it =
        std::find_if(node.components_.begin(), node.components_.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it != node.components_.end()) {
        // Taken out first, so the destructor runs after the erase, when the list no longer holds
        // the component.
        std::unique_ptr<Component> owned = std::move(*it);
        node.components_.erase(it);
    }
}

void Engine::DestroyNow(Node& node) {
    std::vector<Component*> components;
    CollectForDestroy(node, components);
    // Everything in the subtree goes inactive first, then hears OnDestroy.
    for (Component* c : components) {
        if (!c->live_) continue;
        c->live_ = false;
        StopOwned(*c, false);
        Guard("OnDisable", [c] { c->OnDisable(); });
    }
    for (Component* c : components) {
        c->destroyed_ = true;
        if (c->awoken_) Guard("OnDestroy", [c] { c->OnDestroy(); });
        Forget(*c);
    }
    std::unique_ptr<Node> owned = node.DetachFromParent();
    // owned (with its subtree) is freed here; component destructors find nothing left to cancel.
}

void Engine::DestroyScene() {
    // Destroy only marks and queues, so the child list does not change under this loop; the hooks
    // run in the call after it.
    for (auto& child : root_->children_)
        if (!child->dontDestroyOnLoad_) Destroy(child.get());
    ProcessDestruction();
}

// ---------------------------------------------------------------- structure changes

void Engine::QueueMove(PendingMove move) {
    pendingMoves_.push_back(std::move(move));
}

void Engine::ApplyMoves() {
    // Applying a move may lead to further ones, so batches are taken until none is left. A move
    // whose node has died meanwhile is skipped.
    while (!pendingMoves_.empty()) {
        std::vector<PendingMove> moves;
        moves.swap(pendingMoves_);
        for (const PendingMove& m : moves) {
            Node* node = m.node.Get();
            if (node == nullptr) continue;
            if (m.isSiblingMove) {
                node->ApplySiblingIndex(m.siblingIndex);
                continue;
            }
            Node* parent = m.toRoot ? root_.get() : m.parent.Get();
            if (parent == nullptr) continue;  // the new parent died before the move
            node->ApplySetParent(parent, m.keepWorld);
        }
    }
}

// ---------------------------------------------------------------- queries

std::size_t Engine::TopLevelCount() const {
    return root_->children_.size();
}

Node* Engine::TopLevel(std::size_t index) const {
    return root_->Child(index);
}

Node* Engine::Find(std::string_view name) const {
    for (auto& child : root_->children_)
        if (Node* n = child->Find(name)) return n;
    return nullptr;
}

Node* Engine::FindPath(std::string_view path) const {
    // For "A/B/C", head is A and FindChild gets B/C. If the first A lacks that path, the next
    // top-level node of the same name is tried.
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (auto& child : root_->children_) {
        if (child->name_ != head) continue;
        if (slash == std::string_view::npos) return child.get();
        if (Node* n = child->FindChild(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

// Keeps how many nodes carry each tag. Entries that reach zero are erased, so presence in the map
// means at least one carrier, which is what MayCarry relies on to spare a walk of the tree. Two
// nodes tagged T count 2, then 1, then the entry is gone.
void Engine::CountTag(std::string_view tag, int change) {
    if (tag == Node::UNTAGGED) return;
    auto it = tagged_.find(tag);
    if (change > 0) {
        if (it == tagged_.end()) it = tagged_.emplace(std::string(tag), 0).first;
        ++it->second;
    } else if (it != tagged_.end() && --it->second == 0) {
        tagged_.erase(it);
    }
}

bool Engine::MayCarry(std::string_view tag) const {
    return tag == Node::UNTAGGED || tagged_.find(tag) != tagged_.end();
}

Node* Engine::FindWithTag(std::string_view tag, bool includeInactive) const {
    if (!MayCarry(tag)) return nullptr;
    for (auto& child : root_->children_)
        if (Node* n = child->FindWithTag(tag, includeInactive)) return n;
    return nullptr;
}

std::vector<Node*> Engine::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<Node*> out;
    if (!MayCarry(tag)) return out;
    for (auto& child : root_->children_)
        child->FindAllWithTag(tag, out, includeInactive);
    return out;
}

std::size_t Engine::NodeCount() const {
    // The root is in the registry as well but is left out of the count.
    return registry_->LiveCount() - 1;
}

}  // namespace tp
