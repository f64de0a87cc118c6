#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace tp {

// The deck's card faces of a scene: one sprite name per card, spelled type + "-" + rank as the server sends them.
class Cards : public Component {
public:
    std::vector<std::string> cardImage;  // scene data

    std::string_view TypeName() const override { return "Cards"; }
};

}  // namespace tp
