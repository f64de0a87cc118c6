#include "server/app/WriterTableRegistry.h"

#include "server/api/LogicLoop.h"
#include "server/db/SqliteAccountStore.h"

namespace tp::server {

void WriterTableRegistry::Write(AccountWriter::Work work) {
    writer_.Submit(logic_, std::move(work), [](AccountWriter::Outcome) {});
}

bool WriterTableRegistry::UpsertTable(const TableRow& row) {
    Write([row](SqliteAccountStore& store) { return store.UpsertTable(row); });
    return true;
}

bool WriterTableRegistry::RemoveTable(const std::string& tbid) {
    Write([tbid](SqliteAccountStore& store) { return store.RemoveTable(tbid); });
    return true;
}

bool WriterTableRegistry::ClearTables() {
    Write([](SqliteAccountStore& store) { return store.ClearTables(); });
    return true;
}

std::vector<TableRow> WriterTableRegistry::ListTables() {
    return reader_.ListTables();
}

}  // namespace tp::server
