#pragma once

#include "server/api/TableDirectory.h"
#include "server/table/TableManager.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tp::server {

class TableRegistry;

// The lobby's table directory on the running tables: it hands out real table ids with this server's address and
// keeps the seat it found for a player reserved for a while, so that players who ask at once do not overfill a
// table. The seat counts as the player's once "play" sits them down. Optionally mirrors the open tables to a
// registry that the operator tools list. Logic thread only.
class LiveTableDirectory : public TableDirectory {
public:
    LiveTableDirectory(TableManager& manager, const TimerService& clock, std::string host, std::string proto,
                       TableManager::AccountLookup accounts, TableRegistry* registry = nullptr,
                       double reservationSeconds = 120);

    // The port the table server listens on, once it does.
    void SetPort(std::string port) { this->port = std::move(port); }

    std::optional<TableAddress> FindTable(const std::string& playerId, const std::string& type,
                                          std::int64_t bootAmount) override;
    std::optional<TableAddress> JoinPrivate(const std::string& playerId, const std::string& code) override;
    std::optional<TableAddress> SeatOf(const std::string& playerId) override;
    std::vector<TableAddress> OpenTables() override;

    // Whether the lobby gave this table to the player and the reservation still holds.
    bool Assigned(const std::string& playerId, const std::string& tbid);
    // The player sat down: the reservation has served.
    void Seated(const std::string& playerId);
    // Seats the player directly, without a connection (operator tools and tests); missed turns boot them out
    // as anyone.
    bool Seat(const std::string& playerId, const std::string& tbid);
    std::optional<TableAddress> Table(const std::string& tbid) const;

    // Closes empty tables and brings the registry up to date; call it now and then from the logic loop.
    void Refresh();

private:
    struct Reservation {
        std::string tbid;
        double until = 0;
    };
    TableAddress AddressOf(const tp::server::Table& table) const;
    int FreeSeats(const tp::server::Table& table, const std::string& playerId);
    std::optional<TableAddress> Reserve(const std::string& playerId, const tp::server::Table& table);
    // Drops the player's reservation from every index; the table it held a seat at is shown anew at the next Refresh.
    void Unreserve(const std::string& playerId);
    void Mirror(const tp::server::Table& table);

    TableManager& manager;
    const TimerService& clock;
    std::string host;
    std::string port;
    std::string proto;
    TableManager::AccountLookup accounts;
    TableRegistry* registry;
    double reservationSeconds;
    std::unordered_map<std::string, Reservation> reservations;  // by player id
    // The same reservations by table id and by expiry (an entry whose time no longer matches is stale).
    std::unordered_map<std::string, std::unordered_set<std::string>> reservedAt;
    std::multimap<double, std::string> expiries;
    // Table id -> players shown to the registry, and who of them are people (a shared directory lists their seats).
    std::map<std::string, std::pair<int64_t, std::string>> mirrored;
    std::unordered_set<std::string> remirror;  // tables whose reservations changed, or whose last showing failed
};

}  // namespace tp::server
