#pragma once

#include "platform/engine/NodeHandle.h"

#include <string>

namespace tp {

class PlayerController;

// One screen seat of the seat list. The seat's panel is active exactly while someone sits there.
struct Players {
    std::string playerID;
    std::string localPosition;                // scene data: "0" to "4", the seat's fixed screen number
    NodeHandle playerInviteObject;            // scene data
    NodeHandle playerPanelObject;             // scene data
    PlayerController* pController = nullptr;  // scene data
};

}  // namespace tp
