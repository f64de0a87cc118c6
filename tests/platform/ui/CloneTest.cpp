/*
 * Copies finished widgets with Instantiate and checks which links follow the copy and which stay
 * shared. References to a widget's own children must point into the copy, while a reference to
 * something outside the copied subtree, such as the toggle group, stays the same. The driver finds
 * widgets by name and clicks their position, so each copy is renamed and moved clear of its
 * original before it is clicked.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiFactory.h"

namespace tp::testing {
namespace {

class Templates : public UiFixture {};

TEST_F(Templates, CopiedWidgetsPointAtTheirOwnPartsAndJoinTheSameGroup) {
    auto* group = engine.CreateNode("Group", canvas)->AddComponent<ToggleGroup>();
    Toggle* original = UiFactory::MakeToggle(*canvas, "Name", "Full name", {0, 1}, {20, -20}, group);
    original->SetIsOn(true);
    Node* copy = engine.Instantiate(original->GetNode(), canvas);
    copy->GetComponent<RectTransform>()->SetAnchoredPosition({20, -80});
    copy->SetName("Name2");
    auto* copied = copy->GetComponent<Toggle>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Group(), group);

    // Switching the copy on switches the original off, and each shows only its own checkmark.
    copied->SetIsOn(false);
    // The copy was made from a toggle that was on, so it is turned off first; the click then has
    // to switch it on and make the group switch the original off.
    driver.Click("Name2");
    EXPECT_TRUE(copied->IsOn());
    EXPECT_FALSE(original->IsOn());
    // Children keep their names when copied, so both checkmarks are called NameCheck and must be
    // looked up from their own toggle.
    EXPECT_TRUE(copy->FindChild("NameCheck")->ActiveSelf());
    EXPECT_FALSE(original->GetNode().FindChild("NameCheck")->ActiveSelf());
}

TEST_F(Templates, CopiedButtonKeepsItsLabelAndListeners) {
    Button* button = UiFactory::MakeButton(*canvas, "Gift", "button-green", "Send", {0.5f, 0.5f}, {0, 0}, {200, 60});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Node* copy = engine.Instantiate(button->GetNode(), canvas);
    copy->SetName("Gift2");
    copy->GetComponent<RectTransform>()->SetAnchoredPosition({0, 200});
    EXPECT_EQ(copy->FindChild("GiftText")->GetComponent<Text>()->GetText(), "Send");
    driver.Click("Gift2");
    // The listener is copied along with its reference to clicks, so clicking the copy raises the
    // same counter.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tp::testing
