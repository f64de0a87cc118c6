/*
 * Checks when Invoke and InvokeRepeating fire, in virtual time that moves only through Step and
 * RunFor. A table covers delay, period and frame length; single tests cover order within a frame,
 * cancelling, and the life of a call next to its component. RunFor takes a duration and a frame
 * rate, so 0.3 at 10 makes three frames of 0.1. Within a frame, timed calls come after Update and
 * before LateUpdate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Recorder.h"

namespace tp {
namespace {

// Has no hooks of its own; it is there because a timed call belongs to a component.
struct Owner : Component {};

struct TimedCase {
    const char* name;
    double delay;
    double period;  // < 0: a single call
    double frame;   // frame length
    int frames;
    std::vector<int> expectedFrames;  // frames (1-based) in which a call fired, one entry per call
};

class TimedCalls : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedCalls, FireAtExactVirtualTimes) {
    const TimedCase& c = GetParam();
    Engine engine;
    auto* owner = engine.CreateNode("o")->AddComponent<Owner>();
    std::vector<int> fired;
    // Notes the frame in which the call ran, so two calls in one long frame leave the same number
    // twice.
    auto fn = [&] { fired.push_back(static_cast<int>(engine.GetClock().FrameCount())); };
    // Zero is a valid period and means one call per frame, so the mark for a single call has to be
    // negative.
    if (c.period < 0) {
        owner->Invoke("x", c.delay, fn);
    } else {
        owner->InvokeRepeating("x", c.delay, c.period, fn);
    }
    for (int i = 0; i < c.frames; ++i)
        engine.Step(c.frame);
    EXPECT_EQ(fired, c.expectedFrames);
}

// A call fires in the first frame whose time reaches it: 0.25 with frames of 0.1 waits for 0.3,
// frame 3. With period 0.3 and frames of 1.0, the first frame holds 0, 0.3, 0.6 and 0.9, the
// second 1.2, 1.5 and 1.8. Sixty steps of 1/60 need not add up to exactly 1.0 in floating point,
// yet the call must not slip to frame 61.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimedCalls,
    ::testing::Values(TimedCase{"OneSecondAt60", 1.0, -1, 1.0 / 60, 70, {60}},
                      TimedCase{"ZeroDelayWaitsForNextFrame", 0.0, -1, 0.1, 3, {1}},
                      TimedCase{"BetweenFramesFiresInTheFrameThatReachesIt", 0.25, -1, 0.1, 5, {3}},
                      TimedCase{"RepeatingEveryHalfSecond", 0.5, 0.5, 0.25, 8, {2, 4, 6, 8}},
                      TimedCase{"LongFrameFiresOncePerElapsedPeriod", 0.0, 0.3, 1.0, 2, {1, 1, 1, 1, 2, 2, 2}},
                      TimedCase{"ZeroPeriodFiresEveryFrame", 0.2, 0.0, 0.1, 4, {2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// The calls are made in the order late, rep, early, tie and must fire by due time: 0.1, 0.2, 0.7,
// 0.7, 0.9. At 0.7 the one made first, rep, goes first. Its third call, at 1.2, lies beyond the
// frame.
TEST(TimedCallOrder, SeveralDueInOneLongFrameFireInTimeOrder) {
    Engine engine;
    auto* owner = engine.CreateNode("o")->AddComponent<Owner>();
    std::vector<std::string> log;
    owner->Invoke("late", 0.9, [&] { log.push_back("late"); });
    owner->InvokeRepeating("rep", 0.2, 0.5, [&] { log.push_back("rep"); });
    owner->Invoke("early", 0.1, [&] { log.push_back("early"); });
    owner->Invoke("tie", 0.7, [&] { log.push_back("tie"); });  // same time as rep's second call, made later
    engine.Step(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "rep", "rep", "tie", "late"}));
}

TEST(TimedCallControl, CancelByNameAndAllAndIsInvoking) {
    Engine engine;
    auto* owner = engine.CreateNode("o")->AddComponent<Owner>();
    int a = 0, b = 0;
    owner->InvokeRepeating("a", 0.1, 0.1, [&] { ++a; });
    owner->Invoke("b", 0.5, [&] { ++b; });
    EXPECT_TRUE(owner->IsInvoking("a"));
    EXPECT_TRUE(owner->IsInvoking("b"));
    EXPECT_FALSE(owner->IsInvoking("c"));
    engine.RunFor(0.3, 10);
    owner->CancelInvoke("a");
    EXPECT_FALSE(owner->IsInvoking("a"));
    // Without a name it asks about the component's calls as a whole; b is still waiting for 0.5.
    EXPECT_TRUE(owner->IsInvoking());
    engine.RunFor(0.3, 10);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(owner->IsInvoking("b"));  // a single call is no longer pending once it fired

    owner->InvokeRepeating("a", 0.1, 0.1, [&] { ++a; });
    owner->Invoke("b", 0.1, [&] { ++b; });
    // Without a name it drops both new calls, so the counters must stand still for the whole
    // second that follows.
    owner->CancelInvoke();
    engine.RunFor(1.0, 10);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(owner->IsInvoking());
}

TEST(TimedCallOrder, AZeroDelayMadeBeforeTheTimedStepFiresInTheSameFrame) {
    Engine engine;
    std::vector<std::string> log;
    struct Caller : Component {
        std::vector<std::string>* log = nullptr;
        void Start() override {
            Invoke("fromStart", 0.0, [this] { Note("fromStart"); });
        }
        void Update() override {
            Note("update");
            // Limited to frame 2, so that frame 1 shows the call from Start alone.
            if (GetClock().FrameCount() == 2) Invoke("fromUpdate", 0.0, [this] { Note("fromUpdate"); });
        }
        void LateUpdate() override {
            if (GetClock().FrameCount() == 2) Invoke("fromLate", 0.0, [this] { Note("fromLate"); });
        }
        void Note(const std::string& s) { log->push_back(s + "@" + std::to_string(GetClock().FrameCount())); }
    };
    // Setting log after AddComponent is early enough: Caller writes to it from Start at the
    // soonest, and that waits for the first frame.
    engine.CreateNode("c")->AddComponent<Caller>()->log = &log;
    engine.RunFor(0.3, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"update@1", "fromStart@1", "update@2", "fromUpdate@2", "update@3",
                                             "fromLate@3"}));
}

TEST(TimedCallControl, ACallMayCancelItselfAndScheduleAnother) {
    Engine engine;
    auto* owner = engine.CreateNode("o")->AddComponent<Owner>();
    std::vector<double> at;
    owner->InvokeRepeating("r", 0.1, 0.1, [&] {
        at.push_back(engine.GetClock().Time());
        if (at.size() == 2) {
            // The callable cancels its own entry and then goes on using its captures, so it has to
            // stay alive until it returns. The -1 added by the follow-up call marks it apart from
            // real times.
            owner->CancelInvoke("r");
            owner->Invoke("after", 0.0, [&] { at.push_back(-1); });
        }
    });
    engine.RunFor(1.0, 10);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 0.1, 1e-9);
    EXPECT_NEAR(at[1], 0.2, 1e-9);
    EXPECT_EQ(at[2], -1);
}

TEST(TimedCallLife, KeepRunningWhileDisabledAndEndWithTheComponent) {
    Engine engine;
    Node* node = engine.CreateNode("o");
    auto* owner = node->AddComponent<Owner>();
    int n = 0;
    owner->InvokeRepeating("r", 0.1, 0.1, [&] { ++n; });
    // Disabling stops neither the timer nor its count: five frames of 0.1 still give five calls.
    owner->SetEnabled(false);
    engine.RunFor(0.5, 10);
    EXPECT_EQ(n, 5);
    node->Destroy();
    engine.RunFor(0.5, 10);  // destroyed at the end of the first of these frames, before its timer's turn
    EXPECT_EQ(n, 5);
    EXPECT_EQ(engine.TimedCalls().Count(), 0u);
}

TEST(TimedCallLife, TimeScaleZeroHoldsThem) {
    Engine engine;
    auto* owner = engine.CreateNode("o")->AddComponent<Owner>();
    int n = 0;
    owner->Invoke("x", 0.1, [&] { ++n; });
    // Frames go by but scaled time stands still, so the call keeps its full 0.1 to wait. One frame
    // at normal scale then reaches it.
    engine.GetClock().SetTimeScale(0.0);
    engine.RunFor(1.0, 10);
    EXPECT_EQ(n, 0);
    engine.GetClock().SetTimeScale(1.0);
    engine.RunFor(0.1, 10);
    EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace tp
