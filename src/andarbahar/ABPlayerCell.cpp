/*
 * Shows one player's chips and runs the turn ring, which fills over a turn, ticks for the
 * signed-in player and changes colour near the end. A driver sets isTurn before startTimer, since
 * the ring ends itself on its first pass when the flag is off. Whether the ring runs out, loses
 * its turn or is stopped by stopTimer, EndTimer silences it, hides it and locks the stake
 * selectors.
 */
#include "andarbahar/ABPlayerCell.h"

#include "andarbahar/ABOptions.h"
#include "andarbahar/ABPlayUI.h"
#include "andarbahar/ABText.h"
#include "core/GameManager.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/AudioManager.h"
#include "presentation/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

constexpr Color RING_GREEN{0, 1, 0, 1};
constexpr Color RING_RED{1, 0, 0, 1};
constexpr Color RING_BLUE{0, 0, 1, 1};
// Share of the turn after which the ring pulses: 0.7 of 30 s is 21 s.
constexpr float LATE = 0.7f;

void SetShown(const NodeHandle& handle, bool shown) {
    if (Node* node = handle.Get()) node->SetActive(shown);
}

}  // namespace

void ABPlayerCell::Init(const nlohmann::json& data) {
    _player = UserDetail(data);
    ShowPlayerChip();
}

void ABPlayerCell::ShowPlayerChip() {
    // The exact balance, in the game's amount format, as every other screen shows it.
    if (playerChips != nullptr) playerChips->SetText(LobbyKit::FormatNumberOnTable(_player.userchips));
}

bool ABPlayerCell::isLocalUser() const {
    const GameManager* session = GameManager::Instance;
    // The empty check keeps a record without an id from matching a session without one.
    return session != nullptr && !_player.userID.empty() && _player.userID == session->localPlayerID;
}

// Replaces a running ring without going through EndTimer, so the selectors keep the state the
// driver has just given them.
void ABPlayerCell::startTimer(double time) {
    StopCoroutine(timerRoutine);
    timerRoutine = StartCoroutine(TimerCO(std::clamp(time, 0.0, static_cast<double>(ab_userTurnTimer))));
}

bool ABPlayerCell::IsTimerRunning() const {
    return IsCoroutineRunning(timerRoutine);
}

Routine ABPlayerCell::TimerCO(double time) {
    SetShown(FilledParent, true);
    if (_timerImg != nullptr) {
        _timerImg->SetFillAmount(0.0f);
        _timerImg->color = RING_GREEN;
    }
    // The sound was muted when the last turn ended; every turn starts it again.
    SetTurnSound(0.3f);
    const float turn = static_cast<float>(ab_userTurnTimer);
    // The part already used: with 20 s left of 30, i starts at 10 / 30 = 0.33 and reaches 1 after
    // 20 s more.
    float i = (turn - static_cast<float>(time)) / turn;
    bool late = false;
    while (true) {
        if (i >= 1.0f) {
            // Cleared first so that stopTimer does not try to stop the very coroutine that is
            // calling it.
            timerRoutine = {};
            stopTimer();
            if (ABPlayUI::Inst != nullptr) ABPlayUI::Inst->GameLbl(ABText::Get("ab_time_out", "Time out!"), true, 1);
            co_return;
        }
        Node* glow = winGlow.Get();
        if (!isTurn || (glow != nullptr && glow->ActiveSelf())) {
            // Off turn: the ring goes with the turn, as when it is stopped.
            timerRoutine = {};
            stopTimer();
            co_return;
        }
        co_await NextFrame();
        i += static_cast<float>(GetClock().DeltaTime()) / turn;
        if (_timerImg != nullptr) {
            _timerImg->SetFillAmount(i);
            if (i > LATE) {
                // The late flag lets the quicker tick start once instead of on every frame.
                if (!late && isLocalUser()) SetTurnSound(0.6f);
                late = true;
                // A triangle wave over two seconds: at clock time 7.5, t is 1.5 and the weight
                // 0.5, halfway between red and blue.
                const double t = std::fmod(GetClock().Time(), 2.0);
                const auto weight = static_cast<float>(t <= 1.0 ? t : 2.0 - t);
                _timerImg->color = Color::LerpUnclamped(RING_RED, RING_BLUE, weight);
            }
        }
    }
}

void ABPlayerCell::SetTurnSound(float pitch) {
    if (_userTurnsound == nullptr) return;
    _userTurnsound->pitch = pitch;
    // Only the player's own turn ticks, and only with the player's sound switched on.
    const AudioManager* sounds = AudioManager::Instance;
    if (isTurn && isLocalUser() && sounds != nullptr && sounds->IsSoundOn()) _userTurnsound->Play();
}

void ABPlayerCell::stopTimer() {
    StopCoroutine(timerRoutine);
    timerRoutine = {};
    EndTimer();
}

void ABPlayerCell::EndTimer() {
    if (_userTurnsound != nullptr) _userTurnsound->Stop();
    SetShown(FilledParent, false);
    if (ABOptions::Inst != nullptr && ABOptions::Inst->_options != nullptr)
        ABOptions::Inst->_options->interactable = false;
}

// While the glow is on, TimerCO ends at once, so a turn must not start within these 3 s.
void ABPlayerCell::EnableWinnerGlow() {
    SetShown(winGlow, true);
    Invoke("DisableWinnerGlow", 3.0, [this] { DisableWinnerGlow(); });
}

void ABPlayerCell::DisableWinnerGlow() {
    SetShown(winGlow, false);
}

}  // namespace tp
