/*
 * Carries out operator commands against the account store and prints the outcome to the given
 * stream. The account commands share one path: look the account up by whatever id was typed, then
 * act on the playerId found. A result of false means the command did not take effect. The time is
 * fixed when the object is built, so it suits a short run of commands rather than a long-lived
 * object.
 */
#include "server/app/AdminCommands.h"

#include <iomanip>

#include "server/api/ApiService.h"
#include "server/db/SqlAccountStore.h"

namespace tp::server {

bool AdminCommands::MaintenanceOn(std::int64_t seconds) {
    if (seconds <= 0) {
        out_ << "maintenance needs a positive number of seconds\n";
        return false;
    }
    // Stores the moment maintenance ends, not its length: with now_ at 1000 and 600 seconds the
    // setting becomes "1600".
    if (!store_.SetSetting(ApiService::MAINTENANCE_KEY, std::to_string(now_ + seconds))) return false;
    out_ << "maintenance on for " << seconds << " seconds\n";
    return true;
}

bool AdminCommands::MaintenanceOff() {
    // Overwrites the end time with zero; the setting itself stays in place.
    if (!store_.SetSetting(ApiService::MAINTENANCE_KEY, "0")) return false;
    out_ << "maintenance off\n";
    return true;
}

bool AdminCommands::SetBlocked(const std::string& id, bool blocked) {
    auto account = store_.FindByAnyId(id);
    if (!account) {
        out_ << "no account " << id << "\n";
        return false;
    }
    // The store is given the playerId from the record, because the typed id may be of another
    // kind.
    if (!store_.SetBlocked(account->playerId, blocked)) return false;
    out_ << (blocked ? "blocked " : "unblocked ") << account->uid << " (" << account->playerId << ")\n";
    return true;
}

bool AdminCommands::EndSession(const std::string& id) {
    auto account = store_.FindByAnyId(id);
    if (!account) {
        out_ << "no account " << id << "\n";
        return false;
    }
    if (!store_.EndSession(account->playerId)) return false;
    out_ << "signed out " << account->uid << " (" << account->playerId << ")\n";
    return true;
}

bool AdminCommands::Grant(const std::string& id, std::int64_t chips, std::int64_t credits) {
    auto account = store_.FindByAnyId(id);
    if (!account) {
        out_ << "no account " << id << "\n";
        return false;
    }
    // Both amounts go in one call with one reason text, and the balance it returns is what gets
    // printed.
    auto balance = store_.Adjust(account->playerId, chips, credits, "admin grant", now_);
    if (!balance) {
        out_ << "refused: a balance would go below zero\n";
        return false;
    }
    out_ << account->uid << ": chips " << balance->chips << ", credits " << balance->credits << "\n";
    return true;
}

bool AdminCommands::ListTables() {
    auto rows = store_.ListTables();
    // std::left stays in force on the stream for the rows below, while setw covers just the next
    // field, so each row repeats the widths.
    out_ << std::left << std::setw(26) << "tbid" << std::setw(19) << "type" << std::setw(12) << "boot"
         << std::setw(22) << "address" << std::setw(8) << "code" << "players\n";
    // Host and port are joined before printing so that the column width applies to the whole
    // address.
    for (const auto& row : rows)
        out_ << std::setw(26) << row.tbid << std::setw(19) << row.type << std::setw(12) << row.bootAmount
             << std::setw(22) << (row.host + ":" + row.port) << std::setw(8) << row.privateCode << row.players
             << "\n";
    out_ << rows.size() << " open table(s)\n";
    return true;
}

bool AdminCommands::ShowAccount(const std::string& id) {
    auto account = store_.FindByAnyId(id);
    if (!account) {
        out_ << "no account " << id << "\n";
        return false;
    }
    out_ << "uid " << account->uid << "\nplayerId " << account->playerId << "\nname " << account->name
         << "\nchips " << account->chips << "\ncredits " << account->credits << "\nvip " << account->vip
         << "\nblocked " << account->blocked << "\n";
    return true;
}

}  // namespace tp::server
