#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A winning seat. Each operation is the entry action of its phase; the component keeps no state of its own.
class State_Game_Win : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void Winner();
    void WinnerCard();

    std::string_view TypeName() const override { return "State_Game_Win"; }

protected:
    void Awake() override;
};

}  // namespace tp
