#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seat in a game whose pot reached its limit. Each operation is the entry action of its phase; the component keeps no
// state of its own.
class State_Pot_Limit_Over : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void PotLimitOver();

    std::string_view TypeName() const override { return "State_Pot_Limit_Over"; }

protected:
    void Awake() override;
};

}  // namespace tp
