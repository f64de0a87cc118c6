#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seat whose turn runs. Each operation is the entry action of its phase; the component keeps no state of its own.
class State_My_Turn : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void StartTimer();
    void MyTurn();

    std::string_view TypeName() const override { return "State_My_Turn"; }

protected:
    void Awake() override;
};

}  // namespace tp
