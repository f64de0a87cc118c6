#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace tp {

class Image;

// The side-show winner's flash: the colour goes to newColor in 0.2 s and starts again, without end; should the
// tween ever complete, the remembered colour comes back.
class LerpColorSideWinner : public Component {
public:
    static constexpr double DURATION = 0.2;

    Image* shadowImage = nullptr;
    Color newColor = Color::White();
    Color oldColor = Color::White();

    std::string_view TypeName() const override { return "LerpColorSideWinner"; }

protected:
    void Start() override;
};

}  // namespace tp
