/*
 * Drives the UI widgets with simulated clicks, drags and keys, then checks their state and the
 * nodes they control. A test builds boxes on the fixture's canvas, adds a component and wires it
 * to child nodes by handle. Callbacks are recorded in vectors, so the order and number of
 * notifications count too. The driver finds a box by the name given to Box. The popup test moves
 * engine time forward instead, since its results depend on how far the animation has run.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Animator.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace tp::testing {
namespace {

class Widgets : public UiFixture {};

TEST_F(Widgets, ToggleGroupKeepsAtMostOneOn) {
    auto* group = engine.CreateNode("Languages", canvas)->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<Node*> checks;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        std::string name = "Lang" + std::to_string(i);
        Node* n = Box(canvas, name, {0, 0.5f}, {100.0f + 150 * i, 0}, {100, 100});
        auto* t = n->AddComponent<Toggle>();
        Node* check = Box(n, name + "Check", {0.5f, 0.5f}, {0, 0}, {40, 40});
        t->SetGraphic(check->Handle());
        t->SetGroup(group);
        // name is captured by value because the loop's string is gone before the first click.
        t->onValueChanged.AddListener([&changes, name](bool on) { changes.push_back(name + (on ? "+" : "-")); });
        toggles.push_back(t);
        checks.push_back(check);
    }
    driver.Click("Lang0");
    driver.Click("Lang2");
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_FALSE(checks[0]->ActiveSelf());
    EXPECT_TRUE(checks[2]->ActiveSelf());
    // Clicking Lang2 reports Lang0 going off before Lang2 coming on.
    EXPECT_EQ(changes, (std::vector<std::string>{"Lang0+", "Lang0-", "Lang2+"}));

    // The one that is on stays on when clicked, unless the group allows switching off.
    driver.Click("Lang2");
    EXPECT_TRUE(toggles[2]->IsOn());
    group->allowSwitchOff = true;
    driver.Click("Lang2");
    EXPECT_FALSE(group->AnyTogglesOn());

    // Set from code: the group still holds at most one.
    toggles[0]->SetIsOn(true);
    // allowSwitchOff is still true here: it permits none on, not two, so this turns Lang0 off.
    toggles[1]->SetIsOn(true);
    ASSERT_EQ(group->ActiveToggles().size(), 1u);
    EXPECT_EQ(group->ActiveToggles()[0], toggles[1]);
}

TEST_F(Widgets, SliderClampsRoundsAndFollowsTheDrag) {
    Node* n = Box(canvas, "Bar", {0.5f, 0.5f}, {0, 0}, {400, 40});
    auto* slider = n->AddComponent<Slider>();
    Node* fill = Box(n, "Fill", {0, 0}, {0, 0}, {0, 0});
    slider->SetFillRect(fill->Handle());
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetMaxValue(10);
    slider->SetValue(12);
    EXPECT_FLOAT_EQ(slider->Value(), 10);
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->Value(), 0);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->Value(), 4);
    slider->SetValue(4.2f);  // rounds to the same value: no notification
    // 12 became 10, -3 became 0 and 3.6 became 4; raising the maximum earlier added no entry.
    EXPECT_EQ(values, (std::vector<float>{10, 0, 4}));
    slider->SetMaxValue(2);  // re-clamps
    EXPECT_FLOAT_EQ(slider->Value(), 2);

    slider->SetMaxValue(10);
    // Whole numbers must be off again, or the 7.5 expected below would be rounded.
    slider->SetWholeNumbers(false);
    // Window x of the bar runs 440..840; dragging to 3/4 of it and past its end.
    driver.Drag({640, 360}, {740, 360});
    // (740 - 440) / 400 is 0.75, which gives 7.5 out of 10 and a fill 0.75 * 400 = 300 wide.
    EXPECT_NEAR(slider->Value(), 7.5f, 1e-4);
    EXPECT_NEAR(fill->GetComponent<RectTransform>()->Size().x, 300, 1e-3);
    driver.Drag({640, 360}, {2000, 360});
    EXPECT_FLOAT_EQ(slider->Value(), 10);
    slider->SetInteractable(false);
    // x = 440 is the bar's left end, so a slider that took this drag would drop to 0.
    driver.Drag({640, 360}, {440, 360});
    EXPECT_FLOAT_EQ(slider->Value(), 10);
}

class InputFields : public UiFixture {
protected:
    // Leaves the label and the hint in text and placeholder, and appends finished edits to ended.
    // A limit of 0 means no limit: the integer test passes 0 and still gets four characters in.
    InputField* MakeField(InputField::ContentType type, int limit) {
        Node* n = Box(canvas, "Code", {0.5f, 0.5f}, {0, 0}, {300, 60});
        auto* field = n->AddComponent<InputField>();
        Node* label = engine.CreateNode("CodeText", n);
        label->AddComponent<RectTransform>()->Stretch();
        text = label->AddComponent<Text>();
        Node* hint = engine.CreateNode("CodeHint", n);
        hint->AddComponent<RectTransform>()->Stretch();
        placeholder = hint;
        field->contentType = type;
        field->characterLimit = limit;
        field->SetTextComponent(label->Handle());
        field->SetPlaceholder(hint->Handle());
        field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
        return field;
    }
    Text* text = nullptr;
    Node* placeholder = nullptr;
    std::vector<std::string> ended;
};

TEST_F(InputFields, TypingNeedsFocusAndRespectsLimitAndBackspace) {
    InputField* field = MakeField(InputField::ContentType::Standard, 5);
    driver.Type("ignored");
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(placeholder->ActiveSelf());
    driver.Click("Code");
    EXPECT_TRUE(field->IsFocused());
    EXPECT_FALSE(placeholder->ActiveSelf());
    driver.Type("ab₹");
    // The limit counts characters, not bytes: ₹ takes three bytes in UTF-8, yet c and d still fit,
    // and e and f are dropped.
    driver.Type("cdef");
    EXPECT_EQ(field->GetText(), "ab₹cd");
    driver.Key(Key::Backspace);
    EXPECT_EQ(field->GetText(), "ab₹c");
    driver.Key(Key::Backspace);
    // This one removes the whole of ₹, not just its last byte.
    driver.Key(Key::Backspace);
    EXPECT_EQ(field->GetText(), "ab");
    driver.Key(Key::Return);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(text->GetText(), "ab");
    driver.Type("zz");
    EXPECT_EQ(field->GetText(), "ab");
}

TEST_F(InputFields, ContentTypeFiltersAndClickElsewhereEndsEdit) {
    InputField* field = MakeField(InputField::ContentType::IntegerNumber, 0);
    driver.Click("Code");
    // The leading minus and the digits pass; the letter, the point and the second minus are
    // dropped.
    driver.Type("-1a2.3-");
    EXPECT_EQ(field->GetText(), "-123");
    driver.ClickAt({5, 5});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"-123"}));
}

TEST_F(InputFields, PasswordIsMaskedOnScreen) {
    InputField* field = MakeField(InputField::ContentType::Password, 0);
    // The mask, one star per character, goes to the label alone; the field keeps the real text.
    field->SetText("secret");
    EXPECT_EQ(text->GetText(), "******");
    EXPECT_EQ(field->GetText(), "secret");
}

TEST_F(Widgets, PopupAnimatorOpensClosesAndBounces) {
    Node* popup = Box(canvas, "Popup", {0.5f, 0.5f}, {0, 0}, {400, 300});
    auto* animator = popup->AddComponent<Animator>();
    Animator::ConfigurePopup(*animator);
    // Time must pass before the animator settles in Closed, where the x and y scales are 0.
    engine.RunFor(0.1);
    EXPECT_EQ(animator->CurrentState(), "Closed");
    EXPECT_EQ(popup->LocalScale(), Vec3(0, 0, 1));
    // Closed: the popup cannot be clicked.
    EXPECT_EQ(engine.System<EventSystem>().Raycast({640, 360}), nullptr);

    animator->SetBool("isopen", true);
    engine.RunFor(0.1);
    EXPECT_EQ(animator->CurrentState(), "Open");
    EXPECT_GT(popup->LocalScale().x, 0.0f);
    engine.RunFor(0.5);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_EQ(popup->LocalScale(), Vec3::One());
    EXPECT_EQ(engine.System<EventSystem>().Raycast({640, 360}), popup);

    animator->SetTrigger("bounce");
    // One frame is enough to take the transition, and taking it clears the trigger, so one
    // SetTrigger gives one bounce.
    engine.Step(1 / 60.0);
    EXPECT_EQ(animator->CurrentState(), "Bounce");
    EXPECT_FALSE(animator->IsTriggerSet("bounce"));
    engine.RunFor(0.1);
    EXPECT_GT(popup->LocalScale().x, 1.0f);
    engine.RunFor(0.5);
    EXPECT_EQ(animator->CurrentState(), "Idle");

    animator->SetBool("isopen", false);
    engine.RunFor(0.5);
    EXPECT_EQ(animator->CurrentState(), "Closed");
    EXPECT_EQ(popup->LocalScale(), Vec3(0, 0, 1));
    EXPECT_FALSE(animator->GetBool("isopen"));
}

}  // namespace
}  // namespace tp::testing
