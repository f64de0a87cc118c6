/*
 * Sends simulated clicks, drags and keys through the event system and checks who hears them. A
 * table of setups puts one button under different conditions and clicks the same screen point each
 * time, which separates being covered from being switched off. The remaining tests follow one
 * pointer through press, release and exit, including the button's tint, and check that the Escape
 * key reaches its listeners. State lives in the fixture's engine, so the order of pointer moves
 * within a test matters.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/BackKeyListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"

namespace tp::testing {
namespace {

enum class Setup { Plain, Covered, CoverLetsRaycastsThrough, NotInteractable, GroupNotInteractable, Inactive,
                   ParentInactive, CoveredByLabelOnly };

struct Case {
    const char* name;
    Setup setup;
    // Whether the button is expected to hear the click.
    bool clicks;
};

// Takes the screen and canvas from the fixture and the table row from WithParamInterface, since
// TestWithParam would bring in a second Test base.
class PointerRouting : public UiFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(PointerRouting, ClickReachesOnlyAUsableButtonOnTop) {
    Node* group = engine.CreateNode("Group", canvas);
    group->AddComponent<RectTransform>()->Stretch();
    Node* buttonNode = Box(group, "Ok", {0.5f, 0.5f}, {0, 0}, {200, 80});
    auto* button = buttonNode->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Taken before the setup is applied, so the click goes to the same point even when the button
    // or its parent has been made inactive.
    Vec2 where = driver.ScreenCenter(*buttonNode);

    switch (GetParam().setup) {
    case Setup::Plain: break;
    // Added to the canvas after the group, so it lies on top. It is shifted by 50 but 200 wide,
    // spanning x from 590 to 790, and still covers the button's centre at 640.
    case Setup::Covered: Box(canvas, "Cover", {0.5f, 0.5f}, {50, 0}, {200, 200}); break;
    case Setup::CoverLetsRaycastsThrough:
        // The cover still lies on top, but its group lets pointer hits pass through to the button.
        Box(canvas, "Cover", {0.5f, 0.5f}, {0, 0}, {300, 300})->AddComponent<CanvasGroup>()->blocksRaycasts = false;
        break;
    case Setup::NotInteractable: button->SetInteractable(false); break;
    // The flag sits on the parent, so this checks that a button also obeys the groups above it.
    case Setup::GroupNotInteractable: group->AddComponent<CanvasGroup>()->interactable = false; break;
    case Setup::Inactive: buttonNode->SetActive(false); break;
    case Setup::ParentInactive: group->SetActive(false); break;
    case Setup::CoveredByLabelOnly: {
        Node* label = Box(canvas, "Label", {0.5f, 0.5f}, {0, 0}, {300, 300});
        // Turns off hits for this one image, where the case above does it through a group.
        label->GetComponent<Image>()->raycastTarget = false;
        break;
    }
    }
    driver.ClickAt(where);
    EXPECT_EQ(clicks, GetParam().clicks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerRouting,
                         ::testing::Values(Case{"Plain", Setup::Plain, true},
                                           Case{"Covered", Setup::Covered, false},
                                           Case{"CoverLetsRaycastsThrough", Setup::CoverLetsRaycastsThrough, true},
                                           Case{"NotInteractable", Setup::NotInteractable, false},
                                           Case{"GroupNotInteractable", Setup::GroupNotInteractable, false},
                                           Case{"Inactive", Setup::Inactive, false},
                                           Case{"ParentInactive", Setup::ParentInactive, false},
                                           Case{"CoveredByLabelOnly", Setup::CoveredByLabelOnly, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class Pointer : public UiFixture {};

// The icon has no handler of its own, so a click on it has to travel up to the button. A press on
// the button that is released elsewhere must not count.
TEST_F(Pointer, ChildGraphicBubblesToButtonAndReleaseElsewhereIsNoClick) {
    Node* buttonNode = Box(canvas, "Ok", {0.5f, 0.5f}, {0, 0}, {200, 80});
    Box(buttonNode, "Icon", {0, 0.5f}, {10, 0}, {40, 40});
    int clicks = 0;
    buttonNode->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(driver.Click("Icon"));
    EXPECT_EQ(clicks, 1);
    // The button covers x from 540 to 740 and y from 320 to 400, so a release at (5, 5) is well
    // outside it.
    driver.Drag(driver.ScreenCenter(*buttonNode), {5, 5});
    EXPECT_EQ(clicks, 1);
    // Click reports whether it found something to click, so an unknown name gives false.
    EXPECT_FALSE(driver.Click("Missing"));
}

TEST_F(Pointer, EventTriggerRelaysWhileEnabledAndTintFollowsPress) {
    Node* n = Box(canvas, "Chaal", {0.5f, 0.5f}, {0, 0}, {200, 80});
    auto* button = n->AddComponent<Button>();
    auto* trigger = n->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    trigger->onPointerDown.AddListener([&](const PointerEvent&) {
        seen.push_back("down");
        // Checked inside the handler because the pressed tint lasts only until the release; by the
        // time Click returns it has changed again.
        EXPECT_EQ(n->GetComponent<Image>()->Tint(), button->pressedColor);
    });
    trigger->onPointerClick.AddListener([&](const PointerEvent&) { seen.push_back("click"); });
    trigger->onPointerExit.AddListener([&](const PointerEvent&) { seen.push_back("exit"); });
    driver.Click("Chaal");
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "click"}));
    // After the click the pointer still rests on the button, so it shows the highlighted colour
    // until the move to the corner takes the pointer off it.
    EXPECT_EQ(n->GetComponent<Image>()->Tint(), button->highlightedColor);
    engine.System<EventSystem>().PointerMove({1, 1});
    EXPECT_EQ(seen.back(), "exit");
    EXPECT_EQ(n->GetComponent<Image>()->Tint(), button->normalColor);

    // Switches off the relay and the button separately: the empty log shows that the trigger is
    // silent, the tint that the button shows its disabled colour.
    trigger->SetEnabled(false);
    button->SetInteractable(false);
    seen.clear();
    driver.Click("Chaal");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(n->GetComponent<Image>()->Tint(), button->disabledColor);
}

TEST_F(Pointer, EscapeIsTheBackKey) {
    int backs = 0;
    engine.System<EventSystem>().onBack.AddListener([&] { ++backs; });
    driver.Key(Key::Escape);
    // A second key makes sure that onBack answers to Escape and not to every key press.
    driver.Key(Key::Return);
    EXPECT_EQ(backs, 1);
}

// Of the four presses, the first and third are heard. The second finds the popup inactive, and the
// fourth comes after it was destroyed.
TEST_F(Pointer, BackKeyListenerHearsEscapeOnlyWhileItsNodeIsActive) {
    Node* popup = Box(canvas, "Popup", {0.5f, 0.5f}, {0, 0}, {100, 100});
    int backs = 0;
    popup->AddComponent<BackKeyListener>()->onBack.AddListener([&] { ++backs; });
    driver.Key(Key::Escape);
    popup->SetActive(false);
    driver.Key(Key::Escape);
    popup->SetActive(true);
    driver.Key(Key::Escape);
    popup->Destroy();
    // Lets a frame pass so that the destruction is carried out before the last key press.
    engine.Step(1 / 60.0);
    driver.Key(Key::Escape);
    EXPECT_EQ(backs, 2);
}

}  // namespace
}  // namespace tp::testing
