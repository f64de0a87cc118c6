/*
 * Turns a pointer click into onClick while the button is usable.
 */
#include "platform/ui/Button.h"

namespace tp {

void Button::OnPointerClick(const PointerEvent&) {
    if (IsActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

}  // namespace tp
