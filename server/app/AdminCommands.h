#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tp::server {

class SqlAccountStore;

// The operator's commands, working on the server's database; the running server sees their effect at once.
class AdminCommands {
public:
    AdminCommands(SqlAccountStore& store, std::int64_t now, std::ostream& out) : store_(store), now_(now), out_(out) {}

    bool MaintenanceOn(std::int64_t seconds);
    bool MaintenanceOff();
    bool SetBlocked(const std::string& id, bool blocked);
    // Adds (or with a negative amount takes) chips and credits; refused when a balance would go below zero.
    bool Grant(const std::string& id, std::int64_t chips, std::int64_t credits);
    bool ListTables();
    bool ShowAccount(const std::string& id);
    // Signs the account out on every device; its table session ends within a tick of the running server.
    bool EndSession(const std::string& id);

private:
    SqlAccountStore& store_;
    std::int64_t now_;
    std::ostream& out_;
};

}  // namespace tp::server
