/*
 * Checks that buttons locked by DisableButtons stay locked while their window is open and become
 * usable when it opens again. The window gets an Animator, a GetButtonList and an
 * EnableButtonsOnOpen that refers to both. It is then opened in two ways: through the animator's
 * "isopen" flag, with an engine step after each change, and by activating its node.
 */
#include "platform/engine/Engine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "table/EnableButtonsOnOpen.h"
#include "table/GetButtonList.h"

#include <gtest/gtest.h>

namespace tp {
namespace {

TEST(GetButtonListTest, AWindowsButtonsComeBackEachTimeItOpens) {
    Engine engine;
    Node* window = engine.CreateNode("GiftWindow");
    auto* popup = window->AddComponent<Animator>();
    auto* list = window->AddComponent<GetButtonList>();
    for (const char* name : {"Gift0", "Gift1"})
        list->buttons.push_back(window->AddChild(name)->AddComponent<Button>());
    auto* opener = window->AddComponent<EnableButtonsOnOpen>();
    opener->list = list;
    opener->popup = popup;
    auto usable = [&] { return list->buttons[0]->IsInteractable() && list->buttons[1]->IsInteractable(); };
    // Not the negation of usable: with one button locked and one free, both are false.
    auto locked = [&] { return !list->buttons[0]->IsInteractable() && !list->buttons[1]->IsInteractable(); };

    popup->SetBool("isopen", true);
    engine.Step(0.02);
    list->DisableButtons();
    engine.Step(0.02);
    EXPECT_TRUE(locked()) << "still open: they stay locked after a send";

    popup->SetBool("isopen", false);
    engine.Step(0.02);
    EXPECT_TRUE(locked());
    popup->SetBool("isopen", true);
    engine.Step(0.02);
    EXPECT_TRUE(usable());

    // A window shown by activating its node does the same.
    list->DisableButtons();
    window->SetActive(false);
    window->SetActive(true);
    // No engine step here: activation has to free the buttons at once.
    EXPECT_TRUE(usable());
}

}  // namespace
}  // namespace tp
