/*
 * Decides winners through HandEvaluator::Compare, so the reversed order of Muflis holds here too,
 * and divides the pot in whole chips.
 */
#include "server/rules/Showdown.h"

namespace tp::server {

bool Showdown::AskerWins(const HandValue& asker, const HandValue& other, Variation variation) {
    return HandEvaluator::Compare(asker, other, variation) > 0;
}

std::vector<size_t> Showdown::BestHands(const std::vector<HandValue>& hands, Variation variation) {
    std::vector<size_t> best;
    for (size_t i = 0; i < hands.size(); ++i) {
        if (best.empty()) {
            best.push_back(i);
            continue;
        }
        // All hands in best are equal, so comparing with the first is enough. Strengths 5, 8, 8 in
        // normal order give {0}, then {1}, then {1, 2}.
        const int c = HandEvaluator::Compare(hands[i], hands[best.front()], variation);
        if (c > 0)
            best = {i};
        else if (c == 0)
            best.push_back(i);
    }
    return best;
}

std::vector<int64_t> Showdown::SplitPot(int64_t pot, size_t winners) {
    if (winners == 0) return {};
    const auto n = static_cast<int64_t>(winners);
    std::vector<int64_t> shares(winners, pot / n);
    // Keeps the sum equal to the pot: 100 among three gives 34, 33, 33.
    shares.front() += pot % n;
    return shares;
}

}  // namespace tp::server
