/*
 * Builds sequences of tweens, intervals and callbacks, steps the engine by hand and checks
 * positions and the order of callbacks. The fixture shares one engine, one node and a log that the
 * callbacks write to. The tests cover placing items on the timeline, looping, nesting, killing,
 * and building sequences from inside a callback. Building has to be finished before the first
 * step, as a started sequence refuses further items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/Tweening.h"

namespace tp {
namespace {

class Sequences : public ::testing::Test {
protected:
    Engine engine;
    Node* node = engine.CreateNode("n");
    std::vector<std::string> log;

    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(engine.GetClock().Time())); }
    std::string Log() const {
        std::string out;
        for (auto& l : log)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

TEST_F(Sequences, AppendJoinInsertIntervalsAndCallbacksKeepTheirTimes) {
    auto& seq = MakeSequence(*node);
    // Join starts together with the item appended last, whereas Append starts at the end of the
    // timeline. The later PrependInterval moves everything placed so far by 1 s, which takes the
    // inserted callback from 0.25 to 1.25. PrependCallback comes after it and so lands at 0,
    // before the interval.
    seq.Append(LocalMoveTo(*node, {10, 0, 0}, 1.0).SetEase(Ease::Linear))  // 1.0 .. 2.0 after the prepend
        .Join(ScaleTo(*node, 3.0f, 0.5).SetEase(Ease::Linear))             // 1.0 .. 1.5
        .AppendInterval(0.5)                                               // to 2.5
        .AppendCallback([this] { Note("cb"); })                            // 2.5
        .Append(LocalMoveTo(*node, {20, 0, 0}, 1.0).SetEase(Ease::Linear).OnStart([this] { Note("C"); }))
        .InsertCallback(0.25, [this] { Note("ins"); })  // 1.25 after the prepend
        .PrependInterval(1.0)
        .PrependCallback([this] { Note("first"); })
        .OnComplete([this] { Note("done"); });
    // The prepended 1.0, the first move 1.0, the interval 0.5 and the second move 1.0; the joined
    // scale runs alongside and adds nothing.
    EXPECT_DOUBLE_EQ(seq.Duration(), 3.5);

    std::vector<std::pair<double, Vec3>> expect = {{1.0, {0, 0, 0}},  {1.25, {2.5f, 0, 0}}, {1.5, {5, 0, 0}},
                                                   {2.0, {10, 0, 0}}, {3.0, {15, 0, 0}},    {3.5, {20, 0, 0}}};
    double t = 0;
    for (auto [at, pos] : expect) {
        while (t < at - 1e-9) {
            engine.Step(0.25);
            t += 0.25;
        }
        EXPECT_NEAR(node->LocalPosition().x, pos.x, 1e-4) << "at " << at;
    }
    EXPECT_FLOAT_EQ(node->LocalScale().x, 3.0f);
    engine.RunFor(1.0, 4);
    // "first" stands at 0 on the timeline but runs in the first frame, when the clock already
    // reads 0.25. cb and C share the time 2.5 and keep the order in which they were appended.
    EXPECT_EQ(Log(), "first@0.250000 ins@1.250000 cb@2.500000 C@2.500000 done@3.500000");
}

TEST_F(Sequences, ALongFrameRunsEverythingInTimeOrder) {
    auto& seq = MakeSequence(engine);
    seq.Append(LocalMoveTo(*node, {10, 0, 0}, 1.0).OnComplete([this] { log.push_back("a"); }))
        .AppendCallback([this] { log.push_back("cb"); })
        .Append(LocalMoveTo(*node, {0, 5, 0}, 1.0).OnStart([this] {
            log.push_back("b from " + std::to_string(static_cast<int>(node->LocalPosition().x)));
        }))
        .OnComplete([this] { log.push_back("done"); });
    // One frame covers the whole two-second timeline. "b from 10" proves that the first move wrote
    // its end value before the second one started.
    engine.Step(10.0);
    EXPECT_EQ(Log(), "a cb b from 10 done");
    EXPECT_EQ(node->LocalPosition(), Vec3(0, 5, 0));
}

TEST_F(Sequences, RestartLoopsReplayTweensAndCallbacks) {
    int cb = 0;
    auto& seq = MakeSequence(*node);
    seq.AppendCallback([&] { ++cb; }).Append(LocalMoveTo(*node, {10, 0, 0}, 1.0).SetEase(Ease::Linear)).SetLoops(3);
    // The handle can still be asked about the sequence after it has ended, as the last check does.
    const TweenHandle h = seq.Handle();
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 5);
    engine.Step(1.0);  // 1.5: second loop, half way
    // Each loop starts again from x = 0, so halfway is 5 once more and not 15. The callback at
    // time 0 has now run once for each of the two loops begun.
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 5);
    EXPECT_EQ(cb, 2);
    engine.RunFor(2.0, 4);
    EXPECT_EQ(cb, 3);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 10);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(Sequences, YoyoLoopsPlayTheTimelineBackwards) {
    MakeSequence(*node)
        .Append(LocalMoveTo(*node, {10, 0, 0}, 1.0).SetEase(Ease::Linear))
        .Append(LocalMoveTo(*node, {10, 10, 0}, 1.0).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    engine.Step(1.5);
    EXPECT_EQ(node->LocalPosition(), Vec3(10, 5, 0));
    engine.Step(1.0);  // 2.5 -> 1.5 on the way back
    EXPECT_EQ(node->LocalPosition(), Vec3(10, 5, 0));
    engine.Step(1.0);  // 3.5 -> 0.5
    EXPECT_EQ(node->LocalPosition(), Vec3(5, 0, 0));
    // This step reaches 4.5, past the 4 s of both loops; the node must stop at the start of the
    // timeline.
    engine.Step(1.0);
    EXPECT_EQ(node->LocalPosition(), Vec3(0, 0, 0));
}

TEST_F(Sequences, DelayAndEaseApplyToTheWholeTimeline) {
    auto& seq = MakeSequence(*node);
    seq.Append(LocalMoveTo(*node, {10, 0, 0}, 1.0).SetEase(Ease::Linear)).SetDelay(0.5).SetEase(Ease::InQuad);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 0);
    // The first step used up the delay. Half of the timeline eased by InQuad is a quarter, and the
    // linear move inside turns that into 2.5 of 10.
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 2.5f);
}

TEST_F(Sequences, NestedSequencesAndKillingTheOuter) {
    auto& inner = MakeSequence(engine);
    inner.Append(ScaleTo(*node, 2.0f, 0.5).SetEase(Ease::Linear)).AppendCallback([this] { log.push_back("inner"); });
    auto& outer = MakeSequence(engine);
    outer.AppendInterval(0.5).Append(inner).AppendCallback([this] { log.push_back("outer"); });
    TweenHandle h = outer.Handle();
    engine.Step(0.75);
    // After the outer interval of 0.5 the inner scale has run 0.25 of its 0.5 s, halfway from 1 to
    // 2. Killing the outer sequence must freeze it there and keep both callbacks from running.
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.5f);
    h.Kill();
    engine.RunFor(1.0, 4);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.5f);
}

TEST_F(Sequences, BuildingOneFromACallbackLeavesTheOtherTweensOnTime) {
    float c = 0;
    auto& delayed = ScaleTo(*node, 2.0f, 1.0).SetEase(Ease::Linear).SetDelay(5.0);  // made first, not started
    // The callback moves a tween that was made earlier into a new sequence while the engine is
    // still stepping its tweens. The TweenFloat made after it must not miss that step, which is
    // why c has to be 0.5 right afterwards.
    LocalMoveTo(*node, {1, 0, 0}, 0.5).OnComplete([&] { MakeSequence(engine).AppendInterval(0.5).Append(delayed); });
    TweenFloat(
        *node, [&] { return c; }, [&](float v) { c = v; }, 1.0f, 1.0)
        .SetEase(Ease::Linear);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(c, 0.5f);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.0f);  // the sequence's interval
    engine.Step(1.0);                             // the delay now counts inside the sequence: 5 s more
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.0f);
    // The sequence began at 0.5: its interval ends at 1.0, the delay at 6.0 and the scaling at
    // 7.0, which is exactly where this step arrives.
    engine.Step(5.0);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 2.0f);
}

TEST_F(Sequences, ACallbackMayKillItsOwnSequenceOrMakeMore) {
    int after = 0;
    auto& seq = MakeSequence(engine);
    TweenHandle self = seq.Handle();
    seq.AppendCallback([&, self] {
           // The kill takes effect at once: the next callback has the same time on the timeline
           // but must not run, nor may the move after it. The scale tween made here belongs to no
           // sequence and finishes by itself.
           self.Kill();
           ScaleTo(*node, 2.0f, 0.5).SetEase(Ease::Linear);
       })
        .AppendCallback([&] { ++after; })
        .Append(LocalMoveTo(*node, {9, 9, 9}, 1.0));
    engine.Step(0.5);
    engine.Step(0.5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->LocalPosition(), Vec3::Zero());
    EXPECT_FLOAT_EQ(node->LocalScale().x, 2.0f);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(Sequences, RefusesEditsAfterItStarted) {
    std::vector<std::string> errors;
    engine.SetErrorSink([&](const std::string& e) { errors.push_back(e); });
    auto& seq = MakeSequence(engine);
    seq.AppendInterval(1.0);
    engine.Step(0.1);
    seq.AppendInterval(1.0);
    EXPECT_DOUBLE_EQ(seq.Duration(), 1.0);
    auto& t = ScaleTo(*node, 2.0f, 1.0);
    auto& other = MakeSequence(engine);
    other.Append(t);
    MakeSequence(engine).Append(t);  // already in a sequence
    // One error comes from the append after the start, which left the duration at 1.0, and one
    // from adding t a second time. other.Append(t) is allowed and reports nothing.
    EXPECT_EQ(errors.size(), 2u);
}

}  // namespace
}  // namespace tp
