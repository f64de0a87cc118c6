/*
 * Checks the shortest path through a tween: a linear move is halfway after half its duration, then
 * exactly on its target.
 */
#include <gtest/gtest.h>

#include "platform/tween/Tweening.h"

namespace tp {
namespace {

TEST(TweenSmoke, MovesToTarget) {
    Engine engine;
    Node* n = engine.CreateNode("a");
    LocalMoveTo(*n, Vec3(10, 0, 0), 1.0).SetEase(Ease::Linear);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(n->LocalPosition().x, 5.0f);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(n->LocalPosition().x, 10.0f);
}

}  // namespace
}  // namespace tp
