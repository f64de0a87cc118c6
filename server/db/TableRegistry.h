#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tp::server {

// A snapshot of an open table, kept where the operator tools can list it.
struct TableRow {
    std::string tbid;
    std::string type;
    std::int64_t bootAmount = 0;
    std::string host;
    std::string port;
    std::string privateCode;
    std::int64_t players = 0;
};

class TableRegistry {
public:
    virtual ~TableRegistry() = default;
    virtual bool UpsertTable(const TableRow& row) = 0;
    virtual bool RemoveTable(const std::string& tbid) = 0;
    virtual bool ClearTables() = 0;
    virtual std::vector<TableRow> ListTables() = 0;
};

}  // namespace tp::server
