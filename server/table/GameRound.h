#pragma once

#include "server/rules/Variation.h"
#include "server/table/BalanceStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

// The phases of one game at a table:
//   Waiting -> (ChoosingVariation) -> Betting <-> SideShow -> Finished -> Waiting ...
enum class RoundPhase { Waiting, ChoosingVariation, Betting, SideShow, Finished };

// The state of the running game (owned by its table).
struct GameRound {
    RoundPhase phase = RoundPhase::Waiting;
    std::string potId;
    Variation variation = Variation::None;
    int dealer = -1;
    int chooser = -1;  // dealer choosing the variation
    int turn = -1;
    double turnStarted = 0;  // when the clients show the turn
    double deadline = 0;     // when the running turn, side show answer or variation choice times out
    int64_t stake = 0;       // the current blind-valued stake
    int64_t pot = 0;
    int asker = -1;  // pending side show: asker and asked player
    int asked = -1;
    double sideShowStarted = 0;     // when the clients show the request
    std::vector<PotEntry> leavers;  // stakes of players who left; they stay in the escrow
    int pendingStakes = 0;          // stakes the table took whose debit the store has not answered yet
    // The game's end waits for those answers: a refused stake is a pack, which may change who wins.
    struct Ending {
        std::vector<int> winners;
        bool showdown = false;
    };
    std::optional<Ending> concluding;

    bool Running() const { return phase == RoundPhase::Betting || phase == RoundPhase::SideShow; }
};

}  // namespace tp::server
