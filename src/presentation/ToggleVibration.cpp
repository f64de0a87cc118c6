#include "presentation/ToggleVibration.h"

#include "core/SettingsKeys.h"
#include "platform/services/VibrationService.h"
#include "presentation/SwitchSetting.h"

namespace tp {

void ToggleVibration::OnEnable() {
    SwitchSetting::ShowStored(services_, SettingsKeys::VIBRATION, vibrationButtonImage_, vibrationOn_, vibrationOff_);
}

void ToggleVibration::ToggleVibrations() {
    const bool on = SwitchSetting::Flip(services_, SettingsKeys::VIBRATION, "Vibration Testing...",
                                        vibrationButtonImage_, vibrationOn_, vibrationOff_);
    // Straight to the device: the switch was off a moment ago.
    if (on && services_.vibration != nullptr) services_.vibration->Vibrate();
}

}  // namespace tp
