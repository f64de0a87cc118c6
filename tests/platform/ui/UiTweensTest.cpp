/*
 * Runs the tweens for widget properties against real widgets: group alpha, image fill and image
 * colour. They are driven by the engine's frames like other tweens, and they must reach their
 * targets exactly or end without fuss when the widget goes away.
 */
#include "platform/ui/UiTweens.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/CanvasGroup.h"

namespace tp::testing {
namespace {

class UiTweens : public UiFixture {};

TEST_F(UiTweens, FadeFillAndColourReachTheirTargets) {
    Node* n = Box(canvas, "Token", {0.5f, 0.5f}, {0, 0}, {50, 50});
    auto* image = n->GetComponent<Image>();
    auto* group = n->AddComponent<CanvasGroup>();
    image->type = Image::Type::Filled;
    FadeTo(*group, 0.0f, 0.5);
    FillTo(*image, 0.25f, 0.5);
    ColorTo(*image, Color::Red(), 0.5);
    engine.RunFor(0.25);
    // The easing is left at its default, so halfway only the open range is checked, not a value.
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    engine.RunFor(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    EXPECT_EQ(image->color, Color::Red());
}

TEST_F(UiTweens, EndQuietlyWhenTheWidgetOrItsNodeGoes) {
    Node* n = Box(canvas, "Bar", {0.5f, 0.5f}, {0, 0}, {50, 50});
    auto* group = n->AddComponent<CanvasGroup>();
    FadeTo(*group, 0.0f, 1.0);
    FillTo(*n->GetComponent<Image>(), 0.0f, 1.0);
    // Removes only the component, so the fade loses its widget while the node and the image's fill
    // tween live on. Destroying the node later ends that one too.
    group->Destroy();
    engine.RunFor(0.5);
    n->Destroy();
    engine.RunFor(1.0);
    EXPECT_EQ(TweenManager::Of(engine).ActiveCount(), 0u);
}

}  // namespace
}  // namespace tp::testing
