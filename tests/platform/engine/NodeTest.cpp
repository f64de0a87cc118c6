/*
 * Exercises the node tree: activation, lookups, transforms, reparenting, destruction, handles and
 * copying. Tests on the NodeTree fixture share a small tree with a Recorder on its nodes and
 * mostly compare the hooks that a change triggers; the others build an engine of their own.
 * Changes to the active state call their hooks at once, whereas destruction is a request that
 * takes effect at the end of a Step. Tests that destroy something therefore step the engine before
 * checking, and use handles or lookups afterwards instead of the old pointers.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/ComponentHandle.h"

namespace tp {
namespace {

using test::Log;
using test::Recorder;

// Builds root with the children a and c, and b under a. Members are initialised in declaration
// order, which matters here: the log must outlive the engine, the engine must exist before root,
// and parents before their children.
class NodeTree : public ::testing::Test {
protected:
    Log log;
    Engine engine;
    Node* root = engine.CreateNode("root");
    Node* a = root->AddChild("a");
    Node* b = a->AddChild("b");
    Node* c = root->AddChild("c");

    void SetUp() override {
        for (Node* n : {root, a, b, c})
            n->AddComponent<Recorder>(log, n->Name());
        // Removes the Awake and OnEnable entries of the setup. No Step has run yet, so the
        // recorders' Start is still pending when a test begins.
        log.Clear();
    }
};

TEST_F(NodeTree, SetActiveFiresHooksOnlyWhereTheHierarchyStateChanges) {
    b->SetActive(false);
    EXPECT_EQ(log.Joined(), "b.OnDisable");
    log.Clear();

    a->SetActive(false);  // b was already inactive
    EXPECT_EQ(log.Joined(), "a.OnDisable");
    EXPECT_FALSE(b->ActiveInHierarchy());
    log.Clear();

    b->SetActive(true);  // own flag on, still hidden under a
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(b->ActiveInHierarchy());
    EXPECT_EQ(log.Joined(), "");

    a->SetActive(true);
    EXPECT_EQ(log.Joined(), "a.OnEnable b.OnEnable");
    log.Clear();

    root->SetActive(false);
    // Hooks go from parent to child, and a's subtree is finished before its sibling c.
    EXPECT_EQ(log.Joined(), "root.OnDisable a.OnDisable b.OnDisable c.OnDisable");
    for (Node* n : {root, a, b, c})
        EXPECT_FALSE(n->ActiveInHierarchy());
}

TEST_F(NodeTree, HooksSeeTheWholeSubtreeInItsNewState) {
    // Sits on a and looks at b from inside OnDisable. As a's hook runs before b's, seeing b
    // inactive means the state of the subtree was updated before the first hook was called.
    struct Checker : Component {
        Node* other = nullptr;
        // Starts as true so that the test also fails if OnDisable is never called.
        bool sawOtherActive = true;
        void OnDisable() override { sawOtherActive = other->ActiveInHierarchy(); }
    };
    auto* check = a->AddComponent<Checker>();
    check->other = b;
    a->SetActive(false);
    EXPECT_FALSE(check->sawOtherActive);
}

TEST_F(NodeTree, AwakeWaitsForTheFirstActivation) {
    Node* hidden = root->AddChild("hidden");
    // Has to come before AddComponent: on an active node Awake and OnEnable would run at once,
    // inside that call.
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(log, "h");
    EXPECT_EQ(log.Joined(), "");
    hidden->SetActive(true);
    EXPECT_EQ(log.Joined(), "h.Awake h.OnEnable");
}

TEST_F(NodeTree, FindsByNamePathTagAndType) {
    b->SetTag("Player");
    c->SetTag("Player");
    EXPECT_EQ(root->FindChild("a"), a);
    EXPECT_EQ(root->FindChild("b"), nullptr);  // not a direct child
    EXPECT_EQ(root->FindChild("a/b"), b);
    EXPECT_EQ(root->FindChild("a/x"), nullptr);
    // Find searches at any depth, whereas FindChild takes a direct child's name or a path with
    // slashes.
    EXPECT_EQ(root->Find("b"), b);
    EXPECT_EQ(engine.Find("c"), c);
    EXPECT_EQ(engine.FindPath("root/a/b"), b);
    EXPECT_EQ(b->Path(), "root/a/b");
    // Both b and c carry the tag. The first in tree order wins, and a's subtree comes before c.
    EXPECT_EQ(engine.FindWithTag("Player"), b);
    EXPECT_EQ(engine.FindAllWithTag("Player"), (std::vector<Node*>{b, c}));

    a->SetActive(false);
    EXPECT_EQ(root->Find("b"), b);  // names find inactive nodes
    // b is still active by its own flag but hidden under a, so a tag search skips it unless
    // inactive nodes are asked for.
    EXPECT_EQ(engine.FindAllWithTag("Player"), (std::vector<Node*>{c}));
    EXPECT_EQ(engine.FindAllWithTag("Player", true), (std::vector<Node*>{b, c}));
    EXPECT_EQ(root->GetComponentInChildren<Recorder>()->name_, "root");
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);  // root and c
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 4u);
    // The search upwards begins at the node itself, and finds b's own recorder although b is
    // inactive in the hierarchy at this point.
    EXPECT_EQ(b->GetComponentInParent<Recorder>()->name_, "b");
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 2u);
}

// A tag search ends at once when no node carries the tag: what it knows must follow every way a tag comes and goes.
TEST_F(NodeTree, TagSearchesFollowRetaggingCopiesAndDestruction) {
    EXPECT_EQ(engine.FindWithTag("Player", true), nullptr);
    b->SetTag("Player");
    b->SetTag("Player");  // the same tag again is still one node
    EXPECT_EQ(engine.FindWithTag("Player", true), b);
    // The copy gets its tag without a SetTag call from the test, so copying has to register the
    // tag as well.
    Node* copy = engine.Instantiate(*b, c);
    EXPECT_EQ(copy->Tag(), "Player");
    EXPECT_EQ(engine.FindAllWithTag("Player", true), (std::vector<Node*>{b, copy}));
    // Takes "Player" away from b while the copy still carries it: the search must lose b but may
    // not conclude that the tag is gone.
    b->SetTag("Dealer");
    EXPECT_EQ(engine.FindAllWithTag("Player", true), (std::vector<Node*>{copy}));
    EXPECT_EQ(engine.FindWithTag("Dealer", true), b);
    engine.Destroy(copy);
    // Destroy only marks the copy; the tag disappears when the end of this Step removes the node.
    engine.Step(0.016);
    EXPECT_EQ(engine.FindWithTag("Player", true), nullptr);
    engine.Destroy(a);  // b goes with its parent
    engine.Step(0.016);
    EXPECT_EQ(engine.FindWithTag("Dealer", true), nullptr);
    c->SetTag("Dealer");
    EXPECT_EQ(engine.FindWithTag("Dealer", true), c);
    c->SetTag(std::string(Node::UNTAGGED));
    EXPECT_EQ(engine.FindWithTag("Dealer", true), nullptr);
    // For a search, the untagged state is a tag like others; root is the first node in tree order
    // that has it.
    EXPECT_EQ(engine.FindWithTag(Node::UNTAGGED, true), root);
}

struct Shape : Component {};
// Derived from Shape, so a lookup for the base type has to find it; Caption is the unrelated type
// that produces the misses.
struct Circle : Shape {};
struct Caption : Component {};

// A component remembers a type it is not; every other question about it must still be answered afresh.
TEST_F(NodeTree, ComponentLookupsAfterMissesStillFindEveryKind) {
    Node* n = root->AddChild("n");
    auto* circle = n->AddComponent<Circle>();
    EXPECT_EQ(n->GetComponent<Caption>(), nullptr);
    // Asked twice because the second question may be answered from the remembered miss, which is a
    // different path from the first.
    EXPECT_EQ(n->GetComponent<Caption>(), nullptr);
    EXPECT_EQ(n->GetComponent<Shape>(), circle);
    EXPECT_EQ(n->GetComponent<Circle>(), circle);
    // Adding a component must make the earlier misses for this type void, or the next lookup would
    // still return null.
    auto* caption = n->AddComponent<Caption>();
    EXPECT_EQ(n->GetComponent<Caption>(), caption);
    EXPECT_EQ(n->GetComponents<Shape>(), (std::vector<Shape*>{circle}));
    EXPECT_EQ(root->GetComponentsInChildren<Caption>(), (std::vector<Caption*>{caption}));
    EXPECT_EQ(n->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(n->GetComponent<Shape>(), circle);
}

TEST_F(NodeTree, WorldTransformComposesThroughParents) {
    root->SetLocalPosition({100, 50, 0});
    root->SetLocalScale({2, 2, 1});
    a->SetLocalRotation({0, 0, 90});
    a->SetLocalPosition({10, 0, 0});
    b->SetLocalPosition({5, 0, 0});
    // For a: 100 + 2 * 10 = 120 and y stays at root's 50. For b: (5, 0) turned by 90 degrees is
    // (0, 5), plus a's offset gives (10, 5), doubled (20, 10), and moved by root (120, 60).
    const Vec3 wa = a->WorldPosition();
    EXPECT_NEAR(wa.x, 120, 1e-4);
    EXPECT_NEAR(wa.y, 50, 1e-4);
    const Vec3 wb = b->WorldPosition();  // rotated 90 degrees, then doubled
    EXPECT_NEAR(wb.x, 120, 1e-4);
    EXPECT_NEAR(wb.y, 60, 1e-4);
    EXPECT_EQ(b->WorldScale(), Vec3(2, 2, 1));
    EXPECT_EQ(b->WorldRotation().z, 90);

    // Needs the parent chain inverted. World (0, 0) is (-50, -25) in root's space, (-60, -25) from
    // a, and after undoing the rotation b's local position is (-25, 60).
    b->SetWorldPosition({0, 0, 0});
    const Vec3 back = b->WorldPosition();
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    // The local position has to change for the world position to stay: c adds no transform of its
    // own, so under root's scale of 2 it becomes (-50, -25).
    b->SetParent(c);  // keeps its world position
    EXPECT_EQ(b->Parent(), c);
    EXPECT_NEAR(b->WorldPosition().x, 0, 1e-4);
    EXPECT_NEAR(b->WorldPosition().y, 0, 1e-4);
}

TEST_F(NodeTree, SetParentDuringAWalkWaitsForItsEnd) {
    // Asks for a new parent during the update walk and reads the parent back at once. Applying the
    // move there would alter child lists that the walk is going through, so it is held back until
    // the walk ends.
    struct Mover : Component {
        Node* to = nullptr;
        Node* seenParent = nullptr;
        void Update() override {
            GetNode().SetParent(to);
            seenParent = GetNode().Parent();
        }
    };
    Node* mover = a->AddChild("mover");
    auto* m = mover->AddComponent<Mover>();
    m->to = c;
    engine.Step(0.1);
    EXPECT_EQ(m->seenParent, a);  // not yet moved inside the walk
    EXPECT_EQ(mover->Parent(), c);
    EXPECT_EQ(c->FindChild("mover"), mover);
    EXPECT_EQ(a->FindChild("mover"), nullptr);
}

TEST_F(NodeTree, ReparentingUnderAnInactiveParentDisables) {
    c->SetActive(false);
    log.Clear();
    // No walk is in progress, so the move and its hook happen inside this call; no Step is needed.
    b->SetParent(c);
    EXPECT_EQ(log.Joined(), "b.OnDisable");
    EXPECT_FALSE(b->ActiveInHierarchy());
}

TEST_F(NodeTree, RefusesACycle) {
    std::vector<std::string> errors;
    engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    // b is a's child, so this would make a its own ancestor and cut both off from root. The call
    // leaves the tree as it was and reports through the error sink instead of throwing.
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(NodeTree, SiblingOrder) {
    Node* d = root->AddChild("d");
    // Indices count from zero: a is 0, c is 1 and d is appended as 2.
    EXPECT_EQ(d->SiblingIndex(), 2u);
    d->SetAsFirstSibling();
    EXPECT_EQ(root->Child(0), d);
    EXPECT_EQ(root->Child(1), a);
    d->SetAsLastSibling();
    EXPECT_EQ(root->Child(2), d);
}

TEST_F(NodeTree, DestructionIsDeferredToTheEndOfTheFrame) {
    // Taken while the nodes exist, because a and b are dangling pointers after the destroying
    // frame; only the handles may be asked then.
    const NodeHandle ha = a->Handle();
    const NodeHandle hb = b->Handle();
    // Gets the recorders' Start out of the way, so that it cannot show up in the frame under test.
    engine.Step(0.1);
    log.Clear();
    struct Killer : Component {
        Node* victim = nullptr;
        bool victimStillThere = false;
        void Update() override {
            if (!victim) return;
            victim->Destroy();
            victimStillThere = GetEngine().Find("b") != nullptr;
            // Cleared after one request; a later Update would otherwise use a pointer to a node
            // that is gone.
            victim = nullptr;
        }
    };
    auto* k = c->AddComponent<Killer>();
    // The victim is still null, so this frame's Update returns early.
    engine.Step(0.1);  // Killer starts
    k->victim = a;
    for (auto* r : engine.FindObjectsOfType<Recorder>())
        r->recordUpdates = false;
    log.Clear();
    engine.Step(0.1);
    EXPECT_TRUE(k->victimStillThere);
    // The whole subtree is disabled before the first OnDestroy, with the parent ahead of the child
    // in both passes.
    EXPECT_EQ(log.Joined(), "a.OnDisable b.OnDisable a.OnDestroy b.OnDestroy");
    EXPECT_FALSE(ha.IsAlive());
    EXPECT_FALSE(hb.IsAlive());
    EXPECT_EQ(root->FindChild("a"), nullptr);
    EXPECT_EQ(engine.NodeCount(), 2u);
}

TEST_F(NodeTree, DestroyingAComponentKeepsItsNode) {
    auto* extra = a->AddComponent<Recorder>(log, "extra");
    log.Clear();
    extra->Destroy();
    EXPECT_TRUE(extra->IsDestroyRequested());
    engine.Step(0.1);
    EXPECT_EQ(a->GetComponents<Recorder>().size(), 1u);
    // Searched for instead of compared, since the fixture's recorders write their own entries in
    // this Step. The two hooks must still stand next to each other.
    EXPECT_NE(log.Joined().find("extra.OnDisable extra.OnDestroy"), std::string::npos);
    // The component was marked before its first frame, so it never gets an Update.
    EXPECT_EQ(log.Joined().find("extra.Update"), std::string::npos);
}

TEST(NodeHandles, ResolveUntilDestroyedAndAfterTheEngineIsGone) {
    NodeHandle h;
    // Lives outside the engine's block so that it can be asked after the engine is destroyed; it
    // must then answer null.
    NodeHandle reused;
    {
        Engine engine;
        Node* n = engine.CreateNode("n");
        h = n->Handle();
        EXPECT_EQ(h.Get(), n);
        n->Destroy();
        // A frame of zero length still carries out pending destruction.
        engine.Step(0);
        EXPECT_EQ(h.Get(), nullptr);
        Node* m = engine.CreateNode("m");  // may reuse the slot, with a new generation
        reused = m->Handle();
        EXPECT_EQ(h.Get(), nullptr);
        EXPECT_EQ(reused.Get(), m);
    }
    EXPECT_EQ(reused.Get(), nullptr);
    EXPECT_TRUE(NodeHandle{}.IsNull());
    EXPECT_FALSE(NodeHandle{}.IsAlive());
}

TEST(ComponentHandles, ResolveUntilTheComponentOrItsNodeGoes) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    // Recorders made without arguments have no log and stay silent; this test needs just the
    // components' lifetimes.
    auto* first = n->AddComponent<Recorder>();
    auto* second = n->AddComponent<Recorder>();
    ComponentHandle<Recorder> h1(first);
    ComponentHandle<Recorder> h2(second);
    EXPECT_EQ(h1.Get(), first);
    EXPECT_EQ(h2.Get(), second);
    first->Destroy();
    engine.Step(0);
    EXPECT_EQ(h1.Get(), nullptr);
    EXPECT_EQ(h2.Get(), second);
    n->AddComponent<Recorder>();  // may take the freed address; the serial tells them apart
    EXPECT_EQ(h1.Get(), nullptr);
    // Takes the remaining components along, so h2 must stop resolving although second was never
    // destroyed by name.
    n->Destroy();
    engine.Step(0);
    EXPECT_FALSE(h2.IsAlive());
    EXPECT_FALSE(ComponentHandle<Recorder>{}.IsAlive());
}

TEST(DestroyChildren, EmptiesAListAtTheEndOfTheFrame) {
    Engine engine;
    Node* list = engine.CreateNode("list");
    for (int i = 0; i < 5; ++i)
        list->AddChild("row");
    list->DestroyChildren();
    // Marked rows still count as children until the end of the frame.
    EXPECT_EQ(list->ChildCount(), 5u);
    list->AddChild("fresh");  // made after the call: kept
    engine.Step(0);
    ASSERT_EQ(list->ChildCount(), 1u);
    EXPECT_EQ(list->Child(0)->Name(), "fresh");
}

// A component holding a reference into its own subtree, fixed up on copy.
class Pointer : public CloneableComponent<Pointer> {
public:
    // Not owned. A plain copy of this pointer would still refer to the original subtree, hence the
    // mapping in OnCloned.
    Node* target = nullptr;
    int value = 0;
    // Holds -1 until Awake runs, which tells "not woken" apart from "woken with value 0".
    int awakeSawValue = -1;
    // Map turns a node of the copied subtree into its counterpart in the copy and returns a node
    // outside it unchanged; the test below checks both cases.
    void OnCloned(const CloneMap& map) override { target = map.Map(target); }

protected:
    void Awake() override { awakeSawValue = value; }
};

// Not derived from CloneableComponent, so Instantiate leaves it out of the copy and reports one
// error, while the rest of the node is still copied.
struct NotCopyable : Component {};

TEST(Instantiate, CopiesTheSubtreeWithComponentsAndFixesReferences) {
    Engine engine;
    std::vector<std::string> errors;
    engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    Node* outside = engine.CreateNode("outside");
    Node* tmpl = engine.CreateNode("Chip");
    tmpl->SetActive(false);  // templates usually sit hidden
    tmpl->SetTag("Chip");
    tmpl->SetLocalPosition({1, 2, 3});
    Node* label = tmpl->AddChild("Label");
    Node* hiddenChild = tmpl->AddChild("Hidden");
    hiddenChild->SetActive(false);
    auto* inner = tmpl->AddComponent<Pointer>();
    inner->target = label;
    inner->value = 7;
    auto* outer = label->AddComponent<Pointer>();
    outer->target = outside;
    tmpl->AddComponent<NotCopyable>();

    Node* parent = engine.CreateNode("parent");
    // The template's own inactive flag is copied too, so nothing in the new subtree wakes yet.
    Node* copy = engine.Instantiate(*tmpl, parent);
    EXPECT_EQ(copy->Parent(), parent);
    EXPECT_EQ(copy->Name(), "Chip");
    EXPECT_EQ(copy->Tag(), "Chip");
    EXPECT_EQ(copy->LocalPosition(), Vec3(1, 2, 3));
    EXPECT_FALSE(copy->ActiveSelf());
    // Awake of the copied components runs here, after the fields were copied, which is why
    // awakeSawValue turns out as 7.
    copy->SetActive(true);
    ASSERT_EQ(copy->ChildCount(), 2u);
    EXPECT_FALSE(copy->FindChild("Hidden")->ActiveSelf());

    auto* copiedInner = copy->GetComponent<Pointer>();
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner, inner);
    EXPECT_EQ(copiedInner->target, copy->FindChild("Label"));  // mapped into the copy
    EXPECT_EQ(copiedInner->value, 7);
    EXPECT_EQ(copiedInner->awakeSawValue, 7);
    EXPECT_EQ(copy->FindChild("Label")->GetComponent<Pointer>()->target, outside);  // outside: unchanged
    EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);
    // The one error comes from the NotCopyable component.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(inner->awakeSawValue, -1);  // the hidden template never woke

    // The vector is the wanted world position; without a parent the copy becomes a root node.
    Node* placed = engine.Instantiate(*label, nullptr, Vec3(9, 9, 0));
    EXPECT_EQ(placed->Parent(), nullptr);
    EXPECT_EQ(placed->WorldPosition(), Vec3(9, 9, 0));
}

TEST(Instantiate, CopyingANodeUnderItselfCopiesOnce) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    n->AddChild("x");
    // The copy becomes a child of the very node being copied. If it showed up in the child list
    // while that list was being copied, it would contain itself; instead n ends with x and the
    // copy, and the copy with x alone.
    Node* copy = engine.Instantiate(*n, n);
    EXPECT_EQ(n->ChildCount(), 2u);
    EXPECT_EQ(copy->ChildCount(), 1u);
}

TEST(BuildScope, DefersAwakeUntilFieldsAreSet) {
    Engine engine;
    Pointer* p = nullptr;
    {
        // While the scope is open, Awake is held back, even though the node is active. Without it
        // Awake would run inside AddComponent and see value as 0 instead of 42.
        Engine::BuildScope scope(engine);
        p = engine.CreateNode("n")->AddComponent<Pointer>();
        p->value = 42;
        EXPECT_EQ(p->awakeSawValue, -1);
    }
    EXPECT_EQ(p->awakeSawValue, 42);
}

}  // namespace
}  // namespace tp
