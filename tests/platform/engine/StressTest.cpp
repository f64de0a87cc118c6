/*
 * Lets components change the node tree at random from inside their own hooks, timers and
 * coroutines, and checks the tree after each frame. Act makes one random change to a node chosen
 * by Pick from a shared list of handles, and CheckTree then walks down from the top-level nodes.
 * The random generator and the handle list are shared by the components and must outlive the
 * engine, since OnDestroy may call Act during teardown.
 */
#include <gtest/gtest.h>

#include <random>

#include "Recorder.h"
#include "platform/engine/ComponentHandle.h"

namespace tp {
namespace {

// A component that changes the world from inside the frame: the engine must keep every walk safe.
class Chaos : public CloneableComponent<Chaos> {
public:
    // Null until the creator fills it in. Where AddComponent is called in mid-frame, a hook that
    // runs inside that call still sees null, which is why the hooks test it first.
    std::mt19937* random = nullptr;
    std::vector<NodeHandle>* all = nullptr;
    int routineSteps = 0;

    Routine Wander() {
        while (true) {
            ++routineSteps;
            if (Roll(20) == 0) Act();
            co_await (Roll(2) == 0 ? NextFrame() : WaitForSeconds(0.03));
        }
    }

protected:
    void Start() override {
        if (random) StartCoroutine(Wander());
    }
    void Update() override {
        if (random && Roll(10) == 0) Act();
    }
    void OnEnable() override {
        if (random && Roll(4) == 0) Invoke("later", 0.05, [this] { Act(); });
    }
    void OnDestroy() override {
        if (random && Roll(3) == 0) Act();
    }

private:
    // Gives 0 to n - 1. The remainder is taken on the unsigned value, so it cannot be negative. n
    // must be above zero, which Pick ensures by testing for an empty list.
    int Roll(int n) { return static_cast<int>((*random)() % static_cast<unsigned>(n)); }
    // The list may hold handles of nodes that died earlier in the frame, so it tries up to four
    // times and may still return null. The result can also be the caller's own node or a relative
    // of it.
    Node* Pick() {
        for (int tries = 0; tries < 4 && !all->empty(); ++tries)
            if (Node* n = (*all)[static_cast<std::size_t>(Roll(static_cast<int>(all->size())))].Get()) return n;
        return nullptr;
    }
    void Act() {
        Node* other = Pick();
        switch (Roll(8)) {
            case 0:
                all->push_back(GetNode().AddChild("spawn")->Handle());
                break;
            case 1:
                if (other) other->Destroy();
                break;
            case 2:
                if (other) other->SetActive(!other->ActiveSelf());
                break;
            case 3:
                if (other) GetNode().SetParent(other);
                break;
            case 4:
                // Copies carry Chaos themselves and can be copied again, so without a ceiling
                // their number could multiply over the frames.
                if (other && GetEngine().NodeCount() < 400) {
                    Node* copy = GetEngine().Instantiate(*other, other->Parent());
                    all->push_back(copy->Handle());
                }
                break;
            case 5:
                if (other) {
                    if (auto* c = other->GetComponent<Chaos>()) c->SetEnabled(!c->IsEnabled());
                }
                break;
            case 6:
                if (other) {
                    auto* c = other->AddComponent<Chaos>();
                    c->random = random;
                    c->all = all;
                }
                break;
            default:
                InvokeRepeating("tick", 0.0, 0.02, [this] { ++routineSteps; });
                break;
        }
    }
};

// The caller passes down whether the parent is active, so the engine's cached answer is compared
// with one worked out along the path. For components the check goes one way: one that says it is
// active needs an active node and its own enabled flag.
void CheckTree(const Node& n, bool parentActive) {
    EXPECT_EQ(n.ActiveInHierarchy(), parentActive && n.ActiveSelf()) << n.Path();
    for (std::size_t i = 0; i < n.ComponentCount(); ++i) {
        const Component* c = n.ComponentAt(i);
        if (!c->IsDestroyed() && c->IsActiveAndEnabled()) {
            EXPECT_TRUE(n.ActiveInHierarchy() && c->IsEnabled()) << n.Path();
        }
    }
    for (std::size_t i = 0; i < n.ChildCount(); ++i) {
        EXPECT_EQ(n.Child(i)->Parent(), &n);
        CheckTree(*n.Child(i), n.ActiveInHierarchy());
    }
}

class Stress : public ::testing::TestWithParam<unsigned> {};

TEST_P(Stress, RandomChangesDuringFramesKeepTheTreeConsistent) {
    std::mt19937 random(GetParam());
    std::vector<NodeHandle> all;
    {
        Engine engine;
        engine.SetErrorSink([](const std::string&) {});  // cycles and the like are refused and reported
        engine.Scenes().RegisterScene("S", [&](Engine& e) {
            for (int i = 0; i < 30; ++i) {
                Node* n = e.CreateNode("n" + std::to_string(i));
                all.push_back(n->Handle());
                auto* c = n->AddComponent<Chaos>();
                c->random = &random;
                c->all = &all;
            }
        });
        engine.Scenes().LoadScene("S");
        for (int frame = 0; frame < 300; ++frame) {
            engine.Step(0.016);
            // Frames 99 and 199 ask for a reload that the following Step performs, so old nodes
            // with running timers and coroutines are torn down in bulk.
            if (frame % 100 == 99) engine.Scenes().LoadScene("S");
            for (std::size_t i = 0; i < engine.TopLevelCount(); ++i)
                CheckTree(*engine.TopLevel(i), true);
            // Swept between frames, when no component is using the list.
            std::erase_if(all, [](const NodeHandle& h) { return !h.IsAlive(); });
        }
        EXPECT_GT(engine.NodeCount(), 0u);
    }
    // The engine is gone here, and handles left in the list, even ones added during teardown, must
    // report dead nodes.
    for (const NodeHandle& h : all)
        EXPECT_FALSE(h.IsAlive());
}

// Fixed seeds make the generator yield the same numbers in each run, so a failing case can be
// repeated.
INSTANTIATE_TEST_SUITE_P(Seeds, Stress, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace tp
