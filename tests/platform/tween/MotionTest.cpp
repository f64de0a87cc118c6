/*
 * Steps an Engine through shakes, punches and path moves and checks where the node, or a plain
 * variable, is at known times. Shakes and punches are offsets around a starting value, given as a
 * list of keys that begins at zero; ShakeOffsets and PunchOffsets are also called directly to
 * check those keys. Paths are checked through their samples and through the position reached after
 * a given time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Tweening.h"

namespace tp {
namespace {

// Plays one shake in an engine of its own and returns the position after each frame. The seed is
// set before the shake is made, so nothing but the seed differs between two calls. Twenty steps of
// 0.05 s cover the whole second, and the last entry is the resting place.
std::vector<Vec3> RecordShake(std::uint32_t seed) {
    Engine engine;
    TweenManager::Of(engine).SetSeed(seed);
    Node* n = engine.CreateNode("n");
    n->SetLocalPosition({50, 50, 0});
    ShakePosition(*n, 1.0, 5.0f, 10, 90.0f, false, true);
    std::vector<Vec3> at;
    for (int i = 0; i < 20; ++i) {
        engine.Step(0.05);
        at.push_back(n->LocalPosition());
    }
    return at;
}

TEST(Shake, IsRepeatableGivenTheSeedAndEndsWhereItBegan) {
    const auto a = RecordShake(7);
    const auto b = RecordShake(7);
    const auto c = RecordShake(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.back(), Vec3(50, 50, 0));
    float maxDistance = 0;
    for (const Vec3& p : a) {
        maxDistance = std::max(maxDistance, Vec3::Distance(p, {50, 50, 0}));
        EXPECT_EQ(p.z, 0.0f);  // a float strength stays in the x/y plane
    }
    EXPECT_GT(maxDistance, 1.0f);
    // The strength of 5 limits the distance from the start, not each axis; the small addition
    // allows for float rounding.
    EXPECT_LE(maxDistance, 5.0f + 1e-4f);
}

TEST(Shake, OffsetsFollowVibratoRandomnessAndFadeOut) {
    std::mt19937 random(1);
    const auto fading = ShakeOffsets(random, 1.0, {1, 1, 0}, 10, 0.0f, true, true);
    ASSERT_EQ(fading.size(), 11u);  // ten moves, back to zero
    EXPECT_EQ(fading.front(), Vec3::Zero());
    EXPECT_EQ(fading.back(), Vec3::Zero());
    for (std::size_t i = 1; i + 1 < fading.size(); ++i) {
        // The fade takes a tenth off per move: key 1 has length 1.0, key 2 has 0.9 and key 9 has
        // 0.2. The strength {1, 1, 0} gives a length of 1, not the vector's own 1.41.
        EXPECT_NEAR(fading[i].Magnitude(), 1.0f - static_cast<float>(i - 1) / 10.0f, 1e-5);
        // Randomness 0: every move turns exactly around.
        if (i > 1) {
            // Dividing the dot product by both lengths leaves the cosine of the angle, which is -1
            // for opposite directions.
            EXPECT_NEAR(fading[i].Dot(fading[i - 1]) / (fading[i].Magnitude() * fading[i - 1].Magnitude()), -1.0f,
                        1e-4);
        }
    }
    // 0.1 s at 10 moves per second would be a single move; it is raised to two, and the starting
    // zero makes three keys. Without fading the first move has full length.
    const auto steady = ShakeOffsets(random, 0.1, {1, 1, 0}, 10, 90.0f, false, true);
    ASSERT_EQ(steady.size(), 3u);  // at least two moves
    EXPECT_NEAR(steady[1].Magnitude(), 1.0f, 1e-5);
}

TEST(Shake, ScaleShakeEndsAndCallbackResetsIt) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    bool done = false;
    ShakeScale(*n, 0.1, 1.0f, 10, 90.0f, false).OnComplete([&] {
        n->SetLocalScale(Vec3::One());
        done = true;
    });
    engine.Step(0.05);
    EXPECT_NE(n->LocalScale(), Vec3::One());
    engine.Step(0.05);
    EXPECT_TRUE(done);
    EXPECT_EQ(n->LocalScale(), Vec3::One());
}

TEST(Shake, SnappingRoundsPositionsAndRotationShakesAboutZ) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    ShakePosition(*n, 1.0, 5.0f, 10, 90.0f, true, true);
    Node* r = engine.CreateNode("r");
    ShakeRotation(*r, 1.0, 30.0f);
    // Ten steps come to 0.33 s of the one-second shakes, so the checks fall while both are still
    // running.
    for (int i = 0; i < 10; ++i) {
        engine.Step(0.033);
        const Vec3 p = n->LocalPosition();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        EXPECT_EQ(r->LocalRotation().x, 0.0f);
        EXPECT_LE(std::abs(r->LocalRotation().z), 30.0f + 1e-4f);
    }
}

TEST(Shake, AnyVectorPropertyThroughGetterAndSetter) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    Vec3 anchored{10, 20, 0};
    int writes = 0;
    // The node only owns the tween; the value comes from the getter and goes back through the
    // setter. Staying within 3 of {10, 20, 0} shows that offsets are added to the value read at
    // the start and do not pile up on the moving one.
    ShakeVec3(
        *n, [&] { return anchored; },
        [&](Vec3 v) {
            anchored = v;
            ++writes;
        },
        2.0, 3.0f, 10, 3.0f, false, true);
    float furthest = 0;
    for (int i = 0; i < 40; ++i) {
        engine.Step(0.05);
        furthest = std::max(furthest, Vec3::Distance(anchored, {10, 20, 0}));
    }
    // One write per step: 40 steps of 0.05 s are exactly the 2 s of the shake.
    EXPECT_EQ(writes, 40);
    EXPECT_GT(furthest, 1.0f);
    EXPECT_LE(furthest, 3.0f + 1e-4f);
    EXPECT_EQ(anchored, Vec3(10, 20, 0));
    EXPECT_EQ(n->LocalPosition(), Vec3::Zero());  // the node itself is untouched
}

TEST(Punch, SpringsOutAndSettlesBack) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    PunchScale(*n, {0.5f, 0.5f, 0}, 1.0, 10, 1.0f);
    engine.Step(0.1);  // first key: the full punch
    EXPECT_NEAR(n->LocalScale().x, 1.5f, 1e-5);
    engine.Step(0.1);  // second key: back past the start
    // Ten moves in one second are 0.1 s each, and the second has lost a tenth of its strength.
    // Elasticity 1 lets it swing back in full, to 1 - 0.45 = 0.55.
    EXPECT_NEAR(n->LocalScale().x, 1.0f - 0.5f * 0.9f, 1e-5);
    engine.Step(0.8);
    EXPECT_EQ(n->LocalScale(), Vec3(1, 1, 1));
    const auto keys = PunchOffsets({1, 0, 0}, 1.0, 4, 0.5f);
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_FLOAT_EQ(keys[1].x, 1.0f);
    // With 4 moves the strength falls 1, 0.75, 0.5. Only the backward swing is multiplied by the
    // elasticity 0.5, giving -0.375, while the next forward one keeps its full 0.5.
    EXPECT_FLOAT_EQ(keys[2].x, -0.75f * 0.5f);
    EXPECT_FLOAT_EQ(keys[3].x, 0.5f);
}

TEST(Path, CatmullRomPassesThroughEveryWaypointAndEndsOnTheLast) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    const std::vector<Vec3> points = {{100, 0, 0}, {100, 100, 10}, {0, 100, 0}};
    // SetEase returns a base reference, so the cast back is needed to reach Samples(). It is valid
    // because PathMove made a PathTween.
    auto& t = static_cast<PathTween&>(PathMove(*n, points, 1.0, PathType::CatmullRom, 5).SetEase(Ease::OutQuint));
    bool done = false;
    t.OnComplete([&] { done = true; });
    // The path begins at the node's position when the tween starts, so this empty step comes
    // before the samples are read. Three waypoints with 5 samples each and the starting point make
    // 16, with a waypoint at every fifth index.
    engine.Step(0.0);
    ASSERT_EQ(t.Samples().size(), 3u * 5u + 1u);
    EXPECT_EQ(t.Samples()[0], Vec3(0, 0, 0));
    EXPECT_EQ(t.Samples()[5], points[0]);
    EXPECT_EQ(t.Samples()[10], points[1]);
    EXPECT_EQ(t.Samples()[15], points[2]);
    // Curved: between two waypoints the path leaves the straight chord.
    const Vec3 mid = t.Samples()[7];
    EXPECT_GT(std::abs(mid.x - 100.0f), 1.0f);
    EXPECT_GT(mid.z, 0.0f);  // full 3D
    engine.Step(0.5);
    // OutQuint at half time is 1 - 0.5^5 = 0.96875.
    EXPECT_NE(n->WorldPosition(), points.back());  // the quintic ease-out is nearly there, not quite
    EXPECT_FALSE(done);
    engine.Step(0.5);
    EXPECT_TRUE(done);
    EXPECT_EQ(n->WorldPosition(), points.back());
}

TEST(Path, MovesAtConstantSpeedAlongALinearPath) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    PathMove(*n, {{10, 0, 0}, {10, 30, 0}}, 4.0, PathType::Linear).SetEase(Ease::Linear);
    // Time is shared out by length, not by waypoint: 10 of 40 units bring the node to the first
    // corner. Two seconds per waypoint would leave it at x = 5 now and at y = 15, not 20, after
    // the next step.
    engine.Step(1.0);  // a quarter of 40 units
    EXPECT_NEAR(n->WorldPosition().x, 10, 1e-4);
    EXPECT_NEAR(n->WorldPosition().y, 0, 1e-4);
    engine.Step(2.0);
    EXPECT_NEAR(n->WorldPosition().y, 20, 1e-4);
}

TEST(Path, ASingleWaypointIsAStraightFlightThatStillTakesItsTime) {
    Engine engine;
    Node* n = engine.CreateNode("n");
    bool done = false;
    PathMove(*n, {{0, 50, 0}}, 1.0, PathType::CatmullRom, 5).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    engine.Step(0.5);
    EXPECT_NEAR(n->WorldPosition().y, 25, 1e-3);
    EXPECT_NEAR(n->WorldPosition().x, 0, 1e-4);
    EXPECT_FALSE(done);
    engine.Step(0.5);
    EXPECT_TRUE(done);
}

TEST(Path, LocalPathsMoveTheLocalPosition) {
    Engine engine;
    Node* parent = engine.CreateNode("p");
    parent->SetLocalPosition({1000, 0, 0});
    Node* n = parent->AddChild("n");
    PathMove(*n, {{0, 10, 0}}, 1.0, PathType::Linear, 1, true);
    engine.Step(1.0);
    // As a world path this would have ended at local x = -1000, because of the parent's position.
    EXPECT_EQ(n->LocalPosition(), Vec3(0, 10, 0));
    // The curve runs between the second and third point, so 0.5 on evenly spaced points is halfway
    // from 1 to 2.
    EXPECT_EQ(PathTween::CatmullRom({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 0.5f), Vec3(1.5f, 1.5f, 1.5f));
}

}  // namespace
}  // namespace tp
