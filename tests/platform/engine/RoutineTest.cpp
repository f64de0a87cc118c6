/*
 * Checks when routines resume, how they nest, what ends them and how their exceptions are
 * reported. A routine runs up to its first wait inside StartCoroutine, and later parts run during
 * the engine's steps, so tests count frames or record the frame number to see when a part ran.
 * Most tests step at ten frames per second, which makes a tenth of a second one frame. Several
 * finish by checking that the engine's routine count is back to zero, meaning that no ended
 * routine is still held.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Recorder.h"

namespace tp {
namespace {

using test::Log;

// An operation that the test completes by hand, by setting done between two steps.
struct FlagOperation : AsyncOperation {
    bool done = false;
    bool IsDone() const override { return done; }
};

// Records the frame in which each routine step ran.
class Runner : public Component {
public:
    std::vector<std::uint64_t> frames;
    void Mark() { frames.push_back(GetClock().FrameCount()); }

    Routine Seconds(double s) {
        Mark();
        co_await WaitForSeconds(s);
        Mark();
    }
    Routine Realtime(double s) {
        Mark();
        co_await WaitForSecondsRealtime(s);
        Mark();
    }
    // Waiting n times costs n frames: with n = 3 the marks are 1 and 4.
    Routine Frames(int n) {
        Mark();
        for (int i = 0; i < n; ++i)
            co_await NextFrame();
        Mark();
    }
    Routine Until(std::shared_ptr<bool> flag) {
        Mark();
        // The reference is to the routine's own parameter, which lives in the routine frame and so
        // stays valid while the routine is suspended.
        co_await WaitUntil([&flag] { return *flag; });
        Mark();
    }
    Routine While(std::shared_ptr<bool> flag) {
        Mark();
        // A named predicate may capture by copy (see WaitUntil).
        std::function<bool()> holds = [flag] { return *flag; };
        // holds is a local of the routine and is kept in its frame for as long as the wait lasts.
        co_await WaitWhile(holds);
        Mark();
    }
    Routine Operation(std::shared_ptr<FlagOperation> op) {
        Mark();
        // The converted pointer shares ownership with op, so the operation stays alive during the
        // wait.
        co_await WaitFor(std::shared_ptr<const AsyncOperation>(op));
        Mark();
    }
    Routine Forever(int* count) {
        while (true) {
            ++*count;
            co_await NextFrame();
        }
    }
};

struct WaitCase {
    const char* name;
    double timeScale;
    // Called after the runner exists. Where a case uses the shared flag or operation, this also
    // sets its starting value.
    std::function<Routine(Runner&)> make;
    std::function<void(int frame)> onFrame;  // pokes the world before frame n (1-based)
    std::vector<std::uint64_t> expected;     // frames of the marks: start, resume
};

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, ResumeInTheExpectedFrame) {
    const WaitCase& c = GetParam();
    Engine engine;
    engine.GetClock().SetTimeScale(c.timeScale);
    auto* r = engine.CreateNode("r")->AddComponent<Runner>();
    engine.Step(0.1);  // frame 1: the routine is started after it
    // The routine begins here, between frames 1 and 2, while the counter still says 1; that is the
    // first mark in the cases.
    r->StartCoroutine(c.make(*r));
    // Forty frames are well beyond the latest expected resume, frame 21, and would also reveal an
    // extra mark.
    for (int f = 2; f <= 40; ++f) {
        if (c.onFrame) c.onFrame(f);
        engine.Step(0.1);
    }
    EXPECT_EQ(r->frames, c.expected);
}

// Named by the cases' lambdas without a capture, as globals can be. The cases that use flag or op
// set it again when they make their routine, so they do not depend on which case ran before.
auto flag = std::make_shared<bool>(false);
auto op = std::make_shared<FlagOperation>();

// Expected frames follow from steps of 0.1. One second takes ten steps, so a routine begun in
// frame 1 resumes in 11; at scale 0.5 a step is worth 0.05 and it takes twenty, giving 21. Real
// time ignores the scale, so 0.3 seconds end in frame 4 even at scale zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoutineWaits,
    ::testing::Values(
        WaitCase{"ZeroSecondsLastsUntilNextFrame", 1.0, [](Runner& r) { return r.Seconds(0.0); }, nullptr, {1, 2}},
        WaitCase{"OneSecondAtTenFps", 1.0, [](Runner& r) { return r.Seconds(1.0); }, nullptr, {1, 11}},
        WaitCase{"ScaledSecondsFollowTheTimeScale", 0.5, [](Runner& r) { return r.Seconds(1.0); }, nullptr, {1, 21}},
        WaitCase{"RealSecondsIgnoreTheTimeScale", 0.5, [](Runner& r) { return r.Realtime(1.0); }, nullptr, {1, 11}},
        WaitCase{"RealSecondsRunAtTimeScaleZero", 0.0, [](Runner& r) { return r.Realtime(0.3); }, nullptr, {1, 4}},
        WaitCase{"ThreeFrames", 1.0, [](Runner& r) { return r.Frames(3); }, nullptr, {1, 4}},
        WaitCase{"UntilPredicateTurnsTrue",
                 1.0,
                 [](Runner& r) {
                     *flag = false;
                     return r.Until(flag);
                 },
                 [](int f) {
                     // Set just before Step 5 runs, so the condition is found true within frame 5
                     // itself, not one later. The cases with 7 and 9 work the same way.
                     if (f == 5) *flag = true;
                 },
                 {1, 5}},
        WaitCase{"UntilAlreadyTrueStillWaitsAFrame",
                 1.0,
                 [](Runner& r) {
                     *flag = true;
                     // Already true when the wait begins, yet the routine gives up the rest of
                     // this frame and resumes in frame 2.
                     return r.Until(flag);
                 },
                 nullptr,
                 {1, 2}},
        WaitCase{"WhilePredicateHolds",
                 1.0,
                 [](Runner& r) {
                     *flag = true;
                     return r.While(flag);
                 },
                 [](int f) {
                     if (f == 7) *flag = false;
                 },
                 {1, 7}},
        WaitCase{"AsyncOperationCompletes",
                 1.0,
                 [](Runner& r) {
                     op->done = false;
                     return r.Operation(op);
                 },
                 [](int f) {
                     if (f == 9) op->done = true;
                 },
                 {1, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

class Nesting : public Component {
public:
    Log* log = nullptr;
    Routine Inner(int id) {
        log->Add("inner" + std::to_string(id) + ".begin@" + std::to_string(GetClock().FrameCount()));
        // Two frames at ten frames per second.
        co_await WaitForSeconds(0.2);
        log->Add("inner" + std::to_string(id) + ".end@" + std::to_string(GetClock().FrameCount()));
    }
    Routine Middle() {
        // Middle stays suspended until Inner has finished and then continues in the same frame.
        co_await Inner(1);
        log->Add("middle@" + std::to_string(GetClock().FrameCount()));
        co_await Inner(2);
    }
    Routine Outer() {
        log->Add("outer.begin@" + std::to_string(GetClock().FrameCount()));
        co_await Middle();
        log->Add("outer.end@" + std::to_string(GetClock().FrameCount()));
    }
    // Finishes without ever suspending, to show that awaiting such a routine costs no frame.
    Routine Instant() { co_return; }
    Routine WithInstant() {
        co_await Instant();
        log->Add("after instant@" + std::to_string(GetClock().FrameCount()));
    }
};

TEST(RoutineNesting, AwaitedRoutinesRunInsideAndContinueAtOnce) {
    Log log;
    Engine engine;
    auto* n = engine.CreateNode("n")->AddComponent<Nesting>();
    n->log = &log;
    auto h = n->StartCoroutine(n->Outer());
    EXPECT_TRUE(n->IsCoroutineRunning(h));
    // Frame 0 is the time before the first Step. The first inner wait ends in frame 2, where
    // Middle goes on and begins the second one; that ends in frame 4, and Middle and Outer finish
    // in it too.
    engine.RunFor(1.0, 10);
    EXPECT_EQ(log.Joined(),
              "outer.begin@0 inner1.begin@0 inner1.end@2 middle@2 inner2.begin@2 inner2.end@4 outer.end@4");
    EXPECT_FALSE(n->IsCoroutineRunning(h));
    EXPECT_EQ(engine.Routines().Count(), 0u);

    log.Clear();
    n->StartCoroutine(n->WithInstant());
    // Written before any further Step: the counter still reads 10 from the run above.
    EXPECT_EQ(log.Joined(), "after instant@10");
}

class Stopper : public Component {
public:
    int count = 0;
    Routine Loop() {
        while (true) {
            ++count;
            co_await NextFrame();
        }
    }
    Routine SelfDisabling() {
        ++count;
        co_await NextFrame();
        GetNode().SetActive(false);  // ends this very routine once it suspends
        // Still executed: switching the node off does not cut into a routine that is running, it
        // ends at its next wait. That makes the count 2.
        ++count;
        co_await NextFrame();
        ++count;  // never reached
    }
};

// The ways to end a routine from outside; the switch in the test below carries out the one it is
// given.
enum class StopBy {
    Disable,
    Deactivate,
    DeactivateParent,
    DestroyComponent,
    DestroyNode,
    DestroyParent,
    Stop,
    StopAll
};

class RoutineStop : public ::testing::TestWithParam<StopBy> {};

TEST_P(RoutineStop, EndsTheRoutineAndFreesIt) {
    Engine engine;
    Node* parent = engine.CreateNode("p");
    Node* node = parent->AddChild("n");
    auto* s = node->AddComponent<Stopper>();
    auto h = s->StartCoroutine(s->Loop());
    engine.RunFor(0.3, 10);
    // One pass inside StartCoroutine and one in each of the three frames.
    EXPECT_EQ(s->count, 4);
    switch (GetParam()) {
        case StopBy::Disable:
            s->SetEnabled(false);
            break;
        case StopBy::Deactivate:
            node->SetActive(false);
            break;
        case StopBy::DeactivateParent:
            parent->SetActive(false);
            break;
        case StopBy::DestroyComponent:
            s->Destroy();
            break;
        case StopBy::DestroyNode:
            node->Destroy();
            break;
        case StopBy::DestroyParent:
            parent->Destroy();
            break;
        case StopBy::Stop:
            s->StopCoroutine(h);
            break;
        case StopBy::StopAll:
            s->StopAllCoroutines();
            break;
    }
    // After these three ways s no longer exists once the engine has stepped, so the checks that go
    // through s are kept to the other branch.
    const bool destroyed = GetParam() == StopBy::DestroyComponent || GetParam() == StopBy::DestroyNode ||
                           GetParam() == StopBy::DestroyParent;
    if (!destroyed) {
        // Checked before another Step: a stopped routine is reported as not running right away.
        EXPECT_FALSE(s->IsCoroutineRunning(h));
        engine.RunFor(0.3, 10);
        EXPECT_EQ(s->count, 4);
        // Enabling again does not bring a stopped routine back.
        s->SetEnabled(true);
        // Undoes whichever way was used, on the node and its parent alike, so that nothing but the
        // stop itself can keep the count at 4.
        node->SetActive(true);
        parent->SetActive(true);
        engine.RunFor(0.3, 10);
        EXPECT_EQ(s->count, 4);
    } else {
        // Carries out the destruction, which was just requested so far.
        engine.RunFor(0.3, 10);
        // With the component destroyed, the node is still there to be asked; otherwise the node is
        // gone too and has to be looked up by name.
        if (GetParam() == StopBy::DestroyComponent) {
            EXPECT_EQ(node->GetComponent<Stopper>(), nullptr);
        } else {
            EXPECT_EQ(engine.Find("n"), nullptr);
        }
    }
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, RoutineStop,
                         ::testing::Values(StopBy::Disable, StopBy::Deactivate, StopBy::DeactivateParent,
                                           StopBy::DestroyComponent, StopBy::DestroyNode, StopBy::DestroyParent,
                                           StopBy::Stop, StopBy::StopAll));

TEST(RoutineStop, ARoutineThatDeactivatesItsOwnNodeEndsSafely) {
    Engine engine;
    auto* s = engine.CreateNode("n")->AddComponent<Stopper>();
    s->StartCoroutine(s->SelfDisabling());
    engine.RunFor(0.5, 10);
    EXPECT_EQ(s->count, 2);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(RoutineStart, OnAnInactiveComponentItDoesNotRun) {
    Engine engine;
    std::vector<std::string> errors;
    engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    Node* node = engine.CreateNode("n");
    auto* s = node->AddComponent<Stopper>();
    node->SetActive(false);
    // The refused start shows in three places: the handle converts to false, not even the part
    // before the first wait runs, and one error is reported.
    EXPECT_FALSE(s->StartCoroutine(s->Loop()));
    EXPECT_EQ(s->count, 0);
    EXPECT_EQ(errors.size(), 1u);
}

// A routine started in Awake runs, as the component goes live right after; one started by a disabled component
// in its Awake does not.
class AwakeStarter : public Component {
public:
    explicit AwakeStarter(bool disableFirst) : disableFirst_(disableFirst) {}
    int frames = 0;
    bool started = false;

protected:
    void Awake() override {
        // Must come before StartCoroutine, as the start is judged by the component's state at that
        // moment.
        if (disableFirst_) SetEnabled(false);
        started = static_cast<bool>(StartCoroutine(Count()));
    }

private:
    Routine Count() {
        while (true) {
            ++frames;
            co_await NextFrame();
        }
    }
    bool disableFirst_;
};

TEST(RoutineStart, FromAwakeItRunsUnlessTheComponentIsDisabled) {
    for (bool disableFirst : {false, true}) {
        Engine engine;
        std::vector<std::string> errors;
        engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
        // Awake runs inside AddComponent, so whether the routine was accepted is already settled
        // before the first frame.
        auto* s = engine.CreateNode("n")->AddComponent<AwakeStarter>(disableFirst);
        engine.RunFor(1.0, 10);
        EXPECT_EQ(s->started, !disableFirst);
        if (disableFirst) {
            EXPECT_EQ(s->frames, 0);
        } else {
            EXPECT_GE(s->frames, 10);  // once at its start, then every frame
        }
        EXPECT_EQ(errors.size(), disableFirst ? 1u : 0u);
    }
}

TEST(RoutineStart, EngineRoutinesAndEngineTeardownFreeFrames) {
    // Outside the engine's block because the routine writes through a pointer to it, and because
    // it is read again after the teardown.
    int count = 0;
    {
        Engine engine;
        auto* s = engine.CreateNode("n")->AddComponent<Stopper>();
        s->StartCoroutine(s->Loop());
        // A static function takes its argument into the routine frame. A lambda's captures would
        // stay in the lambda object, which could be gone when the routine resumes.
        struct Free {
            static Routine Tick(int* c) {
                while (true) {
                    ++*c;
                    co_await WaitForSeconds(0.1);
                }
            }
        };
        // Started on the engine itself, so no component's state can end it.
        auto h = engine.StartCoroutine(Free::Tick(&count));
        engine.RunFor(0.25, 20);
        EXPECT_EQ(count, 3);  // at 0, 0.1 and 0.2
        EXPECT_TRUE(engine.Routines().IsRunning(h));
    }  // both frames freed here (ASan would flag a leak or a stale frame)
    // Tearing down the engine discards the suspended routine without resuming it.
    EXPECT_EQ(count, 3);
}

class Faulty : public Component {
public:
    // Becoming true would mean that a routine went on past a wait that failed.
    bool after = false;
    Routine Inner() {
        co_await NextFrame();
        // Thrown after a suspension, so it surfaces while the engine resumes the routine and not
        // inside StartCoroutine. It has to pass from Inner through the awaiting routine, which
        // must not continue.
        throw std::runtime_error("inner failed");
    }
    Routine ThrowsInside() {
        co_await Inner();
        after = true;
    }
    Routine ThrowingWait() {
        // The exception comes from the condition and not from the routine's own code, yet it must
        // end the routine in the same way.
        co_await WaitUntil([]() -> bool { throw std::runtime_error("bad condition"); });
        after = true;
    }
};

struct FaultCase {
    const char* name;
    // Pointer to the member that creates the routine; it is called on the test's own Faulty
    // object.
    Routine (Faulty::*make)();
    const char* message;
};

class RoutineErrors : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RoutineErrors, EndTheRoutineAndAreReportedOnce) {
    Engine engine;
    std::vector<std::string> errors;
    engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    auto* f = engine.CreateNode("n")->AddComponent<Faulty>();
    f->StartCoroutine((f->*GetParam().make)());
    engine.RunFor(0.5, 10);
    EXPECT_FALSE(f->after);
    // Exactly one report, even when the exception passes through two nested routines or the
    // condition could be tested again in later frames.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineErrors,
                         ::testing::Values(FaultCase{"NestedRoutineThrows", &Faulty::ThrowsInside, "inner failed"},
                                           FaultCase{"WaitConditionThrows", &Faulty::ThrowingWait, "bad condition"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tp
