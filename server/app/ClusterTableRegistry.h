#pragma once

#include <string>

#include "server/app/WriterTableRegistry.h"
#include "server/db/ClusterRegistry.h"

namespace tp::server {

class Clock;
class TableManager;

// A table process's open tables in the cluster's shared directory: each showing names this process and lists the
// people seated (their reservations have served), written by the account writer so that the tables' thread never
// waits for the database. Starting anew clears only this process's tables.
class ClusterTableRegistry : public WriterTableRegistry {
public:
    ClusterTableRegistry(AccountWriter& writer, LogicLoop& logic, SqlAccountStore& reader, ClusterRegistry& cluster,
                         TableManager& manager, const Clock& clock, std::string processId, std::string proto)
        : WriterTableRegistry(writer, logic, reader),
          cluster_(cluster),
          manager_(manager),
          clock_(clock),
          processId_(std::move(processId)),
          proto_(std::move(proto)) {}

    bool UpsertTable(const TableRow& row) override;
    bool RemoveTable(const std::string& tbid) override;
    bool ClearTables() override;

private:
    ClusterRegistry& cluster_;
    TableManager& manager_;
    const Clock& clock_;
    std::string processId_;
    std::string proto_;
};

}  // namespace tp::server
