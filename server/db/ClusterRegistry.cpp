/*
 * Shares game tables among several processes through rows in one database: who is alive, which
 * tables are open, who sits where and which seats are promised. A process registers and beats; a
 * lobby call reserves a seat, opening a pending table when no open one has room; the process then
 * looks the reservation up and writes the table back with its players, which ends the pending
 * state. Tables leave when they close, when their reservations run out or when their process is
 * taken over, its escrow being refunded first. The object itself holds only two durations, so
 * callers pass in the current time, in seconds.
 */
#include "server/db/ClusterRegistry.h"

#include <cctype>

#include "server/db/SqlAccountStore.h"
#include "server/db/SqlDatabase.h"
#include "server/db/SqlTransaction.h"

namespace tp::server {
namespace {

constexpr std::int64_t SEATS = 5;  // a table's seats
// The columns stand in the order TableFrom reads them, so the two change together. Host, port and
// proto come from the process row rather than the table's own copy: a process that registers again
// at a new address takes its tables along. The inner join also hides a table whose process row is
// gone.
constexpr const char* TABLE_COLUMNS =
    "SELECT t.tbid, t.type, t.boot_amount, p.host, p.port, p.proto, t.private_code, t.process_id "
    "FROM open_tables t JOIN table_processes p ON p.id = t.process_id ";

// Filled by position: the order of the selected columns must match the order of the fields in
// ClusterTable.
ClusterTable TableFrom(const SqlStatement& row) {
    return {row.Text(0), row.Text(1), row.Int(2), row.Text(3), row.Text(4), row.Text(5), row.Text(6), row.Text(7)};
}

// Runs a statement with one or two text parameters. An empty `b` means there is no second one and
// leaves it unbound, so a statement that uses ?2 needs a value that is not empty. True says that
// the statement ran, not that it changed a row.
bool Run(SqlDatabase& db, const char* sql, const std::string& a, const std::string& b = {}) {
    auto stmt = db.Prepare(sql);
    stmt.Bind(1, a);
    if (!b.empty()) stmt.Bind(2, b);
    return stmt.Run();
}

}  // namespace

// Updates first and inserts only when no row had this id, so a process that restarts under its old
// id keeps its row and gets a fresh heartbeat. The tables and escrow under that id are not touched
// here; RefundOwn deals with those.
bool ClusterRegistry::Register(SqlAccountStore& store, const TableProcess& process, std::int64_t now) {
    SqlDatabase& db = store.Database();
    SqlTransaction transaction(db);
    if (!transaction.Active()) return false;
    auto update = db.Prepare(
        "UPDATE table_processes SET host = ?2, port = ?3, proto = ?4, capacity = ?5, heartbeat_at = ?6 WHERE id = ?1");
    update.Bind(1, process.id).Bind(2, process.host).Bind(3, process.port).Bind(4, process.proto);
    update.Bind(5, process.capacity).Bind(6, now);
    if (!update.Run()) return false;
    if (db.Changes() == 0) {
        auto insert = db.Prepare(
            "INSERT INTO table_processes (id, host, port, proto, capacity, heartbeat_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        insert.Bind(1, process.id).Bind(2, process.host).Bind(3, process.port).Bind(4, process.proto);
        insert.Bind(5, process.capacity).Bind(6, now);
        if (!insert.Run()) return false;
    }
    return transaction.Commit();
}

bool ClusterRegistry::Heartbeat(SqlAccountStore& store, const std::string& processId, std::int64_t now) {
    SqlDatabase& db = store.Database();
    auto beat = db.Prepare("UPDATE table_processes SET heartbeat_at = ?2 WHERE id = ?1");
    beat.Bind(1, processId).Bind(2, now);
    // The statement also succeeds when it matches nothing, so the count of changed rows is what
    // tells a live registration from one that ClaimExpired has deleted.
    return beat.Run() && db.Changes() == 1;
}

// Opens no transaction of its own: RefundOwn and ClaimExpired wrap it and must not commit after a
// -1, because by then the escrow rows may be deleted with only some of their owners paid.
std::int64_t ClusterRegistry::RefundProcess(SqlAccountStore& store, const std::string& processId, std::int64_t now) {
    SqlDatabase& db = store.Database();
    struct Entry {
        std::int64_t id, accountId, chips, credits;
        std::string potId;
    };
    std::vector<Entry> entries;
    // Deleting and reading in one statement means an entry is refunded only by the call that
    // removed it. The rows are gathered before any is settled, so the payments below run after the
    // reading has ended.
    auto take =
        db.Prepare("DELETE FROM open_pots WHERE process_id = ?1 RETURNING id, pot_id, account_id, chips, credits");
    take.Bind(1, processId);
    // Entry keeps the pot id last while the query returns it second, hence the column order 0, 2,
    // 3, 4, 1.
    while (take.Step())
        entries.push_back({take.Int(0), take.Int(2), take.Int(3), take.Int(4), take.Text(1)});
    // The loop ends both at the last row and on an error; without this test a broken read would
    // pass for a short list and the remaining stakes would go unpaid.
    if (take.Failed()) return -1;
    for (const auto& entry : entries) {
        // Escrow names the account by its row id, while Settle takes the player id. An entry whose
        // account can't be found fails the whole refund rather than being dropped.
        auto owner = db.Prepare("SELECT player_id FROM accounts WHERE id = ?1");
        owner.Bind(1, entry.accountId);
        if (!owner.Step()) return -1;
        const std::string playerId = owner.Text(0);
        if (!store.Settle({{playerId, entry.chips, entry.credits}}, "refund " + entry.potId, now)) return -1;
    }
    for (const char* sql :
         {"DELETE FROM table_seats WHERE process_id = ?1", "DELETE FROM table_reservations WHERE process_id = ?1",
          "DELETE FROM open_tables WHERE process_id = ?1"}) {
        if (!Run(db, sql, processId)) return -1;
    }
    // Zero is a success with nothing to give back; only a negative number means failure.
    return static_cast<std::int64_t>(entries.size());
}

std::int64_t ClusterRegistry::RefundOwn(SqlAccountStore& store, const std::string& processId, std::int64_t now) {
    SqlTransaction transaction(store.Database());
    if (!transaction.Active()) return -1;
    const std::int64_t refunded = RefundProcess(store, processId, now);
    if (refunded < 0 || !transaction.Commit()) return -1;
    return refunded;
}

std::int64_t ClusterRegistry::ClaimExpired(SqlAccountStore& store, const std::string& self, std::int64_t now) {
    SqlDatabase& db = store.Database();
    std::vector<std::string> dead;
    {
        auto list = db.Prepare("SELECT id FROM table_processes WHERE heartbeat_at < ?1 AND id <> ?2 ORDER BY id");
        // A process is dead when its beat is strictly older than the cutoff, and the lookups for
        // live ones use >= on the same cutoff, so no process is both. With an expiry of 30 and now
        // = 1000 the cutoff is 970: a beat at 970 is alive, one at 969 is dead.
        list.Bind(1, now - expirySeconds_).Bind(2, self);
        while (list.Step())
            dead.push_back(list.Text(0));
        if (list.Failed()) return -1;
    }
    std::int64_t refunded = 0;
    for (const auto& id : dead) {
        // Each dead process gets its own transaction, so a failure at a later one does not undo
        // the refunds already made for those before it.
        SqlTransaction transaction(db);
        if (!transaction.Active()) return -1;
        // The claim: of processes claiming at once, only the one whose delete took the row goes on.
        auto claim = db.Prepare("DELETE FROM table_processes WHERE id = ?1 AND heartbeat_at < ?2");
        // The age is tested again because the list was read earlier: a process that has beaten
        // since then no longer matches, keeps its row and is skipped.
        claim.Bind(1, id).Bind(2, now - expirySeconds_);
        if (!claim.Run()) return -1;
        if (db.Changes() != 1) continue;
        const std::int64_t entries = RefundProcess(store, id, now);
        if (entries < 0 || !transaction.Commit()) return -1;
        refunded += entries;
    }
    return refunded;
}

// Replaces what is not a letter or digit by a dash and adds one at the end: "eu.1:7001" gives
// "eu-1-7001-". Different ids can give the same prefix, so the id can't be read back from it.
std::string ClusterRegistry::TablePrefix(const std::string& processId) {
    std::string prefix;
    // isalnum is defined only for unsigned char values and EOF, so a negative char must be cast
    // first.
    for (char c : processId)
        prefix += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return prefix + "-";
}

// RefundProcess finds escrow by process id alone, so entries without this mark would be missed
// when the process dies. Finding nothing left to mark is still a success.
bool ClusterRegistry::OwnPot(SqlAccountStore& store, const std::string& potId, const std::string& processId) {
    // Only the entries not yet marked: rewriting every entry of a long game at each stake grew quadratically.
    return Run(store.Database(), "UPDATE open_pots SET process_id = ?2 WHERE pot_id = ?1 AND process_id <> ?2", potId,
               processId);
}

bool ClusterRegistry::ShowTable(SqlAccountStore& store, const ClusterTable& table, std::int64_t players,
                                const std::vector<std::string>& seated) {
    SqlDatabase& db = store.Database();
    SqlTransaction transaction(db);
    if (!transaction.Active()) return false;
    // On a row that exists only the player count and the pending mark change; type, stake, code
    // and process stay as they were when the table was opened. Writing this row first also locks
    // it on PostgreSQL, so a Reserve can't count seats while they are being replaced below.
    auto upsert = db.Prepare(
        "INSERT INTO open_tables (tbid, type, boot_amount, host, port, private_code, players, process_id, pending) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0) "
        "ON CONFLICT (tbid) DO UPDATE SET players = excluded.players, pending = 0");
    upsert.Bind(1, table.tbid).Bind(2, table.type).Bind(3, table.bootAmount).Bind(4, table.host).Bind(5, table.port);
    upsert.Bind(6, table.privateCode).Bind(7, players).Bind(8, table.processId);
    if (!upsert.Run() || !Run(db, "DELETE FROM table_seats WHERE tbid = ?1", table.tbid)) return false;
    // The seats were cleared above and are written anew from the list, so a player missing from
    // `seated` has lost the seat.
    for (const auto& playerId : seated) {
        auto seat = db.Prepare("INSERT INTO table_seats (player_id, tbid, process_id) VALUES (?1, ?2, ?3)");
        seat.Bind(1, playerId).Bind(2, table.tbid).Bind(3, table.processId);
        // The seat counts in `players` now: its reservation has served.
        if (!seat.Run() ||
            !Run(db, "DELETE FROM table_reservations WHERE player_id = ?1 AND tbid = ?2", playerId, table.tbid))
            return false;
    }
    return transaction.Commit();
}

bool ClusterRegistry::RemoveTable(SqlAccountStore& store, const std::string& tbid, std::int64_t now) {
    SqlDatabase& db = store.Database();
    SqlTransaction transaction(db);
    if (!transaction.Active() || !Run(db, "DELETE FROM table_seats WHERE tbid = ?1", tbid)) return false;
    // Players the lobby sent here are still on their way: the table opens again when they come.
    auto keep = db.Prepare(
        "UPDATE open_tables SET pending = 1, players = 0 WHERE tbid = ?1 AND EXISTS (SELECT 1 FROM "
        "table_reservations r WHERE r.tbid = open_tables.tbid AND r.until_at > ?2)");
    keep.Bind(1, tbid).Bind(2, now);
    // The order matters: a table just marked pending escapes this delete. With one reservation
    // still valid the row stays with no players; with none, a row that was not pending goes. One
    // that was already pending is left to DropUnclaimed.
    return keep.Run() && Run(db, "DELETE FROM open_tables WHERE tbid = ?1 AND pending = 0", tbid) &&
           transaction.Commit();
}

// Pending tables and the reservations stay, since players may still be on their way to them.
bool ClusterRegistry::ClearTables(SqlAccountStore& store, const std::string& processId) {
    SqlDatabase& db = store.Database();
    SqlTransaction transaction(db);
    return transaction.Active() && Run(db, "DELETE FROM table_seats WHERE process_id = ?1", processId) &&
           Run(db, "DELETE FROM open_tables WHERE process_id = ?1 AND pending = 0", processId) && transaction.Commit();
}

bool ClusterRegistry::DropUnclaimed(SqlAccountStore& store, const std::string& processId, std::int64_t now) {
    SqlDatabase& db = store.Database();
    SqlTransaction transaction(db);
    if (!transaction.Active()) return false;
    // Expired reservations must go first: the delete below tests only whether a reservation
    // exists, not its time. At now = 1120 one that ends at 1120 is removed, matching Reservation,
    // which wants an end later than now.
    auto expired = db.Prepare("DELETE FROM table_reservations WHERE process_id = ?1 AND until_at <= ?2");
    expired.Bind(1, processId).Bind(2, now);
    if (!expired.Run()) return false;
    auto drop = db.Prepare(
        "DELETE FROM open_tables WHERE process_id = ?1 AND pending = 1 AND NOT EXISTS "
        "(SELECT 1 FROM table_reservations r WHERE r.tbid = open_tables.tbid)");
    drop.Bind(1, processId);
    return drop.Run() && transaction.Commit();
}

std::optional<ClusterTable> ClusterRegistry::Reservation(SqlAccountStore& store, const std::string& playerId,
                                                         const std::string& tbid, const std::string& processId,
                                                         std::int64_t now) {
    auto find =
        store.Database().Prepare(std::string(TABLE_COLUMNS) +
                                 "JOIN table_reservations r ON r.tbid = t.tbid "
                                 "WHERE r.player_id = ?1 AND r.tbid = ?2 AND r.process_id = ?3 AND r.until_at > ?4");
    find.Bind(1, playerId).Bind(2, tbid).Bind(3, processId).Bind(4, now);
    if (!find.Step()) return std::nullopt;
    return TableFrom(find);
}

// Seats in use as far as this player is concerned: the players counted by the process plus valid
// reservations of others who are not yet seated. With 3 players and two such reservations, one of
// them held by somebody already seated, that is 3 + 1 = 4, so one seat is left. The player's own
// reservation is left out, so asking again for the same table is not refused because of it.
std::int64_t ClusterRegistry::Taken(SqlAccountStore& store, const std::string& tbid, const std::string& playerId,
                                    std::int64_t now) {
    auto count = store.Database().Prepare(
        "SELECT t.players + (SELECT COUNT(*) FROM table_reservations r WHERE r.tbid = t.tbid AND r.until_at > ?3 "
        "AND r.player_id <> ?2 AND NOT EXISTS (SELECT 1 FROM table_seats s WHERE s.tbid = r.tbid AND "
        "s.player_id = r.player_id)) FROM open_tables t WHERE t.tbid = ?1");
    count.Bind(1, tbid).Bind(2, playerId).Bind(3, now);
    // An unknown table counts as full, so nobody is sent to it.
    return count.Step() ? count.Int(0) : SEATS;
}

// Needs the caller's transaction, as the lock lasts only until that ends, and a table row that
// already exists, as the update must change exactly one.
bool ClusterRegistry::Reserve(SqlAccountStore& store, const std::string& playerId, const ClusterTable& table,
                              std::int64_t now) {
    SqlDatabase& db = store.Database();
    // The row's lock (PostgreSQL; SQLite's write transaction holds the whole file) keeps the count below true until
    // the reservation is in.
    auto lock = db.Prepare("UPDATE open_tables SET players = players WHERE tbid = ?1");
    lock.Bind(1, table.tbid);
    if (!lock.Run() || db.Changes() != 1) return false;
    if (Taken(store, table.tbid, playerId, now) >= SEATS) return false;
    // A player holds one reservation at a time: a new one replaces the old, wherever it was, and
    // so frees that seat.
    auto drop = db.Prepare("DELETE FROM table_reservations WHERE player_id = ?1");
    drop.Bind(1, playerId);
    auto add =
        db.Prepare("INSERT INTO table_reservations (player_id, tbid, process_id, until_at) VALUES (?1, ?2, ?3, ?4)");
    add.Bind(1, playerId).Bind(2, table.tbid).Bind(3, table.processId).Bind(4, now + reservationSeconds_);
    return drop.Run() && add.Run();
}

std::optional<ClusterTable> ClusterRegistry::FindTable(SqlAccountStore& store, const std::string& playerId,
                                                       const std::string& type, std::int64_t bootAmount,
                                                       std::int64_t now, const Naming& naming) {
    // A seat still held (a game the player dropped out of) is finished first.
    if (auto seat = SeatOf(store, playerId, now)) return seat;
    SqlDatabase& db = store.Database();
    SqlTransaction transaction(db);
    if (!transaction.Active()) return std::nullopt;
    if (type != "private") {
        // The fullest tables with room first, so that players meet; the oldest-named of equals.
        std::vector<ClusterTable> candidates;
        {
            // Pending tables are listed too, so players can gather at one before its process has
            // shown it.
            auto list =
                db.Prepare(std::string(TABLE_COLUMNS) +
                           "WHERE t.type = ?1 AND t.boot_amount = ?2 AND t.private_code = '' AND p.heartbeat_at >= ?3 "
                           "ORDER BY t.players DESC, t.tbid LIMIT 50");
            list.Bind(1, type).Bind(2, bootAmount).Bind(3, now - expirySeconds_);
            while (list.Step())
                candidates.push_back(TableFrom(list));
        }
        for (const auto& table : candidates) {
            // The list was read without locks and may be out of date; Reserve counts again under
            // the lock, and a table that has filled up just passes the turn to the next.
            if (Reserve(store, playerId, table, now)) return transaction.Commit() ? std::optional(table) : std::nullopt;
        }
    }
    // A new table on the live process with the most room.
    std::optional<ClusterTable> fresh;
    {
        // Room is the capacity less the table rows of the process, pending ones included: a
        // capacity of 10 with 7 rows leaves 3. If even the roomiest process has none, no table is
        // opened.
        auto pick = db.Prepare(
            "SELECT p.id, p.host, p.port, p.proto, p.capacity - (SELECT COUNT(*) FROM open_tables t WHERE "
            "t.process_id = p.id) AS room FROM table_processes p WHERE p.heartbeat_at >= ?1 "
            "ORDER BY room DESC, p.id LIMIT 1");
        pick.Bind(1, now - expirySeconds_);
        if (!pick.Step() || pick.Int(4) <= 0) return std::nullopt;
        fresh = ClusterTable{"", type, bootAmount, pick.Text(1), pick.Text(2), pick.Text(3), "", pick.Text(0)};
    }
    fresh->tbid = naming.newId(fresh->processId);
    if (type == "private") {
        // A code already in use is drawn again, eight draws at most. Public tables keep an empty
        // code, which the search above relies on, so a private table must not be opened without
        // one.
        for (int tries = 0; tries < 8 && fresh->privateCode.empty(); ++tries) {
            std::string code = naming.newCode();
            auto used = db.Prepare("SELECT 1 FROM open_tables WHERE private_code = ?1");
            used.Bind(1, code);
            if (!used.Step()) fresh->privateCode = code;
        }
        if (fresh->privateCode.empty()) return std::nullopt;
    }
    auto open = db.Prepare(
        "INSERT INTO open_tables (tbid, type, boot_amount, host, port, private_code, players, process_id, pending) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, 1)");
    open.Bind(1, fresh->tbid).Bind(2, type).Bind(3, bootAmount).Bind(4, fresh->host).Bind(5, fresh->port);
    open.Bind(6, fresh->privateCode).Bind(7, fresh->processId);
    // The row has to be in before Reserve can lock it. Both commit together, so DropUnclaimed
    // can't meet the new pending table before its reservation exists.
    if (!open.Run() || !Reserve(store, playerId, *fresh, now) || !transaction.Commit()) return std::nullopt;
    return fresh;
}

std::optional<ClusterTable> ClusterRegistry::JoinPrivate(SqlAccountStore& store, const std::string& playerId,
                                                         const std::string& code, std::int64_t now) {
    // Public tables store an empty code, so an empty one would match them.
    if (code.empty()) return std::nullopt;
    SqlDatabase& db = store.Database();
    SqlTransaction transaction(db);
    if (!transaction.Active()) return std::nullopt;
    std::optional<ClusterTable> table;
    {
        auto find = db.Prepare(std::string(TABLE_COLUMNS) + "WHERE t.private_code = ?1 AND p.heartbeat_at >= ?2");
        find.Bind(1, code).Bind(2, now - expirySeconds_);
        if (!find.Step()) return std::nullopt;
        table = TableFrom(find);
    }
    // Somebody already seated here goes straight back: at a full table of 5 the count includes
    // this player, and Reserve would refuse. A seat at another table does not stand in the way.
    if (auto seat = SeatOf(store, playerId, now); seat && seat->tbid == table->tbid) return seat;
    if (!Reserve(store, playerId, *table, now) || !transaction.Commit()) return std::nullopt;
    return table;
}

// Seats on a process past its expiry are ignored, so the player is not sent back to a dead one.
// The order makes the answer stable should there be several seats.
std::optional<ClusterTable> ClusterRegistry::SeatOf(SqlAccountStore& store, const std::string& playerId,
                                                    std::int64_t now) {
    auto find = store.Database().Prepare(
        std::string(TABLE_COLUMNS) +
        "JOIN table_seats s ON s.tbid = t.tbid WHERE s.player_id = ?1 AND p.heartbeat_at >= ?2 ORDER BY t.tbid "
        "LIMIT 1");
    find.Bind(1, playerId).Bind(2, now - expirySeconds_);
    if (!find.Step()) return std::nullopt;
    return TableFrom(find);
}

// Leaves out pending tables, which exist only as a promise to the players holding reservations.
std::vector<ClusterTable> ClusterRegistry::OpenTables(SqlAccountStore& store, std::int64_t now) {
    std::vector<ClusterTable> tables;
    auto list = store.Database().Prepare(std::string(TABLE_COLUMNS) +
                                         "WHERE p.heartbeat_at >= ?1 AND t.pending = 0 ORDER BY t.type, "
                                         "t.boot_amount, t.tbid");
    list.Bind(1, now - expirySeconds_);
    while (list.Step())
        tables.push_back(TableFrom(list));
    return tables;
}

std::vector<TableProcess> ClusterRegistry::LiveProcesses(SqlAccountStore& store, std::int64_t now) {
    std::vector<TableProcess> processes;
    auto list = store.Database().Prepare(
        "SELECT id, host, port, proto, capacity FROM table_processes WHERE heartbeat_at >= ?1 ORDER BY id");
    list.Bind(1, now - expirySeconds_);
    while (list.Step())
        processes.push_back({list.Text(0), list.Text(1), list.Text(2), list.Text(3), list.Int(4)});
    return processes;
}

}  // namespace tp::server
