#pragma once

#include "server/table/Table.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tp::server {

// Owns the tables of a server: seats players at a table of their type and boot (opening one when all are full),
// opens private tables under fresh codes, and moves switching players to another table of the same kind. Who sits
// where, which tables have room and which are empty are indexed as the tables seat and unseat, so that no lookup
// walks every table.
class TableManager : public TableLobby {
public:
    using ConfigFor = std::function<TableConfig(const std::string& type, int64_t boot)>;

    TableManager(TimerService& timers, TableTransport& transport, BalanceStore& balances, DeckSource& decks,
                 BotPool* bots, ConfigFor configFor);

    // A table of this type and boot with a free seat (not `except`), or a new one. Private tables are never found.
    Table& FindTable(const std::string& type, int64_t boot, const Table* except = nullptr);
    // A new table of this type and boot, even when others have room.
    Table& OpenTable(const std::string& type, int64_t boot);
    // A new private table with a code of six letters and digits.
    Table& OpenPrivate(int64_t boot);
    // A fresh code of six letters and digits (not checked against open tables).
    static std::string NewCode();
    Table* FindPrivate(const std::string& code);
    // A table under an id and code the lobby chose elsewhere (a cluster's shared directory); the one already open
    // under that id, if any.
    Table& OpenNamed(const std::string& tableId, TableConfig config);
    // Ids of tables opened here start with this, so that several servers on one directory never share one.
    void SetIdPrefix(std::string prefix) { idPrefix = std::move(prefix); }
    Table* ById(const std::string& tableId);
    Table* TableOf(const std::string& playerId);

    // The "play" event of a connection signed in as `connectionPlayerId`: a body that does not parse or names
    // another player is refused (nullptr). The player returns to the table holding their seat, else joins the
    // table named by `tbid` when it is private or of the asked type and boot, else any table of that type and boot.
    using AccountLookup = std::function<std::optional<PlayerInfo>(const std::string& playerId)>;
    Table* HandlePlay(const std::string& connectionPlayerId, const std::string& body, const AccountLookup& account);

    void SwitchTable(const PlayerInfo& player, const Table& from) override;
    void Seated(const std::string& playerId, Table& table) override;
    void Unseated(const std::string& playerId, Table& table) override;
    // Also holds for tables opened later.
    void SetMaintenance(bool on);
    bool Maintenance() const { return maintenance; }
    // Closes tables nobody sits at. Call it from the server loop, never from inside a table's own event.
    // `mayClose`, when given, can keep an empty table open.
    size_t CloseEmptyTables(const std::function<bool(const Table&)>& mayClose = {});
    size_t TableCount() const { return tables.size(); }
    const std::vector<std::unique_ptr<Table>>& Tables() const { return tables; }
    std::vector<PotEntry> RunningPots() const;

    // Tables are numbered in the order they opened; earlier tables are preferred.
    uint64_t OpenedAs(const Table& table) const;
    // The earliest public table of this type and boot with exactly `seated` players (below SEAT_COUNT) for which
    // `skip` is false; nullptr when there is none.
    const Table* FirstWithSeated(const std::string& type, int64_t boot, int seated,
                                 const std::function<bool(const Table&)>& skip) const;
    // The ids of the tables opened, closed, seated at or left since the last call.
    std::vector<std::string> TakeChanged();

private:
    using Kind = std::pair<std::string, int64_t>;
    // Public tables with room, by players seated and then by opening order.
    using RoomIndex = std::array<std::map<uint64_t, Table*>, SEAT_COUNT>;

    Table& Open(TableConfig config, std::string tableId = {});
    // Moves the table to the entry of its seat count; called after every change of its seats, with the count before.
    void Reindex(Table& table, int seatedBefore);

    TimerService& timers;
    TableTransport& transport;
    BalanceStore& balances;
    DeckSource& decks;
    BotPool* bots;
    ConfigFor configFor;
    std::vector<std::unique_ptr<Table>> tables;
    std::unordered_map<std::string, Table*> byId;
    std::unordered_map<const Table*, uint64_t> openedAs;
    std::unordered_map<std::string, Table*> byCode;                 // private tables
    std::unordered_map<std::string, std::vector<Table*>> seatedAt;  // player id -> tables seating them (one, as a rule)
    std::map<Kind, RoomIndex> withRoom;
    std::map<uint64_t, Table*> empty;  // tables nobody sits at, by opening order
    std::unordered_set<std::string> changed;
    uint64_t opened = 0;
    std::string idPrefix;
    bool maintenance = false;
};

}  // namespace tp::server
