#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace tp {

class Image;

// Base of the colour pulses: from its start, the image's colour goes to newColor and back without end.
class ColorPulse : public Component {
public:
    Image* shadowImage = nullptr;
    Color newColor = Color::White();

protected:
    explicit ColorPulse(double duration) : duration_(duration) {}
    void Start() override;

private:
    double duration_;
};

}  // namespace tp
