/*
 * Passes a sound name on to the AudioManager instance; while there is no instance, the call does
 * nothing.
 */
#include "presentation/PlaySound.h"

#include "presentation/AudioManager.h"

namespace tp {

void PlaySound::PlaySoundWithName(const std::string& _name) {
    if (AudioManager::Instance != nullptr) AudioManager::Instance->PlaySound(_name);
}

void PlaySound::PlayBonusLoopSound() { PlaySoundWithName("bonus-idle"); }

}  // namespace tp
