#pragma once

#include "server/rules/HandValue.h"
#include "server/rules/Variation.h"

#include <cstdint>
#include <optional>
#include <random>

namespace tp::server {

// What a bot knows when it acts: its own hand only once it has seen it, and what every player can see.
struct BotView {
    std::optional<HandValue> hand;  // set only after the bot has looked at its cards
    Variation variation = Variation::None;
    int blindCount = 0;
    int bets = 0;  // its stakes after the boot in this game
    int maxBlind = 4;
    int playersIn = 0;
    int64_t amount = 0;  // the chaal at multiplier 1
    int64_t chips = 0;
    bool canRaise = false;
    bool canSideShow = false;  // the previous player has seen too
    bool canForce = false;
    bool steady = false;                   // predictable play (TableConfig::botsSteady)
    static constexpr int STEADY_BETS = 2;  // a steady bot packs after this many stakes while three or more play
};

enum class BotMove { ViewCards, Chaal, Raise, Pack, Show, SideShow, ForceSideShow };

// Simple hand-strength play with some randomness.
class BotBrain {
public:
    explicit BotBrain(uint64_t seed) : rng(seed) {}

    BotMove Decide(const BotView& view);
    // Answer to a side show request, from the bot's own (seen) hand.
    bool AcceptSideShow(const HandValue& hand, Variation variation);
    // Seconds before the bot acts: looks human.
    double Delay(double minSeconds, double maxSeconds);
    size_t Pick(size_t count);

private:
    // 0 (hopeless) .. 4 (excellent), in the variation's order.
    static int Quality(const HandValue& hand, Variation variation);
    bool Chance(double p);

    std::mt19937_64 rng;
};

}  // namespace tp::server
