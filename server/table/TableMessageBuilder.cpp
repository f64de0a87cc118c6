/*
 * Builds the JSON messages a table sends, from the seats, the round and the config as they stand
 * at the moment of the call. Entry supplies the common fields of one player, StakeEntry adds the
 * money just staked, and most message methods adjust such entries and wrap them in Envelope under
 * their kind. Nothing here sends a message or changes the game, so the caller has to update seats
 * and round first and build afterwards. A seat number passed in must belong to an occupied seat,
 * as it is dereferenced without a check.
 */
#include "server/table/TableMessageBuilder.h"

#include "server/table/GuestNames.h"

#include <algorithm>
#include <string>

namespace tp::server {
namespace {

std::string Str(int64_t v) {
    return std::to_string(v);
}
std::string Flag(bool v) {
    return v ? "true" : "false";
}
// Not interchangeable with Flag: each field has its own spelling in the messages, such as "1" or
// "0" for `turn` and `dealer` but "true" or "false" for `isActive` and `isBlind`.
std::string One(bool v) {
    return v ? "1" : "0";
}

// Seconds as text without trailing zeros ("20", "3.5").
std::string Seconds(double s) {
    // std::to_string writes six decimals: 3.5 becomes "3.500000" and is cut to "3.5". 20 becomes
    // "20.000000", then "20.", then "20"; the point stops the first cut from eating the zero of
    // 20, so it has to go last.
    std::string t = std::to_string(s);
    t.erase(t.find_last_not_of('0') + 1);
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

std::string Limit(int64_t v) {
    return v > 0 ? Str(v) : "";
}

}  // namespace

double TableMessageBuilder::HoldTime(const std::string& kind) {
    // The names must match the kinds given to Envelope. A kind that is not listed holds nothing,
    // so a misspelt one would silently count as 0 seconds.
    static constexpr std::pair<const char*, double> HOLDS[] = {
        {"start_game", 3},       {"play_chaal", 1},         {"side_show", 2},
        {"side_show_winner", 2}, {"force_side_show", 4},    {"force_side_show_winner", 2},
        {"pot_limit_over", 2},   {"user_show", 2},          {"user_winner_card", 2},
        {"user_winner", 2},      {"OLC_winning_amount", 2}, {"game_finished", 5}};
    for (const auto& [name, hold] : HOLDS) {
        if (kind == name) return hold;
    }
    return 0;
}

// The stake is the blind value and a player who has seen their cards pays double: stake 200 with
// multiplier 2 costs 400 blind and 800 seen.
int64_t TableMessageBuilder::ChaalAmount(const TablePlayer& player, int64_t stake, int multiplier) {
    return stake * multiplier * (player.seen ? 2 : 1);
}

nlohmann::json TableMessageBuilder::Envelope(const std::string& kind, json entries, const std::string& title,
                                             const std::string& body) {
    return json{{"status", "success"},
                {"responseMessage", kind},
                {"popupMessageTitle", title},
                {"popupMessageBody", body},
                {"response", std::move(entries)}};
}

// The refused event's own name serves as the kind, so the client can tell which request failed;
// the status alone marks it as an error.
nlohmann::json TableMessageBuilder::Refused(const std::string& event, const std::string& reason) {
    json message = Envelope(event, json::array(), "Oh Snap!", reason);
    message["status"] = "error";
    return message;
}

nlohmann::json TableMessageBuilder::Names(const TablePlayer& p) {
    return json{{"name", GuestNames::Shown(p.info)}, {"facebook", One(p.info.facebook)}, {"tempname", p.info.tempname}};
}

nlohmann::json TableMessageBuilder::Entry(const TablePlayer& p) const {
    json e = Names(p);
    e["playerId"] = p.info.playerId;
    e["user_id"] = p.info.playerId;
    e["chips"] = Str(p.Chips());
    e["sittingTable"] = "true";
    e["isActive"] = Flag(p.Playing());
    e["hasCards"] = Flag(p.inGame);
    e["position"] = Str(p.position);
    // The seat number counts only while the round runs, so one left over from an earlier game
    // marks nobody.
    e["turn"] = One(round.Running() && round.turn == p.position);
    e["dealer"] = One(round.dealer == p.position);
    // Someone not dealt into the game is reported as blind, even if `seen` is still set.
    e["isBlind"] = Flag(!(p.inGame && p.seen));
    e["maxTimer"] = Seconds(config.maxTimer);
    e["maxBlind"] = Str(config.maxBlind);
    e["forcesideshow"] = Str(p.Credits());
    e["forceDeduct"] = Str(config.forceDeduct);
    e["variation"] = One(round.phase == RoundPhase::ChoosingVariation && round.chooser == p.position);
    e["profile"] = p.info.profile;
    return e;
}

nlohmann::json TableMessageBuilder::Cards(const TablePlayer& p, bool marks) const {
    json cards = json::array();
    if (!p.inGame) return cards;
    // The flags line up with `p.cards` by index. Without `marks` they are all false, so the cards
    // go out with no hint of which are wild.
    const auto wild = marks ? HandEvaluator::WildCards(p.cards, round.variation) : std::array<bool, 3>{};
    for (size_t i = 0; i < 3; ++i)
        cards.push_back(p.cards[i].ToJson(wild[i]));
    return cards;
}

// Reads the last amount and the pot from the state, so the stake has to be booked before this is
// called.
nlohmann::json TableMessageBuilder::StakeEntry(int seat) const {
    const auto& p = *seats[static_cast<size_t>(seat)];
    json e = Entry(p);
    e["amount"] = Str(p.lastAmount);
    e["totalAmount"] = Str(round.pot);
    e["blind"] = Str(p.blindCount);
    return e;
}

nlohmann::json TableMessageBuilder::GetTableInfo() const {
    json e{{"type", config.type},
           {"var_type", VariationName(round.variation)},
           {"bootedAmountChips", Str(config.bootAmount)},
           {"chaalAmountLimit", Limit(config.chaalAmountLimit)},
           {"tableAmountLimit", Limit(config.tableAmountLimit)},
           {"totalAmount", Str(round.Running() ? round.pot : 0)},
           {"maxBlind", Str(config.maxBlind)},
           {"maxTimer", Seconds(config.maxTimer)},
           {"forceDeduct", Str(config.forceDeduct)}};
    if (config.IsPrivate()) e["private_table_code"] = config.privateTableCode;
    return Envelope("get_table_info", json::array({e}));
}

nlohmann::json TableMessageBuilder::NewPlayersConnected(const std::string& viewerId) const {
    json entries = json::array();
    for (const auto& seat : seats) {
        if (!seat) continue;
        const auto& p = *seat;
        json e = Entry(p);
        const bool turn = round.Running() && round.turn == p.position;
        // Time already used, not time left: a turn started at 100 and viewed at 107.5 gives "7.5".
        // A start still ahead of `now` gives 0 instead of a negative time.
        e["timer"] = Seconds(turn ? std::max(0.0, now - round.turnStarted) : 0);
        e["blind"] = Str(p.blindCount);
        // Cards go in only for the viewer's own seat, and only once they have looked at them; this
        // is why the message is built per viewer.
        e["cards"] = p.Playing() && p.seen && p.info.playerId == viewerId ? Cards(p, false) : json::array();
        e["amount"] = Str(p.Playing() ? ChaalAmount(p, round.stake, 1) : 0);
        e["preAmount"] = Str(p.lastAmount);
        e["force"] = One(p.Playing() && p.forced);
        const bool pending = round.phase == RoundPhase::SideShow;
        // "1" marks the player who asked for the side show, "2" the one who has to answer, "0"
        // everybody else; `sstimer` below is the same in each entry.
        e["sideShow"] = pending && round.asker == p.position ? "1" : pending && round.asked == p.position ? "2" : "0";
        e["sstimer"] = Seconds(pending ? std::max(0.0, now - round.sideShowStarted) : 0);
        e["ssmaxTimer"] = Seconds(config.ssmaxTimer);
        entries.push_back(std::move(e));
    }
    return Envelope("new_players_connected", std::move(entries));
}

nlohmann::json TableMessageBuilder::StartGame(const std::vector<int>& dealt) const {
    json entries = json::array();
    int64_t pot = 0;
    for (int seat : dealt) {
        const auto& p = *seats[static_cast<size_t>(seat)];
        // Each entry shows the pot as it grows: with a boot of 100 and three players dealt in,
        // `totalAmount` runs "100", "200", "300".
        pot += config.bootAmount;
        json e = Entry(p);
        e["amount"] = Str(config.bootAmount);
        e["totalAmount"] = Str(pot);
        entries.push_back(std::move(e));
    }
    return Envelope("start_game", std::move(entries));
}

nlohmann::json TableMessageBuilder::UserTurn(int seat) const {
    const auto& p = *seats[static_cast<size_t>(seat)];
    json e = Entry(p);
    // The least this player can stake now: with a stake of 100, "100" when blind and "200" when
    // seen. The timer is "0" because the turn is just beginning.
    e["amount"] = Str(ChaalAmount(p, round.stake, 1));
    e["timer"] = "0";
    return Envelope("user_turn", json::array({e}));
}

nlohmann::json TableMessageBuilder::ViewCards(int seat, bool withCards) const {
    const auto& p = *seats[static_cast<size_t>(seat)];
    json e = Entry(p);
    e["amount"] = Str(ChaalAmount(p, round.stake, 1));
    // Without the cards the message still tells that the seat has looked, and its `amount` is
    // doubled if `seen` was set beforehand.
    if (withCards) e["cards"] = Cards(p, false);
    return Envelope("view_cards", json::array({e}));
}

nlohmann::json TableMessageBuilder::ViewCardsVar(int seat) const {
    const auto& p = *seats[static_cast<size_t>(seat)];
    json e = Entry(p);
    // There is no build without cards here, unlike ViewCards, so whoever receives this message
    // sees the hand, with its wild cards marked.
    e["cards"] = Cards(p, true);
    return Envelope("view_cards_var", json::array({e}));
}

nlohmann::json TableMessageBuilder::PlayChaal(int seat) const {
    return Envelope("play_chaal", json::array({StakeEntry(seat)}));
}

nlohmann::json TableMessageBuilder::Pack(int seat) const {
    return Envelope("pack", json::array({Entry(*seats[static_cast<size_t>(seat)])}));
}

nlohmann::json TableMessageBuilder::SideShow(int asker, int asked) const {
    // The asker comes first in the request, the accept and the decline alike. Here the asker's
    // entry also carries the stake paid for asking.
    return Envelope("side_show", json::array({StakeEntry(asker), Entry(*seats[static_cast<size_t>(asked)])}));
}

nlohmann::json TableMessageBuilder::SideShowAccept(int asker, int asked, bool withCards) const {
    json first = Entry(*seats[static_cast<size_t>(asker)]);
    json second = Entry(*seats[static_cast<size_t>(asked)]);
    if (withCards) {
        first["cards"] = Cards(*seats[static_cast<size_t>(asker)], true);
        second["cards"] = Cards(*seats[static_cast<size_t>(asked)], true);
    }
    return Envelope("side_show_accept", json::array({first, second}));
}

nlohmann::json TableMessageBuilder::SideShowDecline(int asker, int asked) const {
    return Envelope("side_show_decline", json::array({Entry(*seats[static_cast<size_t>(asker)]),
                                                      Entry(*seats[static_cast<size_t>(asked)])}));
}

nlohmann::json TableMessageBuilder::SideShowWinner(int winner) const {
    return Envelope("side_show_winner", json::array({Entry(*seats[static_cast<size_t>(winner)])}));
}

nlohmann::json TableMessageBuilder::ForceSideShow(int forcer, int forced, bool withCards) const {
    // There is no separate request and answer as with a side show, so this one message carries
    // both the forcer's stake and, when asked for, the two hands.
    json first = StakeEntry(forcer);
    json second = Entry(*seats[static_cast<size_t>(forced)]);
    if (withCards) {
        first["cards"] = Cards(*seats[static_cast<size_t>(forcer)], true);
        second["cards"] = Cards(*seats[static_cast<size_t>(forced)], true);
    }
    return Envelope("force_side_show", json::array({first, second}));
}

nlohmann::json TableMessageBuilder::ForceSideShowWinner(int winner) const {
    return Envelope("force_side_show_winner", json::array({Entry(*seats[static_cast<size_t>(winner)])}));
}

nlohmann::json TableMessageBuilder::ActiveUsersOnTable() const {
    json entries = json::array();
    for (const auto& seat : seats) {
        if (!seat) continue;
        // Only players still in the game count as seen: the client offers side shows from these.
        entries.push_back(json{{"playerId", seat->info.playerId},
                               {"position", Str(seat->position)},
                               {"isBlind", Flag(!seat->Playing() || !seat->seen)},
                               {"isActive", Flag(seat->Playing())}});
    }
    return Envelope("active_users_on_table", std::move(entries));
}

nlohmann::json TableMessageBuilder::PotLimitOver(const std::vector<int>& inGame) const {
    json entries = json::array();
    for (int seat : inGame) {
        json e = Entry(*seats[static_cast<size_t>(seat)]);
        e["cards"] = Cards(*seats[static_cast<size_t>(seat)], true);
        entries.push_back(std::move(e));
    }
    return Envelope("pot_limit_over", std::move(entries), "Pot Limit", "Pot limit reached! Cards are shown.");
}

nlohmann::json TableMessageBuilder::UserShow(int asker, int other) const {
    json first = StakeEntry(asker);
    first["cards"] = Cards(*seats[static_cast<size_t>(asker)], true);
    json second = Entry(*seats[static_cast<size_t>(other)]);
    second["cards"] = Cards(*seats[static_cast<size_t>(other)], true);
    return Envelope("user_show", json::array({first, second}));
}

nlohmann::json TableMessageBuilder::UserWinnerCard(const std::vector<int>& winners) const {
    json entries = json::array();
    for (int seat : winners) {
        const auto& p = *seats[static_cast<size_t>(seat)];
        json e = Entry(p);
        // The hand must have been evaluated before this, since the name is read from the stored
        // value.
        e["msg"] = p.handValue.Name();
        e.erase("chips");  // the balance moves only with user_winner
        entries.push_back(std::move(e));
    }
    return Envelope("user_winner_card", std::move(entries));
}

nlohmann::json TableMessageBuilder::UserWinner(const std::vector<int>& winners, int64_t pot) const {
    json entries = json::array();
    for (int seat : winners) {
        json e = Entry(*seats[static_cast<size_t>(seat)]);
        // Each winner's entry carries the whole pot, not a share: two winners of 900 both read
        // "900". `chips` comes from Entry, so the winnings must be credited first for the new
        // balance to show.
        e["totalAmount"] = Str(pot);
        entries.push_back(std::move(e));
    }
    return Envelope("user_winner", std::move(entries));
}

nlohmann::json TableMessageBuilder::OlcWinningAmount(
    const std::vector<std::pair<const TablePlayer*, int64_t>>& prizes) const {
    json entries = json::array();
    for (const auto& [player, amount] : prizes) {
        // This message alone carries `facebook` as "true"/"false".
        entries.push_back(json{{"playerId", player->info.playerId},
                               {"amount", Str(amount)},
                               {"name", GuestNames::Shown(player->info)},
                               {"facebook", Flag(player->info.facebook)},
                               {"tempname", player->info.tempname},
                               {"position", Str(player->position)}});
    }
    return Envelope("OLC_winning_amount", std::move(entries));
}

nlohmann::json TableMessageBuilder::GameFinished() const {
    json entries = json::array();
    for (const auto& seat : seats) {
        if (seat) entries.push_back(Entry(*seat));
    }
    return Envelope("game_finished", std::move(entries));
}

nlohmann::json TableMessageBuilder::SelectVariations(int chooser) const {
    // Entry sets `variation` to "1" only when the round is already in ChoosingVariation with this
    // chooser, so both must be set before the call.
    return Envelope("select_variations", json::array({Entry(*seats[static_cast<size_t>(chooser)])}));
}

nlohmann::json TableMessageBuilder::SetVariations() const {
    return Envelope("set_variations", json::array({json{{"var_type", VariationName(round.variation)}}}));
}

nlohmann::json TableMessageBuilder::SendMessage(const TablePlayer& speaker, const std::string& text) const {
    return Envelope(
        "send_message",
        json::array(
            {json{{"playerId", speaker.info.playerId}, {"messages", text}, {"position", Str(speaker.position)}}}));
}

nlohmann::json TableMessageBuilder::SendItems(const GiftItems& gift) const {
    return Envelope("send_items", json::array({json{{"type", gift.type},
                                                    {"firstPerson", gift.firstPerson},
                                                    {"secondPerson", gift.secondPerson},
                                                    {"itemNumber", gift.itemNumber}}}));
}

// Takes the player rather than a seat number, so it does not depend on the seat still being
// occupied. Entry reports a player as sitting, hence the two fields overwritten here.
nlohmann::json TableMessageBuilder::LeaverEntry(const TablePlayer& leaver) const {
    json e = Entry(leaver);
    e["sittingTable"] = "false";
    e["isActive"] = "false";
    return e;
}

nlohmann::json TableMessageBuilder::LeaveTable(const TablePlayer& leaver, bool bootedOut, bool maintenance) const {
    json e = LeaverEntry(leaver);
    // Sent as a number, unlike the text flags, and left out altogether when there is no
    // maintenance. It can go together with the booted-out popup.
    if (maintenance) e["MMmode"] = 1;
    if (bootedOut) {
        return Envelope("leave_table", json::array({e}), "Booted Out!",
                        "You missed two turns in a row and were removed from the table.");
    }
    return Envelope("leave_table", json::array({e}));
}

nlohmann::json TableMessageBuilder::SignedOut(const TablePlayer& leaver, const std::string& title,
                                              const std::string& body) const {
    return Envelope("leave_table", json::array({LeaverEntry(leaver)}), title, body);
}

nlohmann::json TableMessageBuilder::OutOffChips(const TablePlayer& player, bool maintenance) const {
    // Built from Entry, not LeaverEntry, so `sittingTable` stays "true" in this message.
    json e = Entry(player);
    if (maintenance) e["MMmode"] = 1;
    return Envelope("outoff_chips", json::array({e}), "Out of chips", "You do not have enough chips for this table.");
}

}  // namespace tp::server
