#pragma once

#include "platform/engine/Component.h"

#include <array>
#include <string>

namespace tp {

class Image;

// One reel's scrolling card strip, standing in for a texture offset on a strip of thirteen cards of one suit: the
// fractional part of `offset` picks the card in view (12/13 of the strip per rank step, so each rank offset of
// the pay line lands its card), and the suit is the strip's texture. The card in view and its neighbours show
// through three card images.
class ReelStrip : public Component {
public:
    static constexpr float STEP = 0.923f;
    static constexpr std::array<const char*, 4> SUITS = {"heart", "spade", "club", "diamond"};
    // Rank words in strip order, as the reels name them.
    static constexpr std::array<const char*, 13> RANKS = {"ace",   "two",  "three", "four", "five",  "six", "seven",
                                                          "eight", "nine", "ten",   "jack", "queen", "king"};

    float offset = STEP;
    Image* above = nullptr;
    Image* center = nullptr;
    Image* below = nullptr;

    // The strip offset of a rank word (ace 0.923 … king 11.999); 0 for any other word.
    static float RankOffset(const std::string& rank);
    static bool IsSuit(const std::string& suit);
    // True for "suit-rank" with a known suit and rank word.
    static bool IsCardText(const std::string& card);

    // The strip of a suit; another word changes nothing.
    void SetSuit(const std::string& suit);
    const std::string& Suit() const { return suit_; }
    // The rank word in view at the current offset.
    std::string RankInView() const;
    // The card-face sprite in view ("heart-ace").
    std::string CardInView() const { return suit_ + "-" + RankInView(); }

    std::string_view TypeName() const override { return "ReelStrip"; }

protected:
    void LateUpdate() override;

private:
    int IndexInView() const;
    std::string suit_ = "heart";
};

}  // namespace tp
