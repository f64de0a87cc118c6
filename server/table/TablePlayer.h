#pragma once

#include "server/rules/Card.h"
#include "server/rules/HandValue.h"
#include "server/table/PlayerInfo.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tp::server {

// One occupied seat: the player and their part in the running game.
struct TablePlayer {
    PlayerInfo info;
    bool isBot = false;
    int position = 0;
    int64_t balance = 0;  // as the store held it when last read
    int64_t credits = 0;
    int64_t olcWinnings = 0;
    int missedTurns = 0;
    bool connected = true;  // a dropped player keeps the seat only until the running game ends

    // The running game.
    bool inGame = false;  // dealt in
    bool packed = false;
    bool seen = false;
    bool forced = false;  // was the forced party of a force side show
    Hand cards{};
    HandValue handValue;  // how the cards play in this game's variation
    int blindCount = 0;
    int bets = 0;  // stakes after the boot
    int64_t staked = 0;
    int64_t creditsUsed = 0;
    int64_t lastAmount = 0;

    bool Playing() const { return inGame && !packed; }
    int64_t Chips() const { return balance - staked; }
    int64_t Credits() const { return credits - creditsUsed; }

    void ClearGame() {
        inGame = packed = seen = forced = false;
        blindCount = bets = 0;
        staked = creditsUsed = lastAmount = 0;
    }
};

constexpr int SEAT_COUNT = 5;
// Seat k is server position k.
using Seats = std::array<std::optional<TablePlayer>, SEAT_COUNT>;

}  // namespace tp::server
