/*
 * Builds the draw list for small scenes and checks the commands that come out: their number,
 * order, colour and geometry in window pixels. Shapes are checked mainly through the area of their
 * triangles and their outer edges, so the tests do not depend on how a shape is cut up. The
 * commands stand in painting order, with later ones on top. Scenes go through the fixture's
 * canvas, which has a scale of 1 at 1280x720, so sizes in units and pixels agree there.
 */
#include "platform/ui/SceneDrawer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextureMaterial.h"

namespace tp::testing {
namespace {

// Area of the triangles of a command, in window pixels.
float Area(const DrawCommand& cmd) {
    float area = 0;
    // Vertices come in threes, one independent triangle after another. Writing the bound as i + 2
    // keeps an empty list from wrapping the unsigned size below zero.
    for (std::size_t i = 0; i + 2 < cmd.vertices.size(); i += 3) {
        Vec2 a = cmd.vertices[i].position, b = cmd.vertices[i + 1].position, c = cmd.vertices[i + 2].position;
        // Half the cross product of two edges; the absolute value makes the winding irrelevant.
        // Overlapping triangles count twice, so a matching total also speaks against pieces drawn
        // over each other.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

class Drawer : public UiFixture {
protected:
    DrawList Draw() { return SceneDrawer::Build(engine, {1280, 720}, nullptr); }
};

// A texture offset scrolls the picture round inside its box: the box stays covered once, its left edge samples the
// sprite at the offset and the sprite's edge comes through where the offset's remainder has wrapped.
TEST_F(Drawer, ATextureOffsetWrapsThePictureRoundInsideItsBox) {
    struct Case {
        Vec2 offset;
        std::size_t quads;
        float leftU;
    };
    // Only the fractional part of an offset counts: 2.75 acts as 0.75, and 1 acts as 0 and needs
    // no cut. Each axis with a remainder splits the box in two, so (0.25, 0.5) gives 2 * 2 = 4
    // quads. At 0.25 the left piece shows u from 0.25 to 1 over 150 pixels, and the other 50
    // pixels show the rest.
    for (Case c : {Case{{0, 0}, 1, 0}, Case{{0.25f, 0}, 2, 0.25f}, Case{{2.75f, 0}, 2, 0.75f}, Case{{1, 0}, 1, 0},
                   Case{{0.25f, 0.5f}, 4, 0.25f}}) {
        Node* node = Box(canvas, "Scrolled", {0.5f, 0.5f}, {0, 0}, {200, 100});
        node->AddComponent<TextureMaterial>()->mainTextureOffset = c.offset;
        DrawList list = Draw();
        ASSERT_EQ(list.commands.size(), 1u);
        const DrawCommand& cmd = list.commands[0];
        // A quad is two triangles with no shared vertices, hence six entries.
        EXPECT_EQ(cmd.vertices.size(), c.quads * 6) << c.offset.x;
        EXPECT_NEAR(Area(cmd), 200 * 100, 1.0) << c.offset.x;
        float left = cmd.vertices[0].position.x;
        for (const auto& v : cmd.vertices) left = std::min(left, v.position.x);
        for (const auto& v : cmd.vertices) {
            // Exact comparison works here because left was copied from one of these same vertices.
            if (v.position.x == left) EXPECT_NEAR(v.uv.x, c.leftU, 1e-4) << c.offset.x;
        }
        // The box must be gone before the next round, which expects a single command. The step of
        // zero length carries out the destruction without moving time on.
        engine.Destroy(node);
        engine.Step(0);
    }
}

struct FillCase {
    Image::FillMethod method;
    int origin;
    float amount;
};

class FillGeometry : public Drawer, public ::testing::WithParamInterface<FillCase> {};

// Horizontal and vertical fills cover exactly their fraction of the area: 0.25 of 200 * 100 is
// 5000. The radial fill is measured by angle, and equal angles do not sweep equal areas of a
// rectangle.
TEST_P(FillGeometry, CoversTheFilledFractionOfTheRectangle) {
    Image* image = Box(canvas, "Fill", {0.5f, 0.5f}, {0, 0}, {200, 100})->GetComponent<Image>();
    image->type = Image::Type::Filled;
    image->fillMethod = GetParam().method;
    image->fillOrigin = GetParam().origin;
    image->SetFillAmount(GetParam().amount);
    DrawList list = Draw();
    // An empty fill yields no command at all, not one without vertices, so the test has to stop
    // before it reads the first command.
    if (GetParam().amount == 0) {
        EXPECT_TRUE(list.commands.empty());
        return;
    }
    ASSERT_EQ(list.commands.size(), 1u);
    if (GetParam().method != Image::FillMethod::Radial360) {
        EXPECT_NEAR(Area(list.commands[0]), 200 * 100 * GetParam().amount, 1.0);
    } else if (GetParam().amount == 0.5f || GetParam().amount == 1.0f) {
        // Half and full turns cut the rectangle exactly through its centre.
        EXPECT_NEAR(Area(list.commands[0]), 200 * 100 * GetParam().amount, 1.0);
    } else {
        // For other angles the area has no such simple value, so only the bounds are checked:
        // something is drawn, but less than the whole box.
        float area = Area(list.commands[0]);
        EXPECT_GT(area, 0);
        EXPECT_LT(area, 200 * 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FillGeometry,
                         ::testing::Values(FillCase{Image::FillMethod::Horizontal, 0, 0.25f},
                                           FillCase{Image::FillMethod::Horizontal, 1, 0.7f},
                                           FillCase{Image::FillMethod::Vertical, 0, 0.5f},
                                           FillCase{Image::FillMethod::Radial360, 2, 0.5f},
                                           FillCase{Image::FillMethod::Radial360, 0, 1.0f},
                                           FillCase{Image::FillMethod::Radial360, 1, 0.3f},
                                           FillCase{Image::FillMethod::Horizontal, 0, 0.0f}));

// Area alone cannot tell which side was filled, so this looks at the edges. The box spans x from
// 540 to 740, and a quarter of its width is 50, so the fill must run from 690 to 740.
TEST_F(Drawer, HorizontalFillFromTheRightKeepsTheRightEdge) {
    Image* image = Box(canvas, "Fill", {0.5f, 0.5f}, {0, 0}, {200, 100})->GetComponent<Image>();
    image->type = Image::Type::Filled;
    image->fillOrigin = 1;
    image->SetFillAmount(0.25f);
    DrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    // Starting values lie far outside the screen, so the first vertex replaces both.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& v : list.commands[0].vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
    }
    EXPECT_NEAR(minX, 740 - 50, 1e-3);
    EXPECT_NEAR(maxX, 740, 1e-3);
}

TEST_F(Drawer, GroupsMultiplyAlphaAndInactiveOrTransparentSubtreesDrawNothing) {
    Node* outer = Box(canvas, "Outer", {0.5f, 0.5f}, {0, 0}, {400, 400});
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Node* inner = Box(outer, "Inner", {0.5f, 0.5f}, {0, 0}, {100, 100});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->GetComponent<Image>()->color = Color(1, 0, 0, 0.8f);
    DrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_FLOAT_EQ(list.commands[0].color.a, 0.5f);
    // The image's own alpha is multiplied by both groups above it: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(list.commands[1].color.a, 0.8f * 0.25f);

    inner->SetActive(false);
    EXPECT_EQ(Draw().commands.size(), 1u);
    // Inner is switched back on, so only the zero alpha of the outer group can keep both boxes
    // from being drawn.
    outer->GetComponent<CanvasGroup>()->alpha = 0;
    inner->SetActive(true);
    EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(Drawer, LaterCanvasesAndHigherSortingOrdersDrawOnTop) {
    Node* overlay = engine.CreateNode("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = 5;
    // The top box is made before the bottom one, so the order in which the boxes were created
    // cannot produce the expected result.
    Box(overlay, "Top", {0.5f, 0.5f}, {0, 0}, {10, 10})->GetComponent<Image>()->sprite = "top";
    Box(canvas, "Bottom", {0.5f, 0.5f}, {0, 0}, {10, 10})->GetComponent<Image>()->sprite = "bottom";
    DrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].sprite, "bottom");
    EXPECT_EQ(list.commands[1].sprite, "top");
}

// At twice the reference size everything doubles: the label's 28 becomes 56, the tagged 40 becomes
// 80, and the box is 600 by 100 pixels.
TEST_F(Drawer, TextIsScaledToScreenPixelsWithItsRunsAndFont) {
    Node* n = engine.CreateNode("Label", canvas);
    n->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {300, 50});
    auto* label = n->AddComponent<RichText>();
    label->SetText("Pot <size=40>10</size>");
    label->font = "hindi";
    engine.System<EventSystem>().SetScreenSize({2560, 1440});
    // Called directly because Draw is fixed to a 1280x720 window. The size passed here has to
    // match the one given to the event system.
    DrawList list = SceneDrawer::Build(engine, {2560, 1440}, nullptr);
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawCommand& cmd = list.commands[0];
    EXPECT_EQ(cmd.kind, DrawCommand::Kind::Text);
    EXPECT_EQ(cmd.font, "hindi");
    ASSERT_EQ(cmd.runs.size(), 2u);
    EXPECT_FLOAT_EQ(cmd.runs[0].size, 28 * 2);
    EXPECT_FLOAT_EQ(cmd.runs[1].size, 40 * 2);
    EXPECT_NEAR(cmd.boxSize.x, 600, 1e-3);
    // The box's origin is its top left corner. The box is centred at (1280, 720), so that corner
    // lies half its size away, at (980, 670).
    Vec2 topLeft = cmd.boxToScreen.Apply({0, 0});
    EXPECT_NEAR(topLeft.x, 1280 - 300, 1e-3);
    EXPECT_NEAR(topLeft.y, 720 - 50, 1e-3);
}

}  // namespace
}  // namespace tp::testing
