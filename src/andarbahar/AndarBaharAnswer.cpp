/*
 * Turns the server's reply into fields and decides whether its deal can be played out.
 * CreateFromJSON is lenient and keeps defaults for what is absent, so callers check IsPlayable
 * before they show cards or rely on chips being present.
 */
#include "andarbahar/AndarBaharAnswer.h"

#include "core/CommanUtility.h"
#include "lobby/LobbyKit.h"

namespace tp {

std::optional<AndarBaharAnswer> AndarBaharAnswer::CreateFromJSON(std::string_view text) {
    // The false turns exceptions off: bad text yields a discarded value, which then fails the
    // object test.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) return std::nullopt;
    AndarBaharAnswer a;
    a.status = CommanUtility::checkSTRINGParseAndGetValue(root, "status", "");
    a.responseMessage = CommanUtility::checkSTRINGParseAndGetValue(root, "responseMessage", "");
    a.popupMessageTitle = CommanUtility::checkSTRINGParseAndGetValue(root, "popupMessageTitle", "");
    a.popupMessageBody = CommanUtility::checkSTRINGParseAndGetValue(root, "popupMessageBody", "");
    const auto response = root.find("response");
    if (response == root.end() || !response->is_object()) return a;
    const nlohmann::json& r = *response;
    if (auto joker = r.find("joker"); joker != r.end() && joker->is_object()) a.joker = *joker;
    if (auto cards = r.find("cards"); cards != r.end() && cards->is_array()) a.cards = *cards;
    a.winner = CommanUtility::checkSTRINGParseAndGetValue(r, "winner", "");
    a.winAmount = LobbyKit::ToInt64(CommanUtility::checkSTRINGParseAndGetValue(r, "winAmount", "0"));
    if (r.contains("chips")) {
        const std::string chips = CommanUtility::checkSTRINGParseAndGetValue(r, "chips", "");
        // Only a literal "0" counts as a zero balance; other text that reads as 0 leaves chips
        // unset instead of emptying the balance. "1500" gives 1500.
        if (!chips.empty() && (chips == "0" || LobbyKit::ToInt64(chips) != 0)) a.chips = LobbyKit::ToInt64(chips);
    }
    return a;
}

int AndarBaharAnswer::SideOf(std::string_view side) {
    if (side == "andar") return 0;
    if (side == "bahar") return 1;
    return -1;
}

// The empty test has to come before back(). Sides andar, bahar, andar pass with the winner "andar"
// and fail with "bahar".
bool AndarBaharAnswer::IsPlayable() const {
    if (!IsSuccess() || joker.empty() || cards.empty() || SideOf(winner) < 0 || !chips) return false;
    for (const auto& card : cards)
        if (!card.is_object() || SideOf(CommanUtility::checkSTRINGParseAndGetValue(card, "side", "")) < 0) return false;
    return SideOf(CommanUtility::checkSTRINGParseAndGetValue(cards.back(), "side", "")) == SideOf(winner);
}

}  // namespace tp
