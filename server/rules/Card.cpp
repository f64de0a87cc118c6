/*
 * Converts cards between their numeric form and the words used in JSON and picture names. Writing
 * and parsing share two word tables, so whatever ToJson writes for a valid card FromJson can read
 * back. The suit table must stay in the order of the Suit enum, and the rank table must ascend
 * from two.
 */
#include "server/rules/Card.h"

namespace tp::server {
namespace {

constexpr std::array<const char*, 4> SUIT_WORDS = {"heart", "spade", "club", "diamond"};
constexpr std::array<const char*, 13> RANK_WORDS = {"two",  "three", "four", "five",  "six",  "seven", "eight",
                                                    "nine", "ten",   "jack", "queen", "king", "ace"};

}  // namespace

const char* Card::SuitWord(Suit suit) {
    return SUIT_WORDS[static_cast<size_t>(suit)];
}

const char* Card::RankWord(int rank) {
    // Ranks outside the table get an empty word instead of an index past its ends; the ace, 14,
    // maps to index 12.
    if (rank < 2 || rank > ACE) return "";
    return RANK_WORDS[static_cast<size_t>(rank - 2)];
}

std::optional<Suit> Card::ParseSuit(const std::string& word) {
    for (size_t i = 0; i < SUIT_WORDS.size(); ++i) {
        if (word == SUIT_WORDS[i]) return static_cast<Suit>(i);
    }
    return std::nullopt;
}

std::optional<int> Card::ParseRank(const std::string& word) {
    for (size_t i = 0; i < RANK_WORDS.size(); ++i) {
        // Undoes the offset of RankWord: "jack" sits at index 9 and gives 11.
        if (word == RANK_WORDS[i]) return static_cast<int>(i) + 2;
    }
    return std::nullopt;
}

nlohmann::json Card::ToJson(bool var) const {
    nlohmann::json j = {{"type", SuitWord(suit)}, {"rank", RankWord(rank)}};
    if (var) j["var"] = "1";
    return j;
}

std::optional<Card> Card::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    auto type = j.find("type");
    auto rank = j.find("rank");
    // The type checks come first because get would throw on a value that is not a string.
    if (type == j.end() || rank == j.end() || !type->is_string() || !rank->is_string()) return std::nullopt;
    auto s = ParseSuit(type->get<std::string>());
    auto r = ParseRank(rank->get<std::string>());
    if (!s || !r) return std::nullopt;
    return Card{*s, *r};
}

std::string Card::FaceName() const {
    return std::string(SuitWord(suit)) + "-" + RankWord(rank);
}

std::vector<Card> FullDeck() {
    std::vector<Card> deck;
    deck.reserve(52);
    // This order is also the starting point of a seeded shuffle, so changing it changes the decks
    // a seed produces.
    for (int s = 0; s < 4; ++s) {
        for (int r = 2; r <= Card::ACE; ++r)
            deck.push_back(Card{static_cast<Suit>(s), r});
    }
    return deck;
}

}  // namespace tp::server
