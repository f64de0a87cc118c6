#pragma once

#include "andarbahar/UserDetail.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <nlohmann/json.hpp>

namespace tp {

class AudioSource;
class CanvasGroup;
class Image;
class Text;

// The player's cell of the Andar Bahar view: chips, the turn ring with its sound, and the winner's glow.
class ABPlayerCell : public Component {
public:
    static constexpr int TURN_SECONDS = 30;

    CanvasGroup* _userBG = nullptr;
    Text* playerChips = nullptr;
    AudioSource* _userTurnsound = nullptr;
    NodeHandle FilledParent;
    Image* _timerImg = nullptr;
    NodeHandle winGlow;
    UserDetail _player;
    bool isTurn = false;  // set by the driver

    void Init(const nlohmann::json& data);
    void ShowPlayerChip();
    // The cell shows the signed-in player (its record carries the session's player id).
    bool isLocalUser() const;
    // time: the seconds left of a full turn, held to 0..TURN_SECONDS.
    void startTimer(double time);
    void stopTimer();
    bool IsTimerRunning() const;
    void EnableWinnerGlow();
    void DisableWinnerGlow();

    std::string_view TypeName() const override { return "ABPlayerCell"; }

private:
    Routine TimerCO(double time);
    void EndTimer();
    void SetTurnSound(float pitch);

    int ab_userTurnTimer = TURN_SECONDS;
    RoutineHandle timerRoutine;
};

}  // namespace tp
