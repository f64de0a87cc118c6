/*
 * Runs scene changes and single-instance components on a real Engine and checks what is left.
 * LoadScene only leaves a request; the next Step destroys the old scene's nodes, runs the new
 * builder and tells the observers, so the tests ask, step once and then look at the tree. The
 * Recorder log gives the order of hooks across such a change. The later tests use the static
 * Instance pointer of FirstInstance, which outlives a single engine and has to be null again once
 * the engine that held the component is gone.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/FirstInstance.h"

namespace tp {
namespace {

using test::Log;
using test::Recorder;

// The log is declared before the engine, so it is destroyed after it: recorders torn down with the
// engine still have a log to write to.
class Scenes : public ::testing::Test {
protected:
    Log log;
    Engine engine;
    std::vector<std::string> changes;

    void SetUp() override {
        // Registering just stores the builder. Keeper and LoadingUI come into being when a test
        // loads the scene and steps.
        engine.Scenes().RegisterScene("LoadingScene", [this](Engine& e) {
            Node* keep = e.CreateNode("Keeper");
            keep->AddComponent<Recorder>(log, "keeper");
            e.DontDestroyOnLoad(keep);
            // AddChild returns the new child, so the recorder sits on Bar, one level below the
            // node that the scene change removes. Its OnDestroy shows that whole subtrees go.
            e.CreateNode("LoadingUI")->AddChild("Bar")->AddComponent<Recorder>(log, "bar");
        });
        engine.Scenes().RegisterScene(
            "LoginScene", [this](Engine& e) { e.CreateNode("LoginUI")->AddComponent<Recorder>(log, "login"); });
        engine.Scenes().AddObserver([this](const std::string& n) { changes.push_back(n); });
    }
};

TEST_F(Scenes, LoadingWaitsForTheSceneChangePointAndKeepsOnlySurvivors) {
    engine.Scenes().LoadScene("LoadingScene");
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "");
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "LoadingScene");
    EXPECT_EQ(changes, std::vector<std::string>{"LoadingScene"});
    EXPECT_NE(engine.FindPath("LoadingUI/Bar"), nullptr);

    Node* stray = engine.CreateNode("Stray");  // made at run time in this scene
    // A handle, not a pointer: the child is gone after the change, and a handle can still be asked
    // whether its node lives.
    const NodeHandle child = stray->AddChild("StrayChild")->Handle();
    Node* adopted = engine.CreateNode("Adopted");
    adopted->SetParent(engine.Find("Keeper"));
    // Drops the entries from the first load, so the searches below see just what the second change
    // wrote.
    log.Clear();
    engine.Scenes().LoadScene("LoginScene");
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "LoginScene");
    EXPECT_EQ(engine.Find("LoadingUI"), nullptr);
    EXPECT_EQ(engine.Find("Stray"), nullptr);
    EXPECT_FALSE(child.IsAlive());
    EXPECT_NE(engine.Find("Keeper"), nullptr);
    EXPECT_EQ(engine.Find("Adopted"), adopted);  // below a survivor, so it survives
    EXPECT_NE(engine.Find("LoginUI"), nullptr);
    // Keeper and LoginUI. Adopted is alive too but hangs below Keeper, so it does not count as top
    // level.
    EXPECT_EQ(engine.TopLevelCount(), 2u);
    // The old scene goes before the new one wakes.
    const std::string all = log.Joined();
    // If bar.OnDestroy were missing, find would give npos, the largest value, and the comparison
    // would fail as well.
    EXPECT_LT(all.find("bar.OnDestroy"), all.find("login.Awake"));
    EXPECT_EQ(all.find("keeper.OnDestroy"), std::string::npos);
    EXPECT_EQ(changes, (std::vector<std::string>{"LoadingScene", "LoginScene"}));
}

TEST_F(Scenes, DontDestroyOnLoadLiftsAChildToTheTop) {
    engine.Scenes().LoadScene("LoginScene");
    engine.Step(0.1);
    Node* inner = engine.Find("LoginUI")->AddChild("Inner");
    engine.DontDestroyOnLoad(inner);
    EXPECT_EQ(inner->Parent(), nullptr);
    EXPECT_TRUE(inner->SurvivesSceneChange());
    // This change destroys LoginUI, the former parent. Inner lives on because it was moved out
    // from under it first.
    engine.Scenes().LoadScene("LoadingScene");
    engine.Step(0.1);
    EXPECT_EQ(engine.Find("Inner"), inner);
}

TEST_F(Scenes, UnknownSceneIsReportedAndIgnored) {
    std::vector<std::string> errors;
    engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    engine.Scenes().LoadScene("LoginScene");
    // The unknown name must not displace the LoginScene request that is still waiting from the
    // call before.
    engine.Scenes().LoadScene("NoSuchScene");
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "LoginScene");
    EXPECT_EQ(errors.size(), 1u);
}

// The scene change comes too late in a frame for Start, so the first Step logs Awake and OnEnable
// alone and the second brings Start, Update and LateUpdate.
TEST_F(Scenes, BuilderNodesAwakeAfterTheBuilderAndStartNextFrame) {
    engine.Scenes().LoadScene("LoginScene");
    engine.Step(0.1);
    EXPECT_EQ(log.Joined(), "login.Awake login.OnEnable");
    log.Clear();
    engine.Step(0.1);
    EXPECT_EQ(log.Joined(), "login.Start login.Update login.LateUpdate");
}

TEST_F(Scenes, ALoadAskedForDuringABuilderHappensNextFrame) {
    // The builder asks for another scene while its own change is under way. That request has to
    // wait for the next Step, so Redirect is the active scene for one frame.
    engine.Scenes().RegisterScene("Redirect", [](Engine& e) { e.Scenes().LoadScene("LoginScene"); });
    engine.Scenes().LoadScene("Redirect");
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "Redirect");
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().ActiveSceneName(), "LoginScene");
}

// Counts Awake calls to show that a duplicate is turned away before its Awake. The override does
// not call the base, and Instance is expected to be set all the same.
class Manager : public FirstInstance<Manager> {
public:
    int awakes = 0;

protected:
    void Awake() override { ++awakes; }
};

class Service : public FirstInstance<Service> {
protected:
    bool DuplicateDestroysNode() const override { return false; }
};

TEST(FirstInstances, ASecondCopyDestroysItselfAndThePointerClears) {
    {
        Engine engine;
        Node* first = engine.CreateNode("GameManager");
        auto* m1 = first->AddComponent<Manager>();
        EXPECT_EQ(Manager::Instance, m1);
        Node* second = engine.CreateNode("GameManager (copy)");
        auto* m2 = second->AddComponent<Manager>();
        EXPECT_EQ(Manager::Instance, m1);
        // The copy's own Awake was skipped, and its node is merely marked: it stays in the tree
        // until the next Step removes it.
        EXPECT_EQ(m2->awakes, 0);
        EXPECT_TRUE(second->IsDestroyRequested());
        engine.Step(0.1);
        EXPECT_EQ(engine.Find("GameManager (copy)"), nullptr);
        EXPECT_EQ(Manager::Instance, m1);
        EXPECT_EQ(m1->awakes, 1);

        first->Destroy();
        engine.Step(0.1);
        EXPECT_EQ(Manager::Instance, nullptr);
        // With the pointer cleared by the destruction, a new component can claim it. A stale
        // pointer would make this one a duplicate.
        auto* m3 = engine.CreateNode("Later")->AddComponent<Manager>();
        EXPECT_EQ(Manager::Instance, m3);
    }
    EXPECT_EQ(Manager::Instance, nullptr);  // the next test starts clean
}

TEST(FirstInstances, ADuplicateCanDestroyOnlyItsComponent) {
    Engine engine;
    engine.CreateNode("a")->AddComponent<Service>();
    Node* b = engine.CreateNode("b");
    // A bystander on the same node, there to show that the duplicate Service takes neither the
    // node nor its other components with it.
    b->AddComponent<Recorder>();
    b->AddComponent<Service>();
    engine.Step(0.1);
    EXPECT_NE(engine.Find("b"), nullptr);
    EXPECT_EQ(b->GetComponent<Service>(), nullptr);
    EXPECT_NE(b->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(Service::Instance, engine.Find("a")->GetComponent<Service>());
}

TEST(FirstInstances, SurvivesASceneChangeWhileACopyInTheNewSceneGoes) {
    Engine engine;
    engine.Scenes().RegisterScene("S", [](Engine& e) { e.CreateNode("GameManager")->AddComponent<Manager>(); });
    engine.Scenes().LoadScene("S");
    engine.Step(0.1);
    Manager* first = Manager::Instance;
    ASSERT_NE(first, nullptr);
    engine.DontDestroyOnLoad(&first->GetNode());
    engine.Scenes().LoadScene("S");  // the scene comes back with its own copy
    engine.Step(0.1);
    // A second frame, so that the copy's request to be destroyed, made during the scene change,
    // has been carried out before the count.
    engine.Step(0.1);
    EXPECT_EQ(Manager::Instance, first);
    EXPECT_EQ(engine.FindObjectsOfType<Manager>().size(), 1u);
}

TEST(Engines, SeveralMayLiveOneAfterAnother) {
    for (int i = 0; i < 3; ++i) {
        Engine engine;
        engine.CreateNode("n")->AddComponent<Manager>();
        engine.RunFor(0.2, 10);
        EXPECT_NE(Manager::Instance, nullptr);
        // Had Instance kept the previous engine's component, this Manager would count as a
        // duplicate, destroy its node, and leave 0 nodes.
        EXPECT_EQ(engine.NodeCount(), 1u);
    }
    EXPECT_EQ(Manager::Instance, nullptr);
}

}  // namespace
}  // namespace tp
