/*
 * Chooses a bot's moves by reducing its hand to a quality from 0 to 4 and rolling against fixed
 * odds. Decide follows set rules without any roll for a steady view; otherwise it first settles
 * whether to look at the cards, then whether the chips suffice, then whether to end or compare,
 * and last how to bet. AcceptSideShow uses the same quality scale, and all rolls draw on rng.
 */
#include "server/table/BotBrain.h"

namespace tp::server {

int BotBrain::Quality(const HandValue& hand, Variation variation) {
    int q = 0;
    switch (hand.category) {
        case HandCategory::Trail:
        case HandCategory::PureSequence:
        case HandCategory::Sequence:
            q = 4;
            break;
        case HandCategory::Colour:
            q = 3;
            break;
        case HandCategory::Pair:
            q = 2;
            break;
        case HandCategory::HighCard: {
            // Takes the top rank from the strength built by HandEvaluator: K-9-4 is 130904, which
            // gives 13 and so quality 1, while a queen high gives 0.
            const int top = (hand.strength / 10000) % 100;
            q = top >= 13 ? 1 : 0;
            break;
        }
    }
    // In muflis the weakest hands win.
    return variation == Variation::Muflis ? 4 - q : q;
}

bool BotBrain::Chance(double p) {
    return std::uniform_real_distribution<double>(0, 1)(rng) < p;
}

double BotBrain::Delay(double minSeconds, double maxSeconds) {
    return std::uniform_real_distribution<double>(minSeconds, maxSeconds)(rng);
}

size_t BotBrain::Pick(size_t count) {
    // The range includes both ends, so count must be at least 1.
    return std::uniform_int_distribution<size_t>(0, count - 1)(rng);
}

BotMove BotBrain::Decide(const BotView& view) {
    if (view.steady) {
        if (!view.hand) return BotMove::ViewCards;
        if (view.chips < view.amount) return BotMove::Pack;
        if (view.playersIn == 2) return BotMove::Show;
        // Games stay short: after a few rounds the table comes down to two.
        return view.bets >= BotView::STEADY_BETS ? BotMove::Pack : BotMove::Chaal;
    }
    if (!view.hand) {
        // The chance of looking grows with each blind bet: 25% at none, 40% after one, 55% after
        // two. Looking is considered before the chip check, so a bot short of chips may still see
        // its cards first.
        if (view.blindCount >= view.maxBlind || Chance(0.25 + 0.15 * view.blindCount)) return BotMove::ViewCards;
        if (view.chips < view.amount) return BotMove::Pack;
        return BotMove::Chaal;
    }
    const int q = Quality(*view.hand, view.variation);
    if (view.chips < view.amount) return BotMove::Pack;
    if (view.playersIn == 2) {
        // The rolls follow one another, so their odds combine: with quality 2 or more, Show comes
        // up in 40% plus 15% of the other 60%, 49% in all. Otherwise play falls through to the
        // betting switch.
        if (q >= 2 && Chance(0.4)) return BotMove::Show;
        if (q == 0 && Chance(0.5)) return BotMove::Pack;
        if (Chance(0.15)) return BotMove::Show;
    } else {
        if (q <= 1 && view.canSideShow && Chance(0.15)) return BotMove::SideShow;
        if (q >= 2 && view.canForce && Chance(0.05)) return BotMove::ForceSideShow;
    }
    switch (q) {
        case 0:
            return Chance(0.6) ? BotMove::Pack : BotMove::Chaal;
        case 1:
            return Chance(0.3) ? BotMove::Pack : BotMove::Chaal;
        case 2:
            return BotMove::Chaal;
        // Covers qualities 3 and 4, the only ones that raise.
        default:
            return view.canRaise && Chance(0.5) ? BotMove::Raise : BotMove::Chaal;
    }
}

bool BotBrain::AcceptSideShow(const HandValue& hand, Variation variation) {
    const int q = Quality(hand, variation);
    return q >= 2 || (q == 1 && Chance(0.5));
}

}  // namespace tp::server
