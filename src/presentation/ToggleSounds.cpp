/*
 * Ties a button picture to the stored sound setting through SwitchSetting, which does the reading
 * and flipping.
 */
#include "presentation/ToggleSounds.h"

#include "core/SettingsKeys.h"
#include "presentation/AudioManager.h"
#include "presentation/SwitchSetting.h"

namespace tp {

void ToggleSounds::OnEnable() {
    SwitchSetting::ShowStored(services_, SettingsKeys::SOUND, soundButtonImage_, soundOn_, soundOff_);
}

void ToggleSounds::ToggleSound() {
    const bool on =
        SwitchSetting::Flip(services_, SettingsKeys::SOUND, "Sound Testing...", soundButtonImage_, soundOn_, soundOff_);
    // Comes after Flip, which has by then written the new state to the settings; switching off
    // plays nothing.
    if (on && AudioManager::Instance != nullptr) AudioManager::Instance->PlaySound("click");
}

}  // namespace tp
