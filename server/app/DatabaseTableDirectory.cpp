/*
 * Answers the lobby's table questions from the cluster's shared directory in the database. Each
 * question passes through Now, which may first take over expired table processes, and the
 * registry's answer is then converted by AddressOf. The time of the last takeover is kept without
 * a lock, so calls must not overlap.
 */
#include "server/app/DatabaseTableDirectory.h"

#include "server/api/Clock.h"
#include "server/api/Logger.h"
#include "server/db/SqlAccountStore.h"
#include "server/table/TableManager.h"
#include "server/db/SecureRandom.h"

namespace tp::server {
namespace {

// Carries "no table" through unchanged, so the lookups can wrap the registry's result directly.
std::optional<TableAddress> AddressOf(const std::optional<ClusterTable>& table) {
    if (!table) return std::nullopt;
    return TableAddress{table->tbid, table->host,       table->port,       table->proto,
                        table->type, table->bootAmount, table->privateCode};
}

// Unguessable, so that an id seen at one table tells nothing of the next.
std::string NewTableId(const std::string& processId) {
    auto random = SecureRandom::Hex(8);
    // The id starts with the prefix of the process that will run the table. An empty id signals
    // that no random text could be had.
    return random ? ClusterRegistry::TablePrefix(processId) + "lobby-" + *random : std::string();
}

}  // namespace

DatabaseTableDirectory::DatabaseTableDirectory(SqlAccountStore& store, const Clock& clock, Logger& log,
                                               std::int64_t expirySeconds, std::int64_t reservationSeconds)
    : store_(store),
      clock_(clock),
      log_(log),
      registry_(expirySeconds, reservationSeconds),
      naming_{NewTableId, [] { return TableManager::NewCode(); }} {}

std::int64_t DatabaseTableDirectory::Now() {
    const std::int64_t now = clock_.NowSeconds();
    // Spaces out the takeovers: after one at second 100, a call at 101 skips it and a call at 102
    // runs it again.
    if (now - lastClaim_ >= CLAIM_EVERY_SECONDS) ClaimExpired();
    // Returns the time read before the takeover, so a slow one leaves the question with a slightly
    // older time.
    return now;
}

std::int64_t DatabaseTableDirectory::ClaimExpired() {
    const std::int64_t now = clock_.NowSeconds();
    // Set before the work and whatever its result, so a takeover that refunds nothing still waits
    // out the full interval.
    lastClaim_ = now;
    const std::int64_t refunded = registry_.ClaimExpired(store_, "", now);
    if (refunded > 0)
        log_.Write("directory: refunded " + std::to_string(refunded) + " stake(s) of a lost table process");
    return refunded;
}

std::optional<TableAddress> DatabaseTableDirectory::FindTable(const std::string& playerId, const std::string& type,
                                                              std::int64_t bootAmount) {
    return AddressOf(registry_.FindTable(store_, playerId, type, bootAmount, Now(), naming_));
}

std::optional<TableAddress> DatabaseTableDirectory::JoinPrivate(const std::string& playerId, const std::string& code) {
    return AddressOf(registry_.JoinPrivate(store_, playerId, code, Now()));
}

std::optional<TableAddress> DatabaseTableDirectory::SeatOf(const std::string& playerId) {
    return AddressOf(registry_.SeatOf(store_, playerId, Now()));
}

std::vector<TableAddress> DatabaseTableDirectory::OpenTables() {
    std::vector<TableAddress> out;
    // Each element is a real table, so AddressOf always has a value here and can be dereferenced.
    for (const auto& table : registry_.OpenTables(store_, Now()))
        out.push_back(*AddressOf(table));
    return out;
}

}  // namespace tp::server
