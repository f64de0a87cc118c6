#pragma once

#include <cstdint>

#include "server/api/TableDirectory.h"
#include "server/db/ClusterRegistry.h"

namespace tp::server {

class Clock;
class Logger;
class SqlAccountStore;

// The lobby's table directory in an API process of a cluster: the table processes' shared directory in the
// database, asked on a connection of its own. Seats are reserved there for the player on a live process's table, or
// on a new table of the process with the most room; the table process honours the reservation at "play". Every
// call waits for the database: the lobby asks it through a PostedTableDirectory on a thread of its own. Now and then
// a call first takes over table processes whose heartbeat expired (their escrow goes back once, whoever claims).
class DatabaseTableDirectory : public TableDirectory {
public:
    DatabaseTableDirectory(SqlAccountStore& store, const Clock& clock, Logger& log, std::int64_t expirySeconds,
                           std::int64_t reservationSeconds);

    std::optional<TableAddress> FindTable(const std::string& playerId, const std::string& type,
                                          std::int64_t bootAmount) override;
    std::optional<TableAddress> JoinPrivate(const std::string& playerId, const std::string& code) override;
    std::optional<TableAddress> SeatOf(const std::string& playerId) override;
    std::vector<TableAddress> OpenTables() override;

    // Takes over the table processes whose heartbeat expired; the escrow entries refunded.
    std::int64_t ClaimExpired();

    static constexpr std::int64_t CLAIM_EVERY_SECONDS = 2;

private:
    std::int64_t Now();

    SqlAccountStore& store_;
    const Clock& clock_;
    Logger& log_;
    ClusterRegistry registry_;
    ClusterRegistry::Naming naming_;
    std::int64_t lastClaim_ = 0;
};

}  // namespace tp::server
