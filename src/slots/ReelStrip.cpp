/*
 * Turns a scrolling offset into card faces. Only the fraction of the offset matters to
 * IndexInView, so whole turns can be added freely, and LateUpdate derives all three sprites from
 * that index and the current suit.
 */
#include "slots/ReelStrip.h"

#include "platform/ui/Image.h"

#include <cmath>

namespace tp {

float ReelStrip::RankOffset(const std::string& rank) {
    for (std::size_t i = 0; i < RANKS.size(); ++i)
        if (rank == RANKS[i]) return STEP * static_cast<float>(i + 1);
    return 0.0f;
}

bool ReelStrip::IsSuit(const std::string& suit) {
    for (const char* known : SUITS)
        if (suit == known) return true;
    return false;
}

bool ReelStrip::IsCardText(const std::string& card) {
    auto dash = card.find('-');
    if (dash == std::string::npos) return false;
    // RankOffset gives 0 for an unknown word, so a positive offset proves the rank.
    return IsSuit(card.substr(0, dash)) && RankOffset(card.substr(dash + 1)) > 0.0f;
}

void ReelStrip::SetSuit(const std::string& suit) {
    if (IsSuit(suit)) suit_ = suit;
}

// Rank i (ace = 0) sits at offsets (i + 1) × 12/13 of the strip, so the fraction f in view is rank
// 13 × (1 − f) − 1 (mod 13).
int ReelStrip::IndexInView() const {
    double fraction = offset - std::floor(offset);
    long step = std::lround(13.0 * (1.0 - fraction));
    // Offset 0.923 gives step 1 and index 0, the ace; 11.999 gives step 0, and the added 13 turns
    // -1 into 12, the king.
    return static_cast<int>(((step - 1) % 13 + 13) % 13);
}

std::string ReelStrip::RankInView() const {
    return RANKS[static_cast<std::size_t>(IndexInView())];
}

void ReelStrip::LateUpdate() {
    const int index = IndexInView();
    auto face = [&](int shift) { return suit_ + "-" + RANKS[static_cast<std::size_t>((index + shift + 13) % 13)]; };
    if (center != nullptr) center->sprite = face(0);
    if (above != nullptr) above->sprite = face(1);
    if (below != nullptr) below->sprite = face(-1);
}

}  // namespace tp
