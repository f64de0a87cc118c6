/*
 * Sets the interactable flag of every button in the list to the same value, skipping null entries.
 */
#include "table/GetButtonList.h"

#include "platform/ui/Button.h"

namespace tp {

void GetButtonList::DisableButtons() {
    for (Button* b : buttons) {
        if (b != nullptr) b->SetInteractable(false);
    }
}

void GetButtonList::EnableButtons() {
    for (Button* b : buttons) {
        if (b != nullptr) b->SetInteractable(true);
    }
}

}  // namespace tp
