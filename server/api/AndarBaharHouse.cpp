/*
 * Turns two stake texts into a complete answer record for one round. The stakes are parsed and
 * held against the limits and the account's chips before a deck is drawn, so a refused request
 * uses no deck. Only then is the round dealt and settled in the store, and the success record and
 * log line are built from the balance the settlement returned. The shorter Play supplies the
 * house's own store and clock and writes the log line; the longer one leaves logging to its
 * caller.
 */
#include "server/api/AndarBaharHouse.h"

#include <charconv>

#include "server/api/Clock.h"
#include "server/api/Logger.h"
#include "server/db/AccountStore.h"
#include "server/rules/DeckSource.h"

namespace tp::server {

using nlohmann::json;

namespace {

// Eighteen digits always fit a 64-bit count; anything longer is no stake a player can hold.
constexpr std::size_t MAX_STAKE_DIGITS = 18;
// Passed to SettleWager as the reason and also the first word of the log line, so both carry the
// same text.
constexpr const char* REASON = "andarBaharRound";

std::string Text(std::int64_t value) {
    return std::to_string(value);
}

json Record(const std::string& status, const std::string& body, json response) {
    return json{{"status", status},
                {"responseMessage", ""},
                {"popupMessageTitle", ""},
                {"popupMessageBody", body},
                {"response", std::move(response)}};
}

}  // namespace

AndarBaharHouse::AndarBaharHouse(Settings settings, std::unique_ptr<DeckSource> deck, Services services)
    : settings_(settings), deck_(std::move(deck)), services_(services) {}

AndarBaharHouse::~AndarBaharHouse() = default;

std::optional<std::int64_t> AndarBaharHouse::ParseStake(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > MAX_STAKE_DIGITS) return std::nullopt;
    // This check comes before from_chars because from_chars would accept a leading minus. Leading
    // zeros pass: "0100" gives 100.
    for (char c : *text)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

json AndarBaharHouse::Refusal(const std::string& body, std::int64_t chips) {
    return Record("error", body, {{"chips", Text(chips)}});
}

json AndarBaharHouse::Play(const Account& account, const std::optional<std::string>& andar,
                           const std::optional<std::string>& bahar) {
    Round round = Play(services_.accounts, account, andar, bahar, services_.clock.NowSeconds());
    if (services_.log && !round.logLine.empty()) services_.log->Write(round.logLine);
    return std::move(round.record);
}

AndarBaharHouse::Round AndarBaharHouse::Play(AccountStore& accounts, const Account& account,
                                             const std::optional<std::string>& andarText,
                                             const std::optional<std::string>& baharText, std::int64_t now) {
    auto andar = ParseStake(andarText);
    auto bahar = ParseStake(baharText);
    if (!andar || !bahar)
        return Round{Refusal("The stakes could not be read. Please place them again.", account.chips)};
    const AndarBaharRound::Stakes stakes{*andar, *bahar};
    // Each stake has at most 18 digits, so the sum stays below 2 × 10^18 and fits 64 bits.
    const std::int64_t total = stakes.andar + stakes.bahar;
    if (total == 0) return Round{Refusal("Please place a stake on Andar or Bahar.", account.chips)};
    // A stake of 0 means that the side is not played. With a minimum of 100, stakes of 100 and 0
    // pass, while 100 and 50 are refused.
    for (std::int64_t stake : {stakes.andar, stakes.bahar})
        if (stake != 0 && stake < settings_.minStake)
            return Round{Refusal("Each stake must be at least " + Text(settings_.minStake) + " chips.", account.chips)};
    if (total > settings_.maxStake)
        return Round{
            Refusal("The stakes may add up to " + Text(settings_.maxStake) + " chips at most.", account.chips)};
    if (total > account.chips) return Round{Refusal("You do not have enough chips for these stakes.", account.chips)};

    auto round = AndarBaharRound::Deal(deck_->NextDeck());
    if (!round) return Round{Refusal("Something went wrong. Please try again.", account.chips)};
    // The stakes leave and the return comes back in one settlement. With the default pay table,
    // 100 on Andar and 200 on Bahar, a Bahar win gives total 300 and returned 400.
    const std::int64_t returned = round->Returned(stakes, settings_.pay);
    auto balance = accounts.SettleWager(account.playerId, total, returned, REASON, now);
    if (!balance) {
        // Nothing was taken; the balance may have changed elsewhere since the request began.
        auto held = accounts.BalanceOf(account.playerId);
        return Round{Refusal("Something went wrong. Please try again.", held ? held->chips : account.chips)};
    }

    json cards = json::array();
    for (const auto& dealt : round->cards) {
        json card = dealt.card.ToJson();
        card["side"] = AndarBaharRound::SideWord(dealt.side);
        cards.push_back(std::move(card));
    }
    const char* winner = AndarBaharRound::SideWord(round->winner);
    std::string line = std::string(REASON) + ": " + account.uid + " andar " + Text(stakes.andar) + " bahar " +
                       Text(stakes.bahar) + ", joker " + round->joker.FaceName() + ", " +
                       Text(static_cast<std::int64_t>(round->cards.size())) + " cards, " + winner + " wins, returned " +
                       Text(returned) + ", chips " + Text(balance->chips);
    // winAmount is the whole return, stake included, so it can be above zero when the player lost
    // overall: 100 on Andar and 300 on Bahar return 190 of 400 when Andar wins.
    return Round{Record("success", "",
                        {{"joker", round->joker.ToJson()},
                         {"cards", std::move(cards)},
                         {"winner", winner},
                         {"winAmount", Text(returned)},
                         {"chips", Text(balance->chips)}}),
                 std::move(line)};
}

}  // namespace tp::server
