/*
 * Publishes a table process's tables to the cluster directory by handing jobs to the account
 * writer. The jobs hold copies of the row, seats and time, because the tables may change before a
 * job runs.
 */
#include "server/app/ClusterTableRegistry.h"

#include "server/api/Clock.h"
#include "server/db/SqlAccountStore.h"
#include "server/table/TableManager.h"

namespace tp::server {

bool ClusterTableRegistry::UpsertTable(const TableRow& row) {
    std::vector<std::string> seated;
    // Only people are listed, not bots; a table the manager does not know is shown with no seats.
    if (const auto* table = manager_.ById(row.tbid)) {
        for (const auto& seat : table->SeatList())
            if (seat && !seat->isBot) seated.push_back(seat->info.playerId);
    }
    ClusterTable shown{row.tbid, row.type, row.bootAmount, row.host, row.port, proto_, row.privateCode, processId_};
    ClusterRegistry* cluster = &cluster_;
    Write([cluster, shown, players = row.players,
           seated](SqlAccountStore& store) { return cluster->ShowTable(store, shown, players, seated); },
          row.tbid);
    // Reports that the job was handed over, not that it was written.
    return true;
}

bool ClusterTableRegistry::RemoveTable(const std::string& tbid) {
    ClusterRegistry* cluster = &cluster_;
    Write([cluster, tbid,
           now = clock_.NowSeconds()](SqlAccountStore& store) { return cluster->RemoveTable(store, tbid, now); },
          tbid);
    return true;
}

bool ClusterTableRegistry::ClearTables() {
    // Runs directly on the reader connection, so the caller gets the real result.
    return cluster_.ClearTables(Reader(), processId_);
}

}  // namespace tp::server
