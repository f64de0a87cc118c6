/*
 * Finds each player a table and holds a seat there until they sit down or the time runs out. A
 * reservation lives in three indexes, by player, by table and by expiry: Reserve fills them,
 * Unreserve clears the first two, and Refresh drops the expiry entries once their time has passed.
 * Reservations count as taken seats for other players, which steers FindTable and JoinPrivate.
 * Mirror writes a table's figures to the registry when they differ from the last ones shown, and
 * what could not be shown, or changed through Unreserve, waits in remirror for the next Refresh.
 */
#include "server/table/LiveTableDirectory.h"

#include "server/db/TableRegistry.h"

namespace tp::server {

LiveTableDirectory::LiveTableDirectory(TableManager& manager, const TimerService& clock, std::string host,
                                       std::string proto, TableManager::AccountLookup accounts, TableRegistry* registry,
                                       double reservationSeconds)
    : manager(manager),
      clock(clock),
      host(std::move(host)),
      proto(std::move(proto)),
      accounts(std::move(accounts)),
      registry(registry),
      reservationSeconds(reservationSeconds) {
    if (registry != nullptr) registry->ClearTables();  // tables of an earlier run are gone
}

TableAddress LiveTableDirectory::AddressOf(const tp::server::Table& table) const {
    const auto& c = table.Config();
    return TableAddress{table.Id(), host, port, proto, c.type, c.bootAmount, c.privateTableCode};
}

// Seats left for this player: those not taken by a seated player or by someone else's live
// reservation. The player's own reservation does not count against them, and a reserved player who
// already sits is counted once. With two seated and one other reservation running, SEAT_COUNT - 3
// remain.
int LiveTableDirectory::FreeSeats(const tp::server::Table& table, const std::string& playerId) {
    int taken = table.SeatedCount();
    const double now = clock.Now();
    if (auto at = reservedAt.find(table.Id()); at != reservedAt.end()) {
        for (const auto& id : at->second) {
            // The at() relies on reservedAt and reservations being changed together: an id listed
            // for a table must have its reservation, or this throws.
            if (id != playerId && reservations.at(id).until > now && !table.IsSeated(id)) ++taken;
        }
    }
    return SEAT_COUNT - taken;
}

std::optional<TableAddress> LiveTableDirectory::Reserve(const std::string& playerId, const tp::server::Table& table) {
    // The old reservation goes first, so a player holds one seat at most and no former table keeps
    // listing them.
    Unreserve(playerId);
    const double until = clock.Now() + reservationSeconds;
    reservations[playerId] = Reservation{table.Id(), until};
    reservedAt[table.Id()].insert(playerId);
    expiries.emplace(until, playerId);
    Mirror(table);
    return AddressOf(table);
}

void LiveTableDirectory::Unreserve(const std::string& playerId) {
    auto it = reservations.find(playerId);
    if (it == reservations.end()) return;
    const std::string& tbid = it->second.tbid;
    if (auto at = reservedAt.find(tbid); at != reservedAt.end()) {
        at->second.erase(playerId);
        if (at->second.empty()) reservedAt.erase(at);
    }
    // The erase below comes last because tbid refers into the reservation it destroys.
    remirror.insert(tbid);
    reservations.erase(it);
}

std::optional<TableAddress> LiveTableDirectory::FindTable(const std::string& playerId, const std::string& type,
                                                          std::int64_t bootAmount) {
    // A seat still held (a game the player dropped out of) is finished first.
    if (const auto* seated = manager.TableOf(playerId)) return AddressOf(*seated);
    // A private request opens a new table each time; existing ones are reached by their code
    // through JoinPrivate.
    if (type == "private") return Reserve(playerId, manager.OpenPrivate(bootAmount));
    // The fullest table with room, so that players meet instead of each sitting alone with bots; the earliest
    // opened of equals. A table nobody reserved has its free seats as room, so only the first of each count and
    // the reserved tables are candidates.
    const tp::server::Table* best = nullptr;
    int bestFree = 0;
    auto consider = [&](const tp::server::Table& t) {
        const int free = FreeSeats(t, playerId);
        // One free seat beats three; with equal room the lower OpenedAs wins. A table without room
        // for this player is never chosen.
        if (free > 0 && (best == nullptr || free < bestFree ||
                         (free == bestFree && manager.OpenedAs(t) < manager.OpenedAs(*best)))) {
            best = &t;
            bestFree = free;
        }
    };
    // Reserved tables are weighed one by one, since their room is smaller than their seated count
    // tells. The index mixes all kinds of tables, hence the check of type, boot and privacy.
    for (const auto& [tbid, ids] : reservedAt) {
        const auto* t = manager.ById(tbid);
        if (t == nullptr) continue;
        const auto& c = t->Config();
        if (!c.IsPrivate() && c.type == type && c.bootAmount == bootAmount) consider(*t);
    }
    const auto reserved = [this](const tp::server::Table& t) { return reservedAt.count(t.Id()) != 0; };
    // Starts one below SEAT_COUNT because a table with every seat taken has no room.
    for (int seated = SEAT_COUNT - 1; seated >= 0; --seated) {
        if (const auto* t = manager.FirstWithSeated(type, bootAmount, seated, reserved)) consider(*t);
    }
    return Reserve(playerId, best != nullptr ? *best : manager.OpenTable(type, bootAmount));
}

std::optional<TableAddress> LiveTableDirectory::JoinPrivate(const std::string& playerId, const std::string& code) {
    const auto* table = manager.FindPrivate(code);
    if (table == nullptr) return std::nullopt;
    // A player who already sits there gets the address back even when the table is full.
    if (!table->IsSeated(playerId) && FreeSeats(*table, playerId) <= 0) return std::nullopt;
    return Reserve(playerId, *table);
}

std::optional<TableAddress> LiveTableDirectory::SeatOf(const std::string& playerId) {
    const auto* table = manager.TableOf(playerId);
    if (table == nullptr) return std::nullopt;
    return AddressOf(*table);
}

std::vector<TableAddress> LiveTableDirectory::OpenTables() {
    std::vector<TableAddress> out;
    for (const auto& t : manager.Tables())
        out.push_back(AddressOf(*t));
    return out;
}

bool LiveTableDirectory::Assigned(const std::string& playerId, const std::string& tbid) {
    auto it = reservations.find(playerId);
    if (it == reservations.end()) return false;
    // A reservation ends at the very moment until is reached, the same bound that FreeSeats and
    // Refresh use. It is dropped here without waiting for Refresh.
    if (it->second.until <= clock.Now()) {
        Unreserve(playerId);
        return false;
    }
    return !tbid.empty() && it->second.tbid == tbid;
}

void LiveTableDirectory::Seated(const std::string& playerId) {
    auto it = reservations.find(playerId);
    if (it == reservations.end()) return;
    // A copy, because Unreserve destroys the reservation that holds the string.
    const std::string tbid = it->second.tbid;
    Unreserve(playerId);
    if (const auto* table = manager.ById(tbid)) Mirror(*table);
}

// Needs no reservation. It fails without changing any reservation when the table or account is
// unknown or Join refuses.
bool LiveTableDirectory::Seat(const std::string& playerId, const std::string& tbid) {
    auto* table = manager.ById(tbid);
    auto player = accounts ? accounts(playerId) : std::nullopt;
    if (table == nullptr || !player || !table->Join(*player)) return false;
    // The reservation given up here may be for another table, which Seated then shows; the table
    // joined is shown by the line after.
    Seated(playerId);
    Mirror(*table);
    return true;
}

std::optional<TableAddress> LiveTableDirectory::Table(const std::string& tbid) const {
    const auto* table = manager.ById(tbid);
    if (table == nullptr) return std::nullopt;
    return AddressOf(*table);
}

// Shows seated players plus reserved ones not yet sitting: three seated and one on the way give 4.
// The ids of the people are compared as well, so when one person replaces another at an unchanged
// count ("p1," becomes "p2,") the table is still written again.
void LiveTableDirectory::Mirror(const tp::server::Table& table) {
    if (registry == nullptr) return;
    int64_t players = table.SeatedCount();
    if (auto at = reservedAt.find(table.Id()); at != reservedAt.end()) {
        for (const auto& id : at->second) {
            if (!table.IsSeated(id)) ++players;
        }
    }
    std::string people;
    for (const auto& seat : table.SeatList())
        if (seat && !seat->isBot) people += seat->info.playerId + ",";
    auto shown = std::make_pair(players, std::move(people));
    auto it = mirrored.find(table.Id());
    if (it != mirrored.end() && it->second == shown) {
        remirror.erase(table.Id());
        return;
    }
    const auto a = AddressOf(table);
    if (registry->UpsertTable({a.tbid, a.type, a.bootAmount, a.host, a.port, a.privateCode, players})) {
        // Remembered only after a successful write; otherwise the comparison above would take the
        // failed figures as shown and skip the retry.
        mirrored[table.Id()] = std::move(shown);
        remirror.erase(table.Id());
    } else {
        remirror.insert(table.Id());  // shown again at the next Refresh
    }
}

void LiveTableDirectory::Refresh() {
    const double now = clock.Now();
    // Runs before the closing of empty tables, so that a table held open only by an expired
    // reservation can go in the same pass.
    while (!expiries.empty() && expiries.begin()->first <= now) {
        const auto [until, playerId] = *expiries.begin();
        expiries.erase(expiries.begin());
        // Renewing leaves the old expiry entry behind. A seat reserved until 220 and then again
        // until 270 has two entries; at 220 the times differ and the reservation stays, at 270
        // they match and it goes.
        if (auto it = reservations.find(playerId); it != reservations.end() && it->second.until == until)
            Unreserve(playerId);
    }
    // A table someone is about to sit down at stays open.
    manager.CloseEmptyTables([this](const tp::server::Table& t) { return reservedAt.count(t.Id()) == 0; });
    // Only tables whose seats or reservations changed can show other figures (or be gone).
    auto ids = manager.TakeChanged();
    ids.insert(ids.end(), remirror.begin(), remirror.end());
    // Emptied before the loop, because Mirror puts a table back when its write fails; clearing
    // afterwards would lose that retry.
    remirror.clear();
    for (const auto& id : ids) {
        if (const auto* table = manager.ById(id)) {
            Mirror(*table);
            continue;
        }
        // The table is gone. Only one that was shown has a registry entry to remove.
        auto it = mirrored.find(id);
        if (it == mirrored.end()) continue;
        if (registry != nullptr) registry->RemoveTable(it->first);
        mirrored.erase(it);
    }
}

}  // namespace tp::server
