#pragma once

#include "platform/engine/Component.h"

#include <string_view>

namespace tp {

class PlayerElements;
class State_Not_Sitting;
class State_Wait_For_Game_T0_Start;
class State_Game_Starts;
class State_Wait_For_My_Turn;
class State_My_Turn;
class State_Side_Show;
class State_Force_Side_Show;
class State_Pack;
class State_Pot_Limit_Over;
class State_Game_Win;
class State_Game_Finished;
class State_User_Show;

// One seat's view and its twelve phase components, all set in the scene.
class PlayerController : public Component {
public:
    PlayerElements* pElements = nullptr;
    State_Not_Sitting* notSittingState = nullptr;
    State_Wait_For_Game_T0_Start* waitForGameToStartState = nullptr;
    State_Game_Starts* gameStartsState = nullptr;
    State_Wait_For_My_Turn* waitForMyTurnState = nullptr;
    State_My_Turn* myTurnState = nullptr;
    State_Side_Show* sideShowState = nullptr;
    State_Force_Side_Show* forceSideShowState = nullptr;
    State_Pack* packState = nullptr;
    State_Pot_Limit_Over* potLimitOverState = nullptr;
    State_Game_Win* gameWinState = nullptr;
    State_Game_Finished* gameFinishedState = nullptr;
    State_User_Show* userShowState = nullptr;

    std::string_view TypeName() const override { return "PlayerController"; }

protected:
    // Fills any reference left unset from the components on this node and below it.
    void Awake() override;
};

}  // namespace tp
