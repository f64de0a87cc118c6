#pragma once

#include "platform/engine/Component.h"

namespace tp {

class TextureMaterial;

// A scrolling texture: the main texture's offset is (0.5 × t, 0), t the time since start-up.
class wave : public Component {
public:
    static constexpr float SPEED = 0.5f;

    TextureMaterial* mat = nullptr;

    std::string_view TypeName() const override { return "wave"; }

protected:
    void Update() override;
};

}  // namespace tp
