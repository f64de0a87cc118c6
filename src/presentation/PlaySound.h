#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace tp {

// Lets scene content (button events, animation events) play sounds through the AudioManager.
class PlaySound : public CloneableComponent<PlaySound> {
public:
    void PlaySoundWithName(const std::string& _name);
    void PlayBonusLoopSound();

    std::string_view TypeName() const override { return "PlaySound"; }
};

}  // namespace tp
