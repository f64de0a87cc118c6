#include "server/table/LiveTableDirectory.h"

#include "server/db/TableRegistry.h"

#include <set>

namespace tp::server {

LiveTableDirectory::LiveTableDirectory(TableManager& manager, const TimerService& clock, std::string host,
                                       std::string proto, TableManager::AccountLookup accounts,
                                       TableRegistry* registry, double reservationSeconds)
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

int LiveTableDirectory::FreeSeats(const tp::server::Table& table, const std::string& playerId) {
    int taken = table.SeatedCount();
    const double now = clock.Now();
    for (const auto& [id, r] : reservations) {
        if (id != playerId && r.tbid == table.Id() && r.until > now && !table.IsSeated(id)) ++taken;
    }
    return SEAT_COUNT - taken;
}

std::optional<TableAddress> LiveTableDirectory::Reserve(const std::string& playerId, const tp::server::Table& table) {
    reservations[playerId] = Reservation{table.Id(), clock.Now() + reservationSeconds};
    Mirror(table);
    return AddressOf(table);
}

std::optional<TableAddress> LiveTableDirectory::FindTable(const std::string& playerId, const std::string& type,
                                                          std::int64_t bootAmount) {
    // A seat still held (a game the player dropped out of) is finished first.
    if (const auto* seated = manager.TableOf(playerId)) return AddressOf(*seated);
    if (type == "private") return Reserve(playerId, manager.OpenPrivate(bootAmount));
    // The fullest table with room, so that players meet instead of each sitting alone with bots.
    const tp::server::Table* best = nullptr;
    int bestFree = 0;
    for (const auto& t : manager.Tables()) {
        const auto& c = t->Config();
        if (c.IsPrivate() || c.type != type || c.bootAmount != bootAmount) continue;
        const int free = FreeSeats(*t, playerId);
        if (free > 0 && (best == nullptr || free < bestFree)) {
            best = t.get();
            bestFree = free;
        }
    }
    return Reserve(playerId, best != nullptr ? *best : manager.OpenTable(type, bootAmount));
}

std::optional<TableAddress> LiveTableDirectory::JoinPrivate(const std::string& playerId, const std::string& code) {
    const auto* table = manager.FindPrivate(code);
    if (table == nullptr) return std::nullopt;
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
    if (it->second.until <= clock.Now()) {
        reservations.erase(it);
        return false;
    }
    return !tbid.empty() && it->second.tbid == tbid;
}

void LiveTableDirectory::Seated(const std::string& playerId) {
    auto it = reservations.find(playerId);
    if (it == reservations.end()) return;
    const std::string tbid = it->second.tbid;
    reservations.erase(it);
    if (const auto* table = manager.ById(tbid)) Mirror(*table);
}

bool LiveTableDirectory::Seat(const std::string& playerId, const std::string& tbid) {
    auto* table = manager.ById(tbid);
    auto player = accounts ? accounts(playerId) : std::nullopt;
    if (table == nullptr || !player || !table->Join(*player)) return false;
    Seated(playerId);
    Mirror(*table);
    return true;
}

std::optional<TableAddress> LiveTableDirectory::Table(const std::string& tbid) const {
    const auto* table = manager.ById(tbid);
    if (table == nullptr) return std::nullopt;
    return AddressOf(*table);
}

void LiveTableDirectory::Mirror(const tp::server::Table& table) {
    if (registry == nullptr) return;
    int64_t players = table.SeatedCount();
    for (const auto& [id, r] : reservations) {
        if (r.tbid == table.Id() && !table.IsSeated(id)) ++players;
    }
    auto it = mirrored.find(table.Id());
    if (it != mirrored.end() && it->second == players) return;
    const auto a = AddressOf(table);
    if (registry->UpsertTable({a.tbid, a.type, a.bootAmount, a.host, a.port, a.privateCode, players}))
        mirrored[table.Id()] = players;
}

void LiveTableDirectory::Refresh() {
    const double now = clock.Now();
    std::erase_if(reservations, [now](const auto& entry) { return entry.second.until <= now; });
    // A table someone is about to sit down at stays open.
    std::set<std::string> awaited;
    for (const auto& [id, r] : reservations)
        awaited.insert(r.tbid);
    manager.CloseEmptyTables([&awaited](const tp::server::Table& t) { return awaited.count(t.Id()) == 0; });
    std::set<std::string> open;
    for (const auto& t : manager.Tables()) {
        open.insert(t->Id());
        Mirror(*t);
    }
    for (auto it = mirrored.begin(); it != mirrored.end();) {
        if (open.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (registry != nullptr) registry->RemoveTable(it->first);
        it = mirrored.erase(it);
    }
}

}  // namespace tp::server
