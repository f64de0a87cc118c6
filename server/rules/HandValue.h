#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tp::server {

enum class HandCategory { HighCard = 0, Pair, Colour, Sequence, PureSequence, Trail };

// "Trail", "Pure Sequence", "Sequence", "Colour", "Pair", "High Card".
std::string HandName(HandCategory category);

// A hand as it plays: its category, a strength that orders hands in the normal ranking (higher is better,
// equal strength is a tie), and which of the three cards acted as jokers.
struct HandValue {
    HandCategory category = HandCategory::HighCard;
    int32_t strength = 0;
    std::array<bool, 3> wild = {false, false, false};

    std::string Name() const { return HandName(category); }
};

}  // namespace tp::server
