#pragma once

#include "platform/engine/Component.h"

namespace tp {

class Image;

// Holds a reference to an image for other scene content; no behaviour of its own.
class GetImageComponent : public CloneableComponent<GetImageComponent> {
public:
    Image* img = nullptr;

    std::string_view TypeName() const override { return "GetImageComponent"; }
};

}  // namespace tp
