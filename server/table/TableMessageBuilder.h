#pragma once

#include "server/rules/HandEvaluator.h"
#include "server/table/GameRound.h"
#include "server/table/TableConfig.h"
#include "server/table/TablePlayer.h"
#include "server/table/TableRequests.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace tp::server {

// Builds every server message from the table's state, one method per message kind. Values are JSON strings,
// except `cards` (card objects) and `MMmode` (a number). Cards appear only where the caller says the recipient
// may see them.
class TableMessageBuilder {
public:
    using json = nlohmann::json;

    TableMessageBuilder(const TableConfig& config, const Seats& seats, const GameRound& round, double now)
        : config(config), seats(seats), round(round), now(now) {}

    static json Envelope(const std::string& kind, json entries, const std::string& title = "",
                         const std::string& body = "");
    // The keys the client applies to a seat.
    json Entry(const TablePlayer& player) const;
    // The three cards; `marks` adds "var" to the cards that acted as jokers.
    json Cards(const TablePlayer& player, bool marks) const;

    json GetTableInfo() const;
    json NewPlayersConnected(const std::string& viewerId) const;
    json StartGame(const std::vector<int>& dealt) const;
    json UserTurn(int seat) const;
    json ViewCards(int seat, bool withCards) const;
    json ViewCardsVar(int seat) const;
    json PlayChaal(int seat) const;
    json Pack(int seat) const;
    json SideShow(int asker, int asked) const;
    json SideShowAccept(int asker, int asked, bool withCards) const;
    json SideShowDecline(int asker, int asked) const;
    json SideShowWinner(int winner) const;
    json ForceSideShow(int forcer, int forced, bool withCards) const;
    json ForceSideShowWinner(int winner) const;
    json ActiveUsersOnTable() const;
    json PotLimitOver(const std::vector<int>& inGame) const;
    json UserShow(int asker, int other) const;
    json UserWinnerCard(const std::vector<int>& winners) const;
    json UserWinner(const std::vector<int>& winners, int64_t pot) const;
    json OlcWinningAmount(const std::vector<std::pair<const TablePlayer*, int64_t>>& prizes) const;
    json GameFinished() const;
    json SelectVariations(int chooser) const;
    json SetVariations() const;
    json SendMessage(const TablePlayer& speaker, const std::string& text) const;
    json SendItems(const GiftItems& gift) const;
    json LeaveTable(const TablePlayer& leaver, bool bootedOut, bool maintenance) const;
    // To a player whose session ended elsewhere (a newer login, an operator): the leave_table of their seat.
    json SignedOut(const TablePlayer& leaver, const std::string& title, const std::string& body) const;
    json OutOffChips(const TablePlayer& player, bool maintenance) const;
    // The answer to a refused event, for its sender alone: status "error", the event's name as the kind, the
    // reason as the body and no entries, so that no handler applies it to a seat.
    static json Refused(const std::string& event, const std::string& reason);

    // Seconds a client's queue stays closed after handling a message of this kind.
    static double HoldTime(const std::string& kind);
    // What the player pays for a chaal at this multiplier: the stake blind, twice it seen.
    static int64_t ChaalAmount(const TablePlayer& player, int64_t stake, int multiplier);

private:
    // A seat entry with the stake of the action that brought it.
    json StakeEntry(int seat) const;
    // What everyone may see of the player's names (a guest's name is cut; see GuestNames).
    static json Names(const TablePlayer& player);
    json LeaverEntry(const TablePlayer& leaver) const;

    const TableConfig& config;
    const Seats& seats;
    const GameRound& round;
    double now;
};

}  // namespace tp::server
