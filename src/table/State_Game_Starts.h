#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seat dealt into a new game. Each operation is the entry action of its phase; the component keeps no state of its
// own.
class State_Game_Starts : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void GameStarts();

    std::string_view TypeName() const override { return "State_Game_Starts"; }

protected:
    void Awake() override;
};

}  // namespace tp
