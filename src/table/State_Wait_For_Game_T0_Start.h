#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seated player out of the running game waits tinted like a packed one. Each operation is the entry action of its
// phase; the component keeps no state of its own.
class State_Wait_For_Game_T0_Start : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void WaitForGameToStart();

    std::string_view TypeName() const override { return "State_Wait_For_Game_T0_Start"; }

protected:
    void Awake() override;
};

}  // namespace tp
