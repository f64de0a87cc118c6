#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

class SqlAccountStore;

// A table process as it registers: where clients reach it and how many tables it takes.
struct TableProcess {
    std::string id;
    std::string host;
    std::string port;
    std::string proto;
    std::int64_t capacity = 0;
};

// An open table of a live process, as the lobby hands it out.
struct ClusterTable {
    std::string tbid;
    std::string type;
    std::int64_t bootAmount = 0;
    std::string host;
    std::string port;
    std::string proto;
    std::string privateCode;
    std::string processId;
};

// The directory of table processes that share one account database, in SQL both engines take. Table processes
// register and beat; their open tables, seated players and the lobby's seat reservations are rows that name the
// process, and so is the escrow of their running games. A process whose heartbeat is older than the expiry is dead:
// the first live process whose claim deletes its row refunds its escrow and drops its tables in that same
// transaction, so each stake goes back once. Seats are counted under the table row's lock (an UPDATE of it), so
// two lobbies reserving at once cannot overfill a table. Every call is one transaction (a savepoint inside one).
class ClusterRegistry {
public:
    explicit ClusterRegistry(std::int64_t expirySeconds, std::int64_t reservationSeconds = 120)
        : expirySeconds_(expirySeconds), reservationSeconds_(reservationSeconds) {}

    // The table process's side.
    bool Register(SqlAccountStore& store, const TableProcess& process, std::int64_t now);
    // False when the row is gone: a stall longer than the expiry let another process take over.
    bool Heartbeat(SqlAccountStore& store, const std::string& processId, std::int64_t now);
    // At start: gives back the escrow this process left and drops its tables; the number of entries refunded, or
    // -1 on failure.
    std::int64_t RefundOwn(SqlAccountStore& store, const std::string& processId, std::int64_t now);
    // Takes over every dead process but `self`: the number of escrow entries refunded, or -1 on failure.
    std::int64_t ClaimExpired(SqlAccountStore& store, const std::string& self, std::int64_t now);
    // Inside the stake's transaction: the pot's escrow belongs to this process.
    static bool OwnPot(SqlAccountStore& store, const std::string& potId, const std::string& processId);
    // The table as the process runs it: its players and its seated people (whose reservations have served).
    bool ShowTable(SqlAccountStore& store, const ClusterTable& table, std::int64_t players,
                   const std::vector<std::string>& seated);
    bool RemoveTable(SqlAccountStore& store, const std::string& tbid, std::int64_t now);
    bool ClearTables(SqlAccountStore& store, const std::string& processId);
    // Tables the lobby opened here that nobody came to before the reservation ran out.
    bool DropUnclaimed(SqlAccountStore& store, const std::string& processId, std::int64_t now);
    // The table the lobby reserved for the player here, when the reservation holds.
    std::optional<ClusterTable> Reservation(SqlAccountStore& store, const std::string& playerId,
                                            const std::string& tbid, const std::string& processId, std::int64_t now);

    // How the ids of a process's tables start: its id in letters, digits and dashes.
    static std::string TablePrefix(const std::string& processId);

    // The lobby's side. New tables go to the live process with the most room; `newId` names a new table on a
    // process and `newCode` draws a private code.
    struct Naming {
        std::function<std::string(const std::string& processId)> newId;
        std::function<std::string()> newCode;
    };
    std::optional<ClusterTable> FindTable(SqlAccountStore& store, const std::string& playerId, const std::string& type,
                                          std::int64_t bootAmount, std::int64_t now, const Naming& naming);
    std::optional<ClusterTable> JoinPrivate(SqlAccountStore& store, const std::string& playerId,
                                            const std::string& code, std::int64_t now);
    std::optional<ClusterTable> SeatOf(SqlAccountStore& store, const std::string& playerId, std::int64_t now);
    std::vector<ClusterTable> OpenTables(SqlAccountStore& store, std::int64_t now);
    std::vector<TableProcess> LiveProcesses(SqlAccountStore& store, std::int64_t now);

private:
    std::int64_t RefundProcess(SqlAccountStore& store, const std::string& processId, std::int64_t now);
    bool Reserve(SqlAccountStore& store, const std::string& playerId, const ClusterTable& table, std::int64_t now);
    std::int64_t Taken(SqlAccountStore& store, const std::string& tbid, const std::string& playerId, std::int64_t now);

    std::int64_t expirySeconds_;
    std::int64_t reservationSeconds_;
};

}  // namespace tp::server
