/*
 * Builds a card from the server's JSON and derives its short name from positions in the suit and
 * rank lists.
 */
#include "andarbahar/CARD.h"

#include "core/CommanUtility.h"

#include <iterator>

namespace tp {

namespace {

template <std::size_t N>
int IndexOf(const char* const (&list)[N], const std::string& value) {
    // The match is exact and case-sensitive; -1 means the value is not listed.
    for (std::size_t i = 0; i < N; ++i)
        if (value == list[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

CARD::CARD(const nlohmann::json& obj)
    : card_type(CommanUtility::checkSTRINGParseAndGetValue(obj, "type", "")),
      card_rank(CommanUtility::checkSTRINGParseAndGetValue(obj, "rank", "")),
      card_Name(NameOf(card_type, card_rank)) {}

std::string CARD::NameOf(const std::string& type, const std::string& rank) {
    static constexpr const char* LETTERS[] = {"S", "F", "L", "K"};
    static_assert(std::size(LETTERS) == std::size(SUITS));
    const int suit = IndexOf(SUITS, type);
    const std::string letter = suit < 0 ? "-1" : LETTERS[suit];
    // List positions start at 0, hence the + 1: "heart" and "queen" give "L" and 11 + 1, so
    // "L-12".
    return letter + "-" + std::to_string(IndexOf(RANKS, rank) + 1);
}

}  // namespace tp
