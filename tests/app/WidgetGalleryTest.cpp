/*
 * Operates the widget gallery scene as a player would and checks the visible outcome. The fixture
 * registers and loads the scene, then steps one frame so that its nodes are ready. Tests send
 * clicks, drags, typing and keys through the driver, or let time run, and read the state back from
 * components found by node name.
 */
#include "scenes/WidgetGalleryScene.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/InputField.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTestDriver.h"

namespace tp {
namespace {

class WidgetGallery : public ::testing::Test {
protected:
    WidgetGallery() : driver(engine) {
        engine.Scenes().RegisterScene(WidgetGalleryScene::NAME, WidgetGalleryScene::Build);
        engine.Scenes().LoadScene(WidgetGalleryScene::NAME);
        engine.Step(1 / 60.0);
    }
    Text* Label(const char* name) { return engine.Find(name)->GetComponent<Text>(); }

    Engine engine;
    UiTestDriver driver;
};

TEST_F(WidgetGallery, PlayerCanOperateEveryControl) {
    driver.Click("PlayButton");
    driver.Click("ShowButton");  // disabled
    driver.Click("BuyButton");
    // Three clicks were sent, but the disabled button adds nothing: 1 + 0 + 1 = 2.
    EXPECT_EQ(Label("ClickCount")->GetText(), "Clicks: 2");

    EXPECT_EQ(Label("GalleryTitle")->font, "english-bold");
    driver.Click("HindiToggle");
    EXPECT_FALSE(engine.Find("EnglishToggle")->GetComponent<Toggle>()->IsOn());
    EXPECT_EQ(Label("GalleryTitle")->font, "hindi-bold");

    EXPECT_EQ(Label("BootValue")->GetText(), "40");
    Vec2 bar = driver.ScreenCenter(*engine.Find("BootSlider"));
    // The pointer ends 1000 units right of the bar's centre, far past its end, so the value must
    // stop at the maximum of 100.
    driver.Drag(bar, {bar.x + 1000, bar.y});
    EXPECT_EQ(Label("BootValue")->GetText(), "100");

    // The click gives the field focus; the typed text has to reach it through that.
    driver.Click("CodeInput");
    driver.Type("AB-12 cdef99");
    // Dropping the dash and the space leaves "AB12cdef99", which is then cut to eight characters.
    // Refused characters must not use up the limit, or the result would be just "AB12cd".
    EXPECT_EQ(engine.Find("CodeInput")->GetComponent<InputField>()->GetText(), "AB12cdef");
}

TEST_F(WidgetGallery, PopupOpensFromItsButtonAndClosesWithTheBackKey) {
    auto* popup = engine.Find("InfoPopup")->GetComponent<Animator>();
    driver.Click("OpenPopupButton");
    engine.RunFor(0.5);
    EXPECT_EQ(popup->CurrentState(), "Idle");
    driver.Key(Key::Escape);
    engine.RunFor(0.5);
    EXPECT_EQ(popup->CurrentState(), "Closed");
}

TEST_F(WidgetGallery, TweensKeepRunning) {
    Node* chip = engine.Find("MovingChip");
    Node* gear = engine.Find("SpinningIcon");
    auto* card = engine.Find("FlippingCard")->GetComponent<SpriteRenderer>();
    // Position and angle are kept as values, so the later readings have something unchanged to be
    // compared with.
    Vec3 chipAt = chip->LocalPosition();
    float gearAt = gear->LocalRotation().z;
    engine.RunFor(1.5);
    EXPECT_NE(chip->LocalPosition(), chipAt);
    EXPECT_NE(gear->LocalRotation().z, gearAt);
    EXPECT_EQ(card->sprite, "heart-king");
    // This brings the total to 2.8 s, by which time the card has turned from its face to its back
    // again.
    engine.RunFor(1.3);
    EXPECT_EQ(card->sprite, "card-back");
}

}  // namespace
}  // namespace tp
