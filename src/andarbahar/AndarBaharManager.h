#pragma once

#include "andarbahar/AndarBaharAnswer.h"
#include "platform/engine/Component.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tp {

class ABOptions;
class ABPlayUI;

// The Andar Bahar scene's controller: round after round, a betting countdown in which the player sets the two
// stakes, the round sent to the server, and the server's deal played on the view (the joker, each card to its
// side, the winner's glow, the chips to the player or the dealer), then the table cleared for the next round. A
// refused or failed round gives the stakes back and says why. The server decides every round and owns the balance.
class AndarBaharManager : public Component {
public:
    static constexpr int BET_SECONDS = 10;
    static constexpr float CARD_SECONDS = 0.35f;
    static constexpr float JOKER_SECONDS = 0.6f;
    static constexpr double STAKE_FLIGHT = 0.6;
    static constexpr double RESULT_SECONDS = 3.0;
    static constexpr double MESSAGE_SECONDS = 3.0;

    enum class Phase { Idle, Betting, Waiting, Dealing, Result };

    ABPlayUI* view = nullptr;
    ABOptions* options = nullptr;
    // The phases "betting", "deal" and "result" as they begin, and after each round the server settled its number
    // and the balance ("round N chips X"); null: silent.
    std::function<void(std::string_view key, std::string_view value)> statusLine;

    Phase CurrentPhase() const { return phase_; }
    // Rounds the server settled since the scene opened.
    int RoundsPlayed() const { return rounds_; }
    // Betting rounds begun since the scene opened.
    int RoundsBegun() const { return begun_; }
    // Rounds refused by the server or lost on the way.
    int RoundsFailed() const { return failed_; }
    void OpenMainMenu();

    std::string_view TypeName() const override { return "AndarBaharManager"; }

protected:
    void Start() override;

private:
    Routine RoundsCO();
    Routine PlayAnswerCO(AndarBaharAnswer answer, std::int64_t andar, std::int64_t bahar);
    void SetPhase(Phase phase);
    void ShowStakes();
    void SendRound(std::int64_t andar, std::int64_t bahar);
    // The stakes back on screen, the server's balance when it sent one, and why.
    void GiveStakesBack(const std::optional<std::int64_t>& chips, const std::string& why);
    void SetBalance(std::int64_t chips);
    std::int64_t Balance() const;

    Phase phase_ = Phase::Idle;
    int rounds_ = 0;
    int begun_ = 0;
    int failed_ = 0;
    std::int64_t stakes_ = 0;
    bool answered_ = false;
    std::optional<AndarBaharAnswer> answer_;
    std::string failure_;
};

}  // namespace tp
