#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seat that packed. Each operation is the entry action of its phase; the component keeps no state of its own.
class State_Pack : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void UserPack();

    std::string_view TypeName() const override { return "State_Pack"; }

protected:
    void Awake() override;
};

}  // namespace tp
