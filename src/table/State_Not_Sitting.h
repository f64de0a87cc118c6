#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// An empty seat: emptied when its occupant leaves, and once right after the scene opens. Each operation is the entry
// action of its phase; the component keeps no state of its own.
class State_Not_Sitting : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void NotSitting(bool _isFirstTime);

    std::string_view TypeName() const override { return "State_Not_Sitting"; }

protected:
    void Awake() override;
};

}  // namespace tp
