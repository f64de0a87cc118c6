/*
 * Drives an Engine by hand, one Step at a time, and checks the order in which a frame does its
 * work. Components, a system, a timer, a routine and queued tasks write short entries to a shared
 * Log, and the joined text is compared with the expected sequence. Setup writes entries too, so
 * most tests clear the Log before the frame they look at. The clock test reads time values instead
 * of a Log, and the last test also collects what reaches the error sink.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

namespace tp {
namespace {

using test::Log;
using test::Recorder;

// Stands in for the tween runner at the systems step.
struct LoggingSystem : EngineSystem {
    explicit LoggingSystem(Engine&) {}
    // Null until the test sets it; Tick checks for that, so a frame run before the wiring logs
    // nothing.
    Log* log = nullptr;
    void Tick() override {
        if (log) log->Add("system");
    }
};

// Feeds the log from a repeating timer and from a routine, so one frame shows where both run
// relative to Update, the systems and LateUpdate.
class Driver : public Component {
public:
    explicit Driver(Log& log) : log_(log) {}
    Log& log_;
    Routine Loop() {
        while (true) {
            // Waiting comes before logging because a routine runs up to its first wait as soon as
            // it is started. With the two lines swapped, "routine" would already be written inside
            // Start.
            co_await NextFrame();
            log_.Add("routine");
        }
    }

protected:
    void Start() override {
        // With delay and interval both zero the timer fires once per frame, whatever the frame's
        // length; the expected text holds one "timed" for one Step.
        InvokeRepeating("tick", 0.0, 0.0, [this] { log_.Add("timed"); });
        StartCoroutine(Loop());
    }
};

TEST(FrameOrder, StepsRunInTheDocumentedOrder) {
    // Declared before the engine and so destroyed after it: recorders keep the address of this
    // log, and it must still exist while the engine is torn down.
    Log log;
    Engine engine;
    engine.System<LoggingSystem>().log = &log;
    engine.Scenes().RegisterScene("Next",
                                  [&](Engine& e) { e.CreateNode("fresh")->AddComponent<Recorder>(log, "fresh"); });
    engine.Scenes().AddObserver([&](const std::string& name) { log.Add("scene " + name); });

    Node* node = engine.CreateNode("n");
    auto* rec = node->AddComponent<Recorder>(log, "r");
    node->AddComponent<Driver>(log);
    engine.Step(1.0 / 60);  // Start for both; the driver's timer and routine begin next frame
    // Drops the Awake, OnEnable, Start and first-frame entries, leaving a frame in which nothing
    // starts.
    log.Clear();

    engine.Queue().Post([&] { log.Add("queue"); });
    engine.Step(1.0 / 60);
    EXPECT_EQ(log.Joined(), "queue r.Update timed routine system r.LateUpdate");

    log.Clear();
    // Destroy and LoadScene are requests here. The next Step still ticks the system, then removes
    // the old node, then builds the scene, and calls the observer after the builder has run.
    node->Destroy();
    engine.Scenes().LoadScene("Next");
    engine.Step(1.0 / 60);
    // A node marked for destruction no longer updates; the timer and routine stopped with the component.
    EXPECT_EQ(log.Joined(), "system r.OnDisable r.OnDestroy fresh.Awake fresh.OnEnable scene Next");
    (void)rec;

    log.Clear();
    engine.Step(1.0 / 60);
    // The scene was built at the end of the previous frame, past the point where Start runs, so
    // Start comes now, ahead of the first Update.
    EXPECT_EQ(log.Joined(), "fresh.Start fresh.Update system fresh.LateUpdate");
}

TEST(FrameOrder, ComponentAddedDuringUpdateStartsNextFrame) {
    Log log;
    Engine engine;
    struct Spawner : Component {
        Log* log;
        explicit Spawner(Log& l) : log(&l) {}
        bool done = false;
        void Update() override {
            // Without this guard each later frame would add another child, and the second Step
            // would log extra hooks.
            if (done) return;
            done = true;
            GetNode().AddChild("child")->AddComponent<Recorder>(*log, "c");
        }
    };
    engine.CreateNode("root")->AddComponent<Spawner>(log);
    // The spawner gets its own Start and first Update in this one Step, so the child is created in
    // the middle of the update walk.
    engine.Step(0.1);
    // Awake and OnEnable at once; Update only after Start, which waits for the next frame.
    EXPECT_EQ(log.Joined(), "c.Awake c.OnEnable");
    log.Clear();
    engine.Step(0.1);
    EXPECT_EQ(log.Joined(), "c.Start c.Update c.LateUpdate");
}

TEST(FrameOrder, ComponentAddedByAMainThreadTaskStartsThatFrame) {
    Log log;
    Engine engine;
    Node* n = engine.CreateNode("n");
    // The task runs at the front of the frame, before pending Starts are handled. The component
    // therefore gets through its whole first cycle in this Step, unlike one added from Update.
    engine.Queue().Post([&] { n->AddComponent<Recorder>(log, "q"); });
    engine.Step(0.1);
    EXPECT_EQ(log.Joined(), "q.Awake q.OnEnable q.Start q.Update q.LateUpdate");
}

TEST(FrameOrder, ParentsUpdateBeforeChildrenAndComponentsInOrder) {
    Log log;
    Engine engine;
    Node* a = engine.CreateNode("a");
    a->AddComponent<Recorder>(log, "a1");
    Node* b = a->AddChild("b");
    b->AddComponent<Recorder>(log, "b1");
    // Added after b1 on purpose: a2 still updates before b1, because a node's components are
    // visited before its children, whatever the order of creation.
    a->AddComponent<Recorder>(log, "a2");
    engine.CreateNode("c")->AddComponent<Recorder>(log, "c1");
    engine.Step(0.1);
    log.Clear();
    for (auto* r : engine.FindObjectsOfType<Recorder>())
        r->recordUpdates = true;
    engine.Step(0.1);
    // The Update walk finishes for the whole tree before LateUpdate begins at the top again.
    EXPECT_EQ(log.Joined(),
              "a1.Update a2.Update b1.Update c1.Update a1.LateUpdate a2.LateUpdate b1.LateUpdate c1.LateUpdate");
}

TEST(FrameOrder, ApplicationPauseReachesActiveComponentsOnly) {
    Log log;
    Engine engine;
    engine.CreateNode("on")->AddComponent<Recorder>(log, "on");
    Node* off = engine.CreateNode("off");
    off->AddComponent<Recorder>(log, "off");
    // Two ways of being inactive are covered: here the node is switched off, while "dis" below is
    // a disabled component on an active node. Neither may receive the pause hook.
    off->SetActive(false);
    auto* disabled = engine.CreateNode("dis")->AddComponent<Recorder>(log, "dis");
    disabled->SetEnabled(false);
    log.Clear();
    engine.SetApplicationPaused(true);
    EXPECT_TRUE(engine.IsApplicationPaused());
    engine.SetApplicationPaused(false);
    EXPECT_FALSE(engine.IsApplicationPaused());
    EXPECT_EQ(log.Joined(), "on.Pause on.Resume");
}

TEST(FrameOrder, ClockSeparatesScaledAndRealTime) {
    Engine engine;
    // At scale 0.5, two steps of 0.2 add up to 0.4 of real time but 0.2 of scaled time, with a
    // scaled delta of 0.1.
    engine.GetClock().SetTimeScale(0.5);
    engine.Step(0.2);
    engine.Step(0.2);
    const Clock& c = engine.GetClock();
    EXPECT_EQ(c.FrameCount(), 2u);
    EXPECT_DOUBLE_EQ(c.Time(), 0.2);
    EXPECT_DOUBLE_EQ(c.DeltaTime(), 0.1);
    EXPECT_DOUBLE_EQ(c.RealtimeSinceStartup(), 0.4);
    EXPECT_DOUBLE_EQ(c.UnscaledDeltaTime(), 0.2);
    // Ten steps of 0.1: the frame count goes from 2 to 12 and real time from 0.4 to 1.4. Adding
    // 0.1 repeatedly rounds, hence the tolerance below. The reference c sees the new values
    // without being fetched again.
    engine.RunFor(1.0, 10);
    EXPECT_EQ(c.FrameCount(), 12u);
    EXPECT_NEAR(c.RealtimeSinceStartup(), 1.4, 1e-12);
}

TEST(FrameOrder, ThrowingHookIsReportedAndTheFrameGoesOn) {
    Log log;
    Engine engine;
    std::vector<std::string> errors;
    engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    engine.CreateNode("t")->AddComponent<Thrower>();
    // Created after the throwing node, so it is visited later in the same walk; its entries prove
    // that the exception did not end the walk. The second queued task does the same for the queue.
    engine.CreateNode("r")->AddComponent<Recorder>(log, "r");
    engine.Queue().Post([] { throw std::runtime_error("task"); });
    engine.Queue().Post([&] { log.Add("second task"); });
    log.Clear();
    engine.Step(0.1);
    EXPECT_EQ(log.Joined(), "second task r.Start r.Update r.LateUpdate");
    ASSERT_EQ(errors.size(), 2u);
    // Errors arrive in frame order, the queue before Update, and the text for a hook carries the
    // hook's name before the exception's message.
    EXPECT_NE(errors[0].find("task"), std::string::npos);
    EXPECT_NE(errors[1].find("Update: boom"), std::string::npos);
}

}  // namespace
}  // namespace tp
