#include "server/app/WriterTableRegistry.h"

#include "server/api/LogicLoop.h"
#include "server/db/SqlAccountStore.h"

namespace tp::server {

void WriterTableRegistry::Write(AccountWriter::Work work) {
    writer_.Submit(logic_, std::move(work), [](AccountWriter::Outcome) {});
}

bool WriterTableRegistry::UpsertTable(const TableRow& row) {
    Write([row](SqlAccountStore& store) { return store.UpsertTable(row); });
    return true;
}

bool WriterTableRegistry::RemoveTable(const std::string& tbid) {
    Write([tbid](SqlAccountStore& store) { return store.RemoveTable(tbid); });
    return true;
}

bool WriterTableRegistry::ClearTables() {
    Write([](SqlAccountStore& store) { return store.ClearTables(); });
    return true;
}

std::vector<TableRow> WriterTableRegistry::ListTables() {
    return reader_.ListTables();
}

}  // namespace tp::server
