#pragma once

#include "server/db/AccountWriter.h"
#include "server/db/TableRegistry.h"

namespace tp::server {

class LogicLoop;
class SqlAccountStore;

// The open tables' snapshot for the operator tools, written by the account writer so that the tables' thread
// never waits for the database's write lock. Changes are kept in order; the snapshot is read on the tables' own
// connection.
class WriterTableRegistry : public TableRegistry {
public:
    WriterTableRegistry(AccountWriter& writer, LogicLoop& logic, SqlAccountStore& reader)
        : writer_(writer), logic_(logic), reader_(reader) {}

    // True once the change is queued: a failed write leaves the row as it was until the next change. A table's
    // rows are written on its own writer lane, in order.
    bool UpsertTable(const TableRow& row) override;
    bool RemoveTable(const std::string& tbid) override;
    // Written at once on the tables' connection, before any table opens: queued, it could land on another lane
    // after the rows of the new run.
    bool ClearTables() override;
    std::vector<TableRow> ListTables() override;

protected:
    void Write(AccountWriter::Work work, const std::string& tbid);
    SqlAccountStore& Reader() { return reader_; }

private:
    AccountWriter& writer_;
    LogicLoop& logic_;
    SqlAccountStore& reader_;
};

}  // namespace tp::server
