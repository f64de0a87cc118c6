/*
 * Reads an on/off setting from the store, shows the matching sprite on a button and, on a flip,
 * writes the opposite state back.
 */
#include "presentation/SwitchSetting.h"

#include "platform/storage/SettingsStore.h"
#include "platform/ui/Image.h"
#include "presentation/AudioManager.h"
#include "presentation/PresentationServices.h"

namespace tp {

namespace {
void Show(Image* image, const std::string& sprite) {
    if (image != nullptr) image->sprite = sprite;
}
}  // namespace

void SwitchSetting::ShowStored(const PresentationServices& services, std::string_view key, Image* image,
                               const std::string& onSprite, const std::string& offSprite) {
    // Whatever is stored, only OFF shows the off sprite; every other number counts as on.
    const int value = services.settings != nullptr ? services.settings->GetInt(key, AudioManager::OFF) : 0;
    Show(image, value != AudioManager::OFF ? onSprite : offSprite);
}

bool SwitchSetting::Flip(const PresentationServices& services, std::string_view key, std::string_view logPrefix,
                         Image* image, const std::string& onSprite, const std::string& offSprite) {
    const int value = services.settings != nullptr ? services.settings->GetInt(key, AudioManager::OFF) : 0;
    // The log gets the value from before the flip.
    services.DebugLog(std::string(logPrefix) + std::to_string(value));
    const bool on = value == AudioManager::OFF;
    // Without a store nothing is saved, yet the picture and the result are still set, so each
    // press then starts from the same value.
    if (services.settings != nullptr) services.settings->SetInt(key, on ? AudioManager::ON : AudioManager::OFF);
    Show(image, on ? onSprite : offSprite);
    return on;
}

}  // namespace tp
