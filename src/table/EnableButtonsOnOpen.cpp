/*
 * Unlocks the listed buttons on enable and on the flag's change from false to true, so a lock set
 * while open holds.
 */
#include "table/EnableButtonsOnOpen.h"

#include "platform/ui/Animator.h"
#include "table/GetButtonList.h"

namespace tp {

void EnableButtonsOnOpen::OnEnable() {
    if (list != nullptr) list->EnableButtons();
}

void EnableButtonsOnOpen::Update() {
    if (popup == nullptr) return;
    const bool open = popup->GetBool("isopen");
    if (open && !wasOpen_ && list != nullptr) list->EnableButtons();
    wasOpen_ = open;
}

}  // namespace tp
