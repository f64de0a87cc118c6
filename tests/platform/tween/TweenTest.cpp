/*
 * Steps an engine by hand-picked frame lengths and compares what a tween wrote to a node or
 * variable with values worked out by hand, mostly under linear easing. A tween is set up through
 * chained calls, then advances inside the engine's step, where its delay runs out, its start value
 * is read and its callbacks fire. Running tweens are reached through a handle, their target node
 * or an id, and the tests pin down what each route stops and what it leaves running. Others cover
 * targets, components and engines that go away while a tween is still active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tween/Tweening.h"

namespace tp {
namespace {

// Member order matters: node and manager are initialised from engine, so engine has to be declared
// first. GoogleTest builds a new fixture for each test, so no tween carries over from one to the
// next.
class Tweens : public ::testing::Test {
protected:
    Engine engine;
    Node* node = engine.CreateNode("n");
    TweenManager& manager = TweenManager::Of(engine);
    float X() const { return node->LocalPosition().x; }
};

// One row of the loop table. A loop count of -1 means endless, and sample times are absolute and
// must ascend, because the test turns the gaps between them into frame lengths.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<double, float>> samples;  // (time, x)
};

class Loops : public ::testing::TestWithParam<LoopCase> {};

// Plays a one-second move from 0 to 10, so x is ten times the fraction of the current loop,
// adjusted by the loop kind. A finite case must end with a sample at or past its last loop, since
// completion is checked after the final step.
TEST_P(Loops, ValuesFollowTheLoopKind) {
    const LoopCase& c = GetParam();
    Engine engine;
    Node* n = engine.CreateNode("n");
    bool completed = false;
    LocalMoveTo(*n, {10, 0, 0}, 1.0).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
        completed = true;
    });
    double t = 0;
    for (auto [at, x] : c.samples) {
        // Steps by the gap since the previous sample. One gap may span several loops: in Endless
        // the step from 10.25 to 100.75 crosses ninety of them and must still land at 7.5.
        engine.Step(at - t);
        t = at;
        EXPECT_NEAR(n->LocalPosition().x, x, 1e-4) << "at " << at;
    }
    // An endless tween has a negative count and must not report completion, however far it has
    // run.
    EXPECT_EQ(completed, c.loops > 0);
}

// At 1.25 the second loop is a quarter done: Restart gives 2.5, Yoyo runs backwards and gives 7.5,
// and Incremental adds the finished loop for 10 + 2.5 = 12.5. After the end, Yoyo rests at 0 for
// two loops but at 10 for three, and Incremental at 3 * 10 = 30. EndlessYoyo at 11.25 has eleven
// loops behind it, an odd number, so it is on a backward one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loops,
    ::testing::Values(
        LoopCase{"Once", 1, LoopType::Restart, {{0.25, 2.5f}, {0.5, 5}, {1.0, 10}, {2.0, 10}}},
        LoopCase{"Restart", 3, LoopType::Restart, {{0.25, 2.5f}, {1.25, 2.5f}, {2.75, 7.5f}, {3.5, 10}}},
        LoopCase{"Yoyo", 2, LoopType::Yoyo, {{0.25, 2.5f}, {1.0, 10}, {1.25, 7.5f}, {1.75, 2.5f}, {3.0, 0}}},
        LoopCase{"YoyoOdd", 3, LoopType::Yoyo, {{1.25, 7.5f}, {2.25, 2.5f}, {4.0, 10}}},
        LoopCase{"Incremental", 3, LoopType::Incremental, {{0.25, 2.5f}, {1.25, 12.5f}, {2.5, 25}, {5.0, 30}}},
        LoopCase{"Endless", -1, LoopType::Restart, {{0.5, 5}, {10.25, 2.5f}, {100.75, 7.5f}}},
        LoopCase{"EndlessYoyo", -1, LoopType::Yoyo, {{0.5, 5}, {11.25, 7.5f}}},
        LoopCase{"OneLongFrame", 2, LoopType::Restart, {{5.0, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tweens, DelayHoldsTheStartAndStartValuesAreReadWhenItStarts) {
    LocalMoveTo(*node, {10, 0, 0}, 1.0).SetEase(Ease::Linear).SetDelay(0.5);
    engine.Step(0.25);
    node->SetLocalPosition({4, 0, 0});  // moved during the delay: the tween starts from here
    // The delay is now used up exactly, so the tween starts with no time of its own and x is still
    // 4. Half a second later it is 4 + 0.5 * (10 - 4) = 7.
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(X(), 4);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(X(), 7);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(X(), 10);
}

// Pins the order within a frame: update comes before step, and on the last loop step comes before
// complete and kill.
TEST_F(Tweens, CallbacksFireInOrderAndOnce) {
    std::vector<std::string> log;
    ScaleTo(*node, 2.0f, 0.5)
        .SetLoops(2)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&] { log.push_back("update"); })
        .OnStepComplete([&] { log.push_back("step"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
    // Runs 1.5 seconds at four frames a second. Each half-second loop takes two frames, hence two
    // updates per step entry, and the frames after 1.0 must add nothing to the log.
    engine.RunFor(1.5, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "step", "update", "update", "step",
                                             "complete", "kill"}));
    EXPECT_EQ(manager.ActiveCount(), 0u);
    EXPECT_EQ(node->LocalScale(), Vec3(2, 2, 2));
}

// A plain kill leaves the value where the last step put it and skips OnComplete. Kill(true) moves
// to the target and fires OnComplete within the call, without waiting for another step.
TEST_F(Tweens, KillStopsWhereItIsUnlessAskedToComplete) {
    bool completed = false;
    TweenHandle h =
        LocalMoveTo(*node, {10, 0, 0}, 1.0).SetEase(Ease::Linear).OnComplete([&] { completed = true; }).Handle();
    engine.Step(0.5);
    EXPECT_TRUE(h.IsPlaying());
    h.Kill();
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(X(), 5);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(h.Get(), nullptr);  // freed after the next step
    h.Kill();                     // harmless

    TweenHandle h2 = LocalMoveTo(*node, {20, 0, 0}, 1.0).OnComplete([&] { completed = true; }).Handle();
    engine.Step(0.1);
    h2.Kill(true);
    EXPECT_FLOAT_EQ(X(), 20);
    EXPECT_TRUE(completed);
}

TEST_F(Tweens, AnUpdateCallbackMayKillItsTweenOrDestroyItsTarget) {
    bool completed = false;
    TweenHandle h;
    // The handle is declared before this statement so that the callback can capture it by
    // reference. The callback reads it during a step, when the assignment is long done.
    h = LocalMoveTo(*node, {10, 0, 0}, 1.0)
            .OnUpdate([&] {
                if (X() > 3) h.Kill();
            })
            .OnComplete([&] { completed = true; })
            .Handle();
    Node* other = engine.CreateNode("other");
    // Destroys the tween's own target from inside its update. The tween must end without
    // completing, and the node must be gone once the frames have run.
    ScaleTo(*other, 2.0f, 1.0).OnUpdate([other] { other->Destroy(); }).OnComplete([&] { completed = true; });
    engine.RunFor(2.0, 10);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
    EXPECT_LT(X(), 10);
    EXPECT_EQ(engine.Find("other"), nullptr);
}

// A paused tween stays active but stops counting time: the half second spent paused is lost to it,
// so x goes from 2.5 to 5 after another quarter second of play.
TEST_F(Tweens, PauseAndPlay) {
    TweenHandle h = LocalMoveTo(*node, {10, 0, 0}, 1.0).SetEase(Ease::Linear).Handle();
    engine.Step(0.25);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsActive());
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(X(), 2.5f);
    h.Play();
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(X(), 5);
}

TEST_F(Tweens, UnscaledTimeIgnoresTheTimeScale) {
    float scaled = 0, real = 0;
    // The generic form reads its start value through the getter and writes through the setter; the
    // node serves as the target that the tween's life is tied to.
    TweenFloat(
        *node, [&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0)
        .SetEase(Ease::Linear);
    TweenFloat(
        *node, [&] { return real; }, [&](float v) { real = v; }, 1.0f, 1.0)
        .SetEase(Ease::Linear)
        .SetUnscaledTime();
    // With the clock stopped, the first tween gets no time, while the unscaled one still receives
    // the full half second.
    engine.GetClock().SetTimeScale(0.0);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST_F(Tweens, ADestroyedTargetEndsItsTweensSilently) {
    int updates = 0;
    bool completed = false;
    float v = 0;
    Node* other = engine.CreateNode("other");
    TweenHandle h = TweenFloat(
                        *node, [&] { return v; },
                        [&](float x) {
                            v = x;
                            ++updates;
                        },
                        1.0f, 1.0)
                        .OnComplete([&] { completed = true; })
                        .Handle();
    ShakePosition(*node, 1.0);
    // The sequence belongs to node although the scaling inside it acts on other. Destroying node
    // must therefore end the sequence before its callback can set completed, even though other
    // lives on.
    auto& seq = MakeSequence(*node);
    seq.Append(ScaleTo(*other, 2.0f, 1.0)).AppendCallback([&] { completed = true; });
    engine.Step(0.25);
    const int before = updates;
    node->Destroy();
    engine.Step(0.25);  // still alive during this frame's tween step
    engine.RunFor(2.0, 10);
    // Destruction takes effect after the frame's tween step, so exactly one more update arrives
    // after Destroy.
    EXPECT_EQ(updates, before + 1);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(manager.ActiveCount(), 0u);
}

TEST_F(Tweens, KillByTargetAndIsTweening) {
    Node* other = engine.CreateNode("other");
    LocalMoveTo(*node, {1, 0, 0}, 1.0);
    ScaleTo(*node, 2.0f, 1.0);
    ScaleTo(*other, 2.0f, 1.0);
    EXPECT_TRUE(IsTweening(*node));
    // The kill returns how many tweens it ended, here the move and the scale on node; the one on
    // other keeps running. Neither of the two was ever stepped, so the scale is still one at the
    // end.
    EXPECT_EQ(KillTweens(*node), 2);
    EXPECT_FALSE(IsTweening(*node));
    EXPECT_TRUE(IsTweening(*other));
    engine.Step(0.5);
    EXPECT_EQ(node->LocalScale(), Vec3::One());
}

// An id is just an address used as a key, which lets one widget's tweens be ended while the rest
// on the same node go on. A second kill with the same id finds nothing and returns 0.
TEST_F(Tweens, KillByIdLeavesTheNodesOtherTweens) {
    int image = 0;  // stands for a widget on the node
    float fill = 0;
    TweenFloat(
        *node, [&] { return fill; }, [&](float v) { fill = v; }, 1.0f, 1.0)
        .SetId(&image);
    ScaleTo(*node, 2.0f, 1.0).SetEase(Ease::Linear);
    EXPECT_EQ(KillTweensWithId(engine, &image), 1);
    EXPECT_EQ(KillTweensWithId(engine, &image), 0);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(fill, 0);
    EXPECT_FLOAT_EQ(node->LocalScale().x, 1.5f);
}

// Each incremental loop starts where the last one ended, so 2.5 loops of 90 degrees give 225
// instead of falling back to the start angle.
TEST_F(Tweens, RotateByEndlessIncrementalKeepsTurning) {
    RotateBy(*node, {0, 0, 90}, 1.0).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    engine.Step(2.5);
    EXPECT_FLOAT_EQ(node->LocalRotation().z, 225);
}

// Angles are plain numbers per axis and are not wrapped at 360: halfway is 30 + 540 = 570, the end
// 30 + 1080 = 1110. RotateTo then runs z from 1110 down to 0, so its midpoint is 555, with no
// shortcut to the nearest equal angle.
TEST_F(Tweens, RotateByAddsToTheCurrentRotation) {
    node->SetLocalRotation({0, 0, 30});
    RotateBy(*node, {0, 0, 1080}, 1.5).SetEase(Ease::Linear);
    engine.Step(0.75);
    EXPECT_FLOAT_EQ(node->LocalRotation().z, 570);
    engine.Step(0.75);
    EXPECT_FLOAT_EQ(node->LocalRotation().z, 1110);
    RotateTo(*node, {0, 180, 0}, 1.0).SetEase(Ease::Linear);
    engine.Step(0.5);
    EXPECT_EQ(node->LocalRotation(), Vec3(0, 90, 555));
}

TEST_F(Tweens, LocalMoveByStartsFromWhereTheNodeIsWhenItStarts) {
    node->SetLocalPosition({5, 5, 0});
    LocalMoveBy(*node, {0, 10, 0}, 1.0).SetEase(Ease::Linear).SetDelay(1.0);
    engine.Step(0.5);
    node->SetLocalPosition({7, 5, 0});
    // Crosses the end of the delay mid-frame: 1.5 seconds have passed, so the half second beyond
    // the delay already counts and y is 5 + 5 = 10. The x of 7 shows that the start was read after
    // the node had been moved.
    engine.Step(1.0);
    EXPECT_EQ(node->LocalPosition(), Vec3(7, 10, 0));
    engine.Step(0.5);
    EXPECT_EQ(node->LocalPosition(), Vec3(7, 15, 0));
}

// The target is in world space and has to be turned into the parent's space: (120 - 100) / 2 gives
// a local x of 10.
TEST_F(Tweens, WorldMoveUnderAMovedParent) {
    Node* parent = engine.CreateNode("p");
    parent->SetLocalPosition({100, 0, 0});
    parent->SetLocalScale({2, 2, 1});
    Node* child = parent->AddChild("c");
    MoveTo(*child, {120, 40, 0}, 1.0).SetEase(Ease::Linear);
    engine.Step(1.0);
    EXPECT_NEAR(child->WorldPosition().x, 120, 1e-4);
    EXPECT_NEAR(child->WorldPosition().y, 40, 1e-4);
    EXPECT_NEAR(child->LocalPosition().x, 10, 1e-4);
}

TEST_F(Tweens, ColourAndGenericVectorTweens) {
    Color c = Color::Black();
    Vec3 offset{0, 0.923f, 0};
    TweenColor(
        *node, [&] { return c; }, [&](Color v) { c = v; }, Color(1, 0, 0, 0), 0.5)
        .SetEase(Ease::Linear)
        .SetLoops(10, LoopType::Yoyo);
    TweenVec3(
        *node, [&] { return offset; }, [&](Vec3 v) { offset = v; }, {0, 0.1f, 0}, 1.0)
        .SetEase(Ease::Linear);
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    engine.Step(0.5);  // 0.75: back half way in the second (backwards) loop
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_NEAR(offset.y, 0.923f - 0.823f * 0.75f, 1e-5);
    // Takes the colour tween to 5.75 seconds, past its total of ten loops of half a second.
    engine.RunFor(5.0, 4);
    EXPECT_EQ(c, Color::Black());  // ten back-and-forth loops end at the start
}

// Component updates run before the tween step of the same frame. A tween made there must not be
// charged for time that passed before it existed, so x stays 2 in the first frame and is 2 + 0.5 *
// 8 = 6 after the second.
TEST_F(Tweens, MadeDuringAFrameStartsAtThatFramesTweenStep) {
    struct Maker : Component {
        void Update() override {
            // Update runs every frame, so without this flag each frame would start another move.
            if (made) return;
            made = true;
            LocalMoveTo(GetNode(), {10, 0, 0}, 1.0).SetEase(Ease::Linear);
        }
        bool made = false;
    };
    node->SetLocalPosition({2, 0, 0});
    node->AddComponent<Maker>();
    engine.Step(0.5);  // made in Update: starts with no time elapsed
    EXPECT_FLOAT_EQ(X(), 2);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(X(), 6);
}

TEST_F(Tweens, ZeroDurationCompletesAtOnce) {
    bool completed = false;
    ScaleTo(*node, 0.0f, 0.0).OnComplete([&] { completed = true; });
    // Even a frame of zero length is enough to finish a tween without duration, and OnComplete,
    // attached after the tween was made, still fires.
    engine.Step(0.0);
    EXPECT_TRUE(completed);
    EXPECT_EQ(node->LocalScale(), Vec3::Zero());
}

// A handle does not keep its tween alive. Once the engine is gone, Get returns null and Kill does
// nothing.
TEST_F(Tweens, HandlesOutliveTheirEngine) {
    TweenHandle h;
    {
        Engine other;
        Node* n = other.CreateNode("n");
        h = ScaleTo(*n, 2.0f, 1.0).Handle();
        EXPECT_TRUE(h.IsActive());
    }
    EXPECT_EQ(h.Get(), nullptr);
    h.Kill();
}

}  // namespace
}  // namespace tp
