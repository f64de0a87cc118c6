#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tp {

// Suit letters of a card name, by the suit's position in CARD's suit list.
enum class CardType { S = 0, F = 1, L = 2, K = 3 };

// One dealt card: its suit ("type") and rank as the server spells them, and its name, the suit letter, "-" and
// the rank number (diamond ace "S-1", spade king "K-13").
struct CARD {
    static constexpr const char* SUITS[] = {"diamond", "club", "heart", "spade"};
    static constexpr const char* RANKS[] = {"ace",   "two",  "three", "four", "five",  "six", "seven",
                                            "eight", "nine", "ten",   "jack", "queen", "king"};

    std::string card_type;
    std::string card_rank;
    std::string card_Name;
    std::string card_Sprite;  // the face picture, given by whoever shows the card

    CARD() = default;
    explicit CARD(const nlohmann::json& obj);

    // "-1" for a suit outside the list, 0 for a rank outside it.
    static std::string NameOf(const std::string& type, const std::string& rank);
};

}  // namespace tp
