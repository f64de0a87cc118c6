/*
 * On waking, asks the AudioManager for the named sound, if an instance exists.
 */
#include "presentation/PlaySoundOnSpawn.h"

#include "presentation/AudioManager.h"

namespace tp {

void PlaySoundOnSpawn::Awake() {
    if (AudioManager::Instance != nullptr) AudioManager::Instance->PlaySound(_name);
}

}  // namespace tp
