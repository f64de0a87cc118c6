#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;

// A seat at the end of a game: the seat and the table view are cleared for the next one. Each operation is the entry
// action of its phase; the component keeps no state of its own.
class State_Game_Finished : public Component {
public:
    PlayerElements* playerElements = nullptr;  // the seat's view, found when created

    void GameFinished();

    std::string_view TypeName() const override { return "State_Game_Finished"; }

protected:
    void Awake() override;
};

}  // namespace tp
