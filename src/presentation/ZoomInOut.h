#pragma once

#include "platform/engine/Component.h"

namespace tp {

class Image;

// A zoom pulse: the image shrinks to nothing over ZOOM_TIME and grows back, without end.
class ZoomInOut : public Component {
public:
    static constexpr double ZOOM_TIME = 1.0;

    Image* img = nullptr;

    std::string_view TypeName() const override { return "ZoomInOut"; }

protected:
    void Start() override;
};

}  // namespace tp
