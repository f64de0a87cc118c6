#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seat in the game waiting for its turn. Each operation is the entry action of its phase; the component keeps no
// state of its own.
class State_Wait_For_My_Turn : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void WaitForMyTurn();
    void WaitForMyTurnForSS();
    void StopTimer();

    std::string_view TypeName() const override { return "State_Wait_For_My_Turn"; }

protected:
    void Awake() override;
};

}  // namespace tp
