#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

enum class Suit { Heart, Spade, Club, Diamond };

// Ranks run 2..14; the ace is 14 (it plays low only in A-2-3).
struct Card {
    static constexpr int ACE = 14;
    static constexpr int KING = 13;
    static constexpr int QUEEN = 12;
    static constexpr int JACK = 11;

    Suit suit = Suit::Heart;
    int rank = 2;

    bool operator==(const Card&) const = default;

    // {"type": suit word, "rank": rank word}; `var` adds the joker mark of variation games.
    nlohmann::json ToJson(bool var = false) const;
    static std::optional<Card> FromJson(const nlohmann::json& j);
    // "heart-ace": the name of the card-face picture.
    std::string FaceName() const;

    static const char* SuitWord(Suit suit);
    static const char* RankWord(int rank);
    static std::optional<Suit> ParseSuit(const std::string& word);
    static std::optional<int> ParseRank(const std::string& word);
};

using Hand = std::array<Card, 3>;

// The 52 cards, suits in declaration order, ranks ascending.
std::vector<Card> FullDeck();

}  // namespace tp::server
