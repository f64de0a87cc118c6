/*
 * Keeps the open tables in memory and gives each player at most one place among them. Two maps
 * have to agree: tables_ lists the players at a table, playerTable_ leads from a player back to
 * that table. FindTable and JoinPrivate pick a table and pass it to Reserve, which gives up a
 * place elsewhere first; Seat turns the reservation into a taken seat. Release and Close clear
 * both maps, and a table goes when its last player does. No lock is taken here, so calls must not
 * overlap.
 */
#include "server/api/LocalTableDirectory.h"

#include <openssl/rand.h>

#include "server/db/TableRegistry.h"

namespace tp::server {
namespace {

// Returns an empty text if the random source fails. The alphabet size must be from 1 to 256. With
// 10 characters, 256 % 10 is 6, so bytes from 250 up are drawn again; sizes 16 and 32 divide 256
// and reject nothing.
std::string RandomText(std::size_t length, const char* alphabet, std::size_t alphabetSize) {
    std::string out;
    while (out.size() < length) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1) return {};
        // Rejection keeps every character equally likely.
        if (byte >= 256 - 256 % alphabetSize) continue;
        out += alphabet[byte % alphabetSize];
    }
    return out;
}

}  // namespace

LocalTableDirectory::LocalTableDirectory(std::string host, std::vector<std::string> ports, std::string proto,
                                         TableRegistry* registry)
    : host_(std::move(host)), ports_(std::move(ports)), proto_(std::move(proto)), registry_(registry) {
    // Open takes the port index modulo the list's size, so the list must never be empty.
    if (ports_.empty()) ports_.push_back("8444");
    // A new directory knows no tables, so rows already in the registry would name tables that
    // cannot be joined.
    if (registry_) registry_->ClearTables();
}

// The new table has no players, and an empty table is removed only by Close, so the caller
// reserves a place at once. The reference stays valid while the table exists, since a map does not
// move its entries.
TableAddress& LocalTableDirectory::Open(const std::string& type, std::int64_t bootAmount) {
    static constexpr char HEX[] = "0123456789abcdef";
    static constexpr char CODE[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string tbid;
    do {
        tbid = RandomText(24, HEX, 16);
    } while (tables_.count(tbid));
    Entry entry;
    // Ports are handed out in turn: with two ports, tables one and three share the first.
    entry.address = {tbid, host_, ports_[nextPort_++ % ports_.size()], proto_, type, bootAmount, {}};
    // JoinPrivate takes the first table whose code matches, so a code is drawn again until no open
    // table has it.
    if (type == "private") {
        bool taken = true;
        while (taken) {
            entry.address.privateCode = RandomText(6, CODE, sizeof CODE - 1);
            taken = false;
            for (const auto& [id, other] : tables_) taken = taken || other.address.privateCode == entry.address.privateCode;
        }
    }
    return tables_.emplace(tbid, std::move(entry)).first->second.address;
}

std::optional<TableAddress> LocalTableDirectory::Reserve(Entry& entry, const std::string& playerId) {
    auto current = playerTable_.find(playerId);
    // Releasing a player who is already at this table could empty it and destroy the entry in use
    // here, so that case is skipped.
    if (current == playerTable_.end() || current->second != entry.address.tbid) Release(playerId);
    // emplace leaves an existing flag alone, so a seated player who asks again is not turned back
    // into a reservation.
    entry.players.emplace(playerId, false);
    playerTable_[playerId] = entry.address.tbid;
    Mirror(entry);
    return entry.address;
}

std::optional<TableAddress> LocalTableDirectory::FindTable(const std::string& playerId, const std::string& type,
                                                           std::int64_t bootAmount) {
    if (type != "private") {
        // Prefer the fullest table with room, so players meet instead of each sitting alone.
        Entry* best = nullptr;
        for (auto& [tbid, entry] : tables_) {
            const auto& a = entry.address;
            if (a.type != type || a.bootAmount != bootAmount) continue;
            bool here = entry.players.count(playerId) > 0;
            if (!here && entry.players.size() >= SEATS) continue;
            // A table that already holds the player wins over a fuller one, even when it has no
            // room left.
            if (here) return Reserve(entry, playerId);
            if (!best || entry.players.size() > best->players.size()) best = &entry;
        }
        if (best) return Reserve(*best, playerId);
    }
    TableAddress& opened = Open(type, bootAmount);
    return Reserve(tables_.at(opened.tbid), playerId);
}

std::optional<TableAddress> LocalTableDirectory::JoinPrivate(const std::string& playerId, const std::string& code) {
    for (auto& [tbid, entry] : tables_) {
        if (entry.address.type != "private" || entry.address.privateCode != code) continue;
        // A full table still admits a player who already holds a place there.
        if (!entry.players.count(playerId) && entry.players.size() >= SEATS) return std::nullopt;
        return Reserve(entry, playerId);
    }
    return std::nullopt;
}

std::optional<TableAddress> LocalTableDirectory::SeatOf(const std::string& playerId) {
    auto it = playerTable_.find(playerId);
    if (it == playerTable_.end()) return std::nullopt;
    const Entry& entry = tables_.at(it->second);
    // A mere reservation does not count as a seat. Both at calls throw if the two maps disagree.
    if (!entry.players.at(playerId)) return std::nullopt;
    return entry.address;
}

std::vector<TableAddress> LocalTableDirectory::OpenTables() {
    std::vector<TableAddress> out;
    for (const auto& [tbid, entry] : tables_) out.push_back(entry.address);
    return out;
}

bool LocalTableDirectory::Seat(const std::string& playerId, const std::string& tbid) {
    auto it = tables_.find(tbid);
    if (it == tables_.end()) return false;
    Entry& entry = it->second;
    if (!entry.players.count(playerId)) {
        if (entry.players.size() >= SEATS) return false;
        // The release comes after the check for room, so a player who is refused keeps the old
        // place.
        Release(playerId);
    }
    entry.players[playerId] = true;
    playerTable_[playerId] = tbid;
    Mirror(entry);
    return true;
}

void LocalTableDirectory::Release(const std::string& playerId) {
    auto it = playerTable_.find(playerId);
    if (it == playerTable_.end()) return;
    auto table = tables_.find(it->second);
    playerTable_.erase(it);
    if (table == tables_.end()) return;
    table->second.players.erase(playerId);
    if (table->second.players.empty()) {
        // The registry call reads the table's id from the entry, so it has to come before the
        // erase.
        if (registry_) registry_->RemoveTable(table->first);
        tables_.erase(table);
    } else {
        Mirror(table->second);
    }
}

void LocalTableDirectory::Close(const std::string& tbid) {
    auto it = tables_.find(tbid);
    if (it == tables_.end()) return;
    // These links must go with the table; SeatOf would otherwise throw when looking it up.
    for (const auto& [playerId, seated] : it->second.players) playerTable_.erase(playerId);
    tables_.erase(it);
    if (registry_) registry_->RemoveTable(tbid);
}

std::optional<TableAddress> LocalTableDirectory::Table(const std::string& tbid) const {
    auto it = tables_.find(tbid);
    if (it == tables_.end()) return std::nullopt;
    return it->second.address;
}

// Reserved places count as well as taken ones; an unknown table gives 0.
int LocalTableDirectory::PlayersAt(const std::string& tbid) const {
    auto it = tables_.find(tbid);
    return it == tables_.end() ? 0 : static_cast<int>(it->second.players.size());
}

void LocalTableDirectory::Mirror(const Entry& entry) {
    if (!registry_) return;
    const auto& a = entry.address;
    registry_->UpsertTable({a.tbid, a.type, a.bootAmount, a.host, a.port, a.privateCode,
                            static_cast<std::int64_t>(entry.players.size())});
}

}  // namespace tp::server
