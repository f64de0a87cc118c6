#pragma once

#include "server/rules/HandEvaluator.h"

#include <cstdint>
#include <vector>

namespace tp::server {

// Who wins a comparison, and how a pot is shared.
class Showdown {
public:
    // Show and side show: the player who asked wins only with a strictly better hand.
    static bool AskerWins(const HandValue& asker, const HandValue& other, Variation variation);
    // Indices of every hand equal to the best one, in the order given.
    static std::vector<size_t> BestHands(const std::vector<HandValue>& hands, Variation variation);
    // Even shares of `pot` for `winners` players listed from the dealer's left; the first takes the remainder.
    static std::vector<int64_t> SplitPot(int64_t pot, size_t winners);
};

}  // namespace tp::server
