/*
 * Places boxes by anchor, then compares where they land in window pixels with sums done by hand.
 * Anchored positions count y upwards in canvas units, while screen positions count it downwards in
 * pixels, so expected values flip y and multiply by the canvas scale. The tests cover the
 * reference size, resized windows and a parent that is turned and scaled.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/UiTree.h"

namespace tp::testing {
namespace {

void ExpectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

class Layout : public UiFixture {};

TEST_F(Layout, AnchoredBoxesLandAtTheirCornersAtReferenceSize) {
    Node* topRight = Box(canvas, "TopRight", {1, 1}, {-10, -20}, {100, 50});
    Node* bottomLeft = Box(canvas, "BottomLeft", {0, 0}, {0, 0}, {200, 100});
    // Window pixels, y down: the top-right box's centre is 10+50 from the right and 20+25 from the top.
    Vec2 c = driver.ScreenCenter(*topRight);
    EXPECT_FLOAT_EQ(c.x, 1280 - 60);
    EXPECT_FLOAT_EQ(c.y, 45);
    Vec2 b = driver.ScreenCenter(*bottomLeft);
    EXPECT_FLOAT_EQ(b.x, 100);
    EXPECT_FLOAT_EQ(b.y, 720 - 50);
}

TEST_F(Layout, CanvasScalesWithTheWindowAndKeepsAnchoredPositions) {
    Node* topRight = Box(canvas, "TopRight", {1, 1}, {-10, -20}, {100, 50});
    Node* panel = engine.CreateNode("Panel", canvas);
    auto* rt = panel->AddComponent<RectTransform>();
    // The first and third margins add up to 40 across, the second and fourth to 60 down, which
    // gives the sizes expected below.
    rt->Stretch(10, 20, 30, 40);
    engine.System<EventSystem>().SetScreenSize({2560, 1440});
    Vec2 c = driver.ScreenCenter(*topRight);
    // Twice the reference size means a scale of 2: the centre's distances of 60 and 45 become 120
    // and 90 pixels, while the anchored position stays in canvas units.
    ExpectNear(c, {2560 - 120, 90});
    ExpectNear(topRight->GetComponent<RectTransform>()->AnchoredPosition(), {-10, -20});
    ExpectNear(rt->Size(), {1280 - 40, 720 - 60});

    // A taller window with match 0.5: the canvas grows in height, stretched children follow.
    engine.System<EventSystem>().SetScreenSize({1280, 1000});
    driver.ScreenCenter(*topRight);
    float s = canvas->GetComponent<Canvas>()->ScaleFactor({1280, 1000});
    // Width has not changed and height grew by 1000 / 720; matching both equally gives the
    // geometric mean, about 1.1785. The canvas is then about 848.5 units high, leaving about 788.5
    // for the panel.
    EXPECT_NEAR(s, std::sqrt(1000.0f / 720.0f), 1e-5);
    EXPECT_NEAR(rt->Size().y, 1000 / s - 60, 1e-3);
    ExpectNear(topRight->GetComponent<RectTransform>()->AnchoredPosition(), {-10, -20});
}

TEST_F(Layout, ChildFollowsParentScaleAndRotation) {
    Node* parent = Box(canvas, "Parent", {0.5f, 0.5f}, {0, 0}, {200, 200});
    Node* child = Box(parent, "Child", {1, 0.5f}, {0, 0}, {20, 20});  // right edge, middle
    parent->SetLocalRotation({0, 0, 90});                               // counter-clockwise: right edge goes up
    parent->SetLocalScale({2, 2, 1});
    Vec2 c = driver.ScreenCenter(*child);
    EXPECT_NEAR(c.x, 640, 1e-3);
    // The child's centre lies 100 - 10 = 90 to the right of the parent's. The turn makes that 90
    // upwards, the scale makes it 180, and with y down the result is 360 - 180 = 180.
    EXPECT_NEAR(c.y, 360 - 2 * (100 - 10), 1e-3);
}

}  // namespace
}  // namespace tp::testing
