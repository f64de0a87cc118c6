#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seat in a show. Each operation is the entry action of its phase; the component keeps no state of its own.
class State_User_Show : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void UserShow();

    std::string_view TypeName() const override { return "State_User_Show"; }

protected:
    void Awake() override;
};

}  // namespace tp
