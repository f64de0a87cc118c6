/*
 * Turns row changes into account writer jobs keyed by table id, while clearing and listing call
 * the reader store directly.
 */
#include "server/app/WriterTableRegistry.h"

#include "server/api/LogicLoop.h"
#include "server/db/SqlAccountStore.h"

namespace tp::server {

void WriterTableRegistry::Write(AccountWriter::Work work, const std::string& tbid) {
    writer_.Submit(
        logic_, std::move(work), [](AccountWriter::Outcome) {}, tbid);
}

bool WriterTableRegistry::UpsertTable(const TableRow& row) {
    // Captured by value: the job may run after the caller's row is gone.
    Write([row](SqlAccountStore& store) { return store.UpsertTable(row); }, row.tbid);
    return true;
}

bool WriterTableRegistry::RemoveTable(const std::string& tbid) {
    Write([tbid](SqlAccountStore& store) { return store.RemoveTable(tbid); }, tbid);
    return true;
}

bool WriterTableRegistry::ClearTables() {
    return reader_.ClearTables();
}

std::vector<TableRow> WriterTableRegistry::ListTables() {
    // Changes still queued at the writer do not show here yet.
    return reader_.ListTables();
}

}  // namespace tp::server
