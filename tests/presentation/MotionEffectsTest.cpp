/*
 * Runs the small animation components in a bare engine and samples what they write to colours,
 * scales, rotations, positions and texts at chosen moments. A test creates the nodes, sets the
 * component's fields and then steps whole frames up to a clock time. Expected values are taken
 * where a movement should have finished, or as loose bounds while it is under way. Times are
 * absolute readings of the engine's clock, so within a test they must increase.
 */
#include "platform/engine/Engine.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "presentation/LerpColor.h"
#include "presentation/LerpColorSideWinner.h"
#include "presentation/LerpForceColor.h"
#include "presentation/Rotate.h"
#include "presentation/SelectVariationText.h"
#include "presentation/ShakeIt.h"
#include "presentation/SinMovement.h"
#include "presentation/TextTyper.h"
#include "platform/ui/TextureMaterial.h"
#include "presentation/ToolTipMsg.h"
#include "presentation/ZoomInOut.h"
#include "presentation/wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tp {
namespace {

constexpr double FRAME = 1.0 / 60.0;

// The 1e-9 in RunTo absorbs the rounding of summed 1/60 steps, which could otherwise cost an extra
// frame. The clock stops on a whole frame at or after the requested time: RunTo(0.19) takes 12
// frames and ends at 0.2.
class MotionEffectsTest : public ::testing::Test {
protected:
    // Steps whole frames until the clock reads at least `time`.
    void RunTo(double time) {
        while (engine.GetClock().Time() + 1e-9 < time) engine.Step(FRAME);
    }
    // Tweens made at Start begin at the first frame, one frame after the clock's zero.
    void RunToAfterStart(double time) { RunTo(FRAME + time); }
    Image* MakeImage(const std::string& name, Color color = Color::White()) {
        Image* image = engine.CreateNode(name)->AddComponent<Image>();
        image->color = color;
        return image;
    }
    Engine engine;
};

TEST_F(MotionEffectsTest, ColourPulsesGoThereAndBackAtTheirPace) {
    Image* badge = MakeImage("Badge", Color::Black());
    auto* pulse = engine.CreateNode("Pulse")->AddComponent<LerpColor>();
    // The fields can be set after AddComponent because the tween is made at Start, in the first
    // frame.
    pulse->shadowImage = badge;
    pulse->newColor = Color::Red();
    Image* glow = MakeImage("Glow", Color::Black());
    auto* force = engine.CreateNode("Force")->AddComponent<LerpForceColor>();
    force->shadowImage = glow;
    force->newColor = Color::Green();

    RunToAfterStart(0.5);
    EXPECT_NEAR(glow->color.g, 1.0f, 1e-3);
    // The slower pulse takes 1 s each way and is half way here. The bounds are wide because its
    // easing is not what is tested.
    EXPECT_GT(badge->color.r, 0.2f);
    EXPECT_LT(badge->color.r, 0.95f);
    RunToAfterStart(1.0);
    EXPECT_NEAR(badge->color.r, 1.0f, 1e-3);
    EXPECT_NEAR(glow->color.g, 0.0f, 1e-3);
    RunToAfterStart(2.0);
    EXPECT_NEAR(badge->color.r, 0.0f, 1e-3);
}

TEST_F(MotionEffectsTest, SideWinnerFlashRestartsFromItsRememberedColour) {
    Image* seat = MakeImage("Seat", Color::Blue());
    auto* flash = engine.CreateNode("Flash")->AddComponent<LerpColorSideWinner>();
    flash->shadowImage = seat;
    flash->newColor = Color::Red();
    // The clock stops at 0.2 here and at about 0.233 for the next sample, so the two readings lie
    // on either side of the restart.
    RunTo(0.19);
    EXPECT_EQ(flash->oldColor, Color::Blue());
    EXPECT_GT(seat->color.r, 0.9f);
    RunTo(0.22);
    // Restarted: close to the start colour again, not on the way back.
    EXPECT_LT(seat->color.r, 0.5f);
    EXPECT_GT(seat->color.b, 0.5f);
}

TEST_F(MotionEffectsTest, RotateKeepsTurningWhileTheScaleBreathes) {
    Node* icon = engine.CreateNode("Icon");
    auto* rotate = icon->AddComponent<Rotate>();
    rotate->rotateAngle = 90.0f;
    rotate->rotateTime = 1.0f;
    rotate->scale = Vec3(2.0f, 2.0f, 1.0f);
    rotate->scaleTime = 0.5f;
    RunToAfterStart(0.5);
    EXPECT_NEAR(icon->LocalScale().x, 2.0f, 1e-3);
    // The scale needs 0.5 s each way, so it is back at 1 after 1 s while the rotation goes on.
    RunToAfterStart(1.0);
    EXPECT_NEAR(icon->LocalScale().x, 1.0f, 1e-3);
    RunToAfterStart(3.0);
    // Three turns of 90 degrees add up to 270; the angle is not reset between turns.
    EXPECT_NEAR(icon->LocalRotation().z, 270.0f, 0.01);
}

TEST_F(MotionEffectsTest, ShakeItFillsShakesWaitsAndEmptiesOnItsPeriod) {
    Image* picture = MakeImage("Button");
    picture->type = Image::Type::Filled;
    picture->SetFillAmount(0.0f);
    auto* shake = engine.CreateNode("Shake")->AddComponent<ShakeIt>();
    shake->img = picture;
    RunTo(4.9);
    EXPECT_FLOAT_EQ(picture->FillAmount(), 0.0f);
    RunTo(5.6);
    EXPECT_NEAR(picture->FillAmount(), 1.0f, 1e-4);
    RunTo(6.0);
    // Sampled in the middle of the shake; the absolute value is used because the picture may lean
    // either way.
    const float turning = std::fabs(picture->GetNode().LocalRotation().z);
    RunTo(6.6);
    EXPECT_GT(turning, 0.01f);
    EXPECT_NEAR(picture->GetNode().LocalRotation().z, 0.0f, 1e-3);
    RunTo(9.5);
    EXPECT_NEAR(picture->FillAmount(), 1.0f, 1e-4);
    RunTo(10.1);
    EXPECT_NEAR(picture->FillAmount(), 0.0f, 1e-4);
    // The second fill is complete 10 s after the first one was seen at 5.6.
    RunTo(15.6);
    EXPECT_NEAR(picture->FillAmount(), 1.0f, 1e-4);
}

TEST_F(MotionEffectsTest, SinMovementDriftsOnlySlightlyOverAPeriod) {
    Node* coin = engine.CreateNode("Coin");
    coin->SetLocalPosition(Vec3(3.0f, 10.0f, 1.0f));
    coin->AddComponent<SinMovement>();
    // Start has to run before startY is read, so that the baseline belongs to a moving coin.
    engine.Step(FRAME);  // Start
    const float startY = coin->LocalPosition().y;
    float highest = startY;
    // The loop ends on the first frame at or after 2 pi, which is frame 377 at about 6.2833 s.
    while (engine.GetClock().Time() < 2.0 * std::numbers::pi) {
        engine.Step(FRAME);
        highest = std::max(highest, coin->LocalPosition().y);
    }
    EXPECT_NEAR(highest - startY, 2.0f, 0.05f);  // the integral of sin up to pi
    const float drift = coin->LocalPosition().y - startY;
    EXPECT_NEAR(drift, 0.0f, 0.05f);
    // y is a sum of per-frame steps, and those do not cancel exactly over a period, so a small
    // remainder is expected.
    EXPECT_NE(drift, 0.0f);
    EXPECT_EQ(coin->LocalPosition().x, 3.0f);
    EXPECT_EQ(coin->GetComponent<SinMovement>()->_newPosition, coin->WorldPosition());
}

TEST_F(MotionEffectsTest, WaveAndZoomFollowTheClock) {
    auto* material = engine.CreateNode("Water")->AddComponent<TextureMaterial>();
    engine.Find("Water")->AddComponent<wave>()->mat = material;
    Image* star = MakeImage("Star");
    engine.CreateNode("Zoom")->AddComponent<ZoomInOut>()->img = star;
    RunToAfterStart(1.0);
    // The offset is compared with the real clock reading, about 1.0167 after 61 frames, and not
    // with the 1.0 asked for.
    EXPECT_FLOAT_EQ(material->mainTextureOffset.x, 0.5f * static_cast<float>(engine.GetClock().Time()));
    EXPECT_EQ(material->mainTextureOffset.y, 0.0f);
    // The zoom shrinks the star to nothing in the first second and brings it back in the next.
    EXPECT_NEAR(star->GetNode().LocalScale().x, 0.0f, 1e-3);
    RunToAfterStart(2.0);
    EXPECT_NEAR(star->GetNode().LocalScale().x, 1.0f, 1e-3);
}

TEST_F(MotionEffectsTest, VariationCaptionCyclesThroughFiveSteps) {
    Node* caption = engine.CreateNode("Caption");
    // Kept inactive until both components are in place, so that activation finds the label and
    // writes the first caption, which is read below before a frame has run.
    caption->SetActive(false);
    auto* label = caption->AddComponent<RichText>();
    auto* text = caption->AddComponent<SelectVariationText>();
    caption->SetActive(true);
    std::vector<std::string> shown{label->GetText()};
    for (int step = 1; step < 8; ++step) {
        RunTo(step * SelectVariationText::STEP_TIME);
        shown.push_back(label->GetText());
    }
    const std::string base = "Selecting a Variation";
    // The cycle is plain, one, two and three dots, then plain again. Step 4 ends it and step 5
    // begins the next, which puts two plain captions side by side; step 7 is 7 - 5 = 2, hence two
    // dots.
    EXPECT_EQ(shown, (std::vector<std::string>{base, base + ".", base + "..", base + "...", base, base, base + ".",
                                               base + ".."}));
    // Inactive: no steps, and the counter keeps its value.
    caption->SetActive(false);
    const int kept = text->varNum;
    RunTo(3.0);
    EXPECT_EQ(text->varNum, kept);
    EXPECT_EQ(label->GetText(), base + "..");
}

TEST_F(MotionEffectsTest, TextTyperRevealsOneCharacterAtATimeAndHolds) {
    Node* node = engine.CreateNode("Typer");
    auto* label = node->AddComponent<RichText>();
    label->SetText("ab");
    node->AddComponent<TextTyper>();
    auto visibleAt = [&](double t) {
        RunTo(t);
        return label->maxVisibleCharacters;
    };
    // -1 is the label's value before the typer has touched it.
    EXPECT_EQ(visibleAt(0.05), -1);  // nothing written before the first 0.1
    EXPECT_EQ(visibleAt(0.14), 0);
    EXPECT_EQ(visibleAt(0.26), 1);
    EXPECT_EQ(visibleAt(0.38), 2);
    // All shown: the full text stays for 5 s, then the reveal starts from nothing.
    EXPECT_EQ(visibleAt(5.3), 2);
    EXPECT_EQ(visibleAt(5.5), 0);
    // A longer text is picked up at the next character.
    label->SetText("abcd");
    // 3 is more than the old text's two characters, so the length must have been read again after
    // the change.
    EXPECT_EQ(visibleAt(5.85), 3);
}

TEST_F(MotionEffectsTest, TextTyperOnAnEmptyLabelAlternatesItsWaits) {
    Node* node = engine.CreateNode("Typer");
    auto* label = node->AddComponent<RichText>();
    node->AddComponent<TextTyper>();
    RunTo(0.14);
    EXPECT_EQ(label->maxVisibleCharacters, 0);
    // Then a 5 s hold and 0.1 more before the next write; the routine keeps running.
    label->maxVisibleCharacters = 7;
    RunTo(5.1);
    EXPECT_EQ(label->maxVisibleCharacters, 7);
    RunTo(5.3);
    EXPECT_EQ(label->maxVisibleCharacters, 0);
}

TEST_F(MotionEffectsTest, EveryTooltipCallClosesTwoSecondsLater) {
    Node* owner = engine.CreateNode("Dealer");
    Node* tooltip = engine.CreateNode("Tooltip");
    tooltip->SetLocalScale(Vec3::Zero());
    auto* msg = tooltip->AddComponent<Text>();
    auto* tip = owner->AddComponent<ToolTipMsg>();
    tip->_rect = tooltip->Handle();
    tip->_msg = msg;
    // The static pointer is set as soon as the component is added, before a frame has run.
    EXPECT_EQ(ToolTipMsg::_dealerTooltip, tip);

    engine.Step(FRAME);
    tip->ShowToolTip("Boot amount");
    EXPECT_EQ(msg->GetText(), "Boot amount");
    RunTo(0.9);
    EXPECT_EQ(tooltip->LocalScale().x, 0.0f);
    RunTo(1.6);
    EXPECT_NEAR(tooltip->LocalScale().x, 1.0f, 1e-4);
    // Made at 1.6 s, this call does not cancel the first call's hide, due at about 2.02. Its own
    // show starts about 1 s later, at 2.6, and its hide 2 s later, at 3.6.
    tip->ShowToolTip("Pot limit");
    RunTo(2.6);
    EXPECT_NEAR(tooltip->LocalScale().x, 0.0f, 1e-4);  // the first call's hide
    RunTo(3.2);
    EXPECT_NEAR(tooltip->LocalScale().x, 1.0f, 1e-4);  // the second call's show
    RunTo(3.7);
    // The hide began at about 3.6, so the tooltip has just started to shrink.
    EXPECT_GT(tooltip->LocalScale().x, 0.5f);
    RunTo(4.2);
    EXPECT_NEAR(tooltip->LocalScale().x, 0.0f, 1e-4);  // the second call's hide
    EXPECT_FALSE(tip->IsInvoking("HideToolTip"));

    engine.Destroy(owner);
    // Destruction takes effect during the step. Clearing the static pointer matters because it
    // outlives this engine and would otherwise point to a dead component.
    engine.Step(FRAME);
    EXPECT_EQ(ToolTipMsg::_dealerTooltip, nullptr);
}

}  // namespace
}  // namespace tp
