#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace tp {

// Plays its sound once, when its object first becomes active (a spawned effect).
class PlaySoundOnSpawn : public CloneableComponent<PlaySoundOnSpawn> {
public:
    PlaySoundOnSpawn() = default;
    explicit PlaySoundOnSpawn(std::string name) : _name(std::move(name)) {}

    std::string _name;

    std::string_view TypeName() const override { return "PlaySoundOnSpawn"; }

protected:
    void Awake() override;
};

}  // namespace tp
