/*
 * Pops a tooltip up and down by scaling the node behind _rect. The first instance to wake becomes
 * the shared _dealerTooltip, and its destructor clears that pointer.
 */
#include "presentation/ToolTipMsg.h"

#include "platform/tween/Tweening.h"
#include "platform/ui/Text.h"

namespace tp {

void ToolTipMsg::Awake() {
    if (_dealerTooltip == nullptr) _dealerTooltip = this;
}

ToolTipMsg::~ToolTipMsg() {
    if (_dealerTooltip == this) _dealerTooltip = nullptr;
}

void ToolTipMsg::ShowToolTip(const std::string& message) {
    if (_msg != nullptr) _msg->SetText(message);
    // After the 1 s delay and 0.5 s of growth it stands at full size from 1.5 s until the hide at
    // 2 s.
    if (Node* tooltip = _rect.Get()) ScaleTo(*tooltip, Vec3::One(), SCALE_TIME).SetDelay(SHOW_DELAY);
    // Every call schedules its own hide.
    Invoke("HideToolTip", HIDE_AFTER, [this] { HideToolTip(); });
}

void ToolTipMsg::HideToolTip() {
    if (Node* tooltip = _rect.Get()) ScaleTo(*tooltip, 0.0f, SCALE_TIME);
}

}  // namespace tp
