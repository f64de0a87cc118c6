#include "server/table/TableManager.h"

#include "server/table/TableRequests.h"

#include <openssl/rand.h>

#include <random>

namespace tp::server {

TableManager::TableManager(TimerService& timers, TableTransport& transport, BalanceStore& balances, DeckSource& decks,
                           BotPool* bots, ConfigFor configFor)
    : timers(timers),
      transport(transport),
      balances(balances),
      decks(decks),
      bots(bots),
      configFor(std::move(configFor)) {}

Table& TableManager::Open(TableConfig config) {
    ++opened;
    std::random_device device;
    const uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device() ^ opened;
    tables.push_back(std::make_unique<Table>("table-" + std::to_string(opened), std::move(config),
                                             TableServices{timers, transport, balances, decks, this, bots, seed}));
    byId[tables.back()->Id()] = tables.back().get();
    if (maintenance) tables.back()->SetMaintenance(true);
    return *tables.back();
}

Table& TableManager::OpenTable(const std::string& type, int64_t boot) {
    if (type == "private") return OpenPrivate(boot);
    return Open(configFor(type, boot));
}

Table& TableManager::FindTable(const std::string& type, int64_t boot, const Table* except) {
    if (type == "private") return OpenPrivate(boot);
    for (const auto& t : tables) {
        if (t.get() != except && !t->Config().IsPrivate() && t->Config().type == type &&
            t->Config().bootAmount == boot && t->SeatedCount() < SEAT_COUNT) {
            return *t;
        }
    }
    return OpenTable(type, boot);
}

std::string TableManager::NewCode() {
    static constexpr char ALPHABET[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // 32 signs, no look-alikes
    unsigned char bytes[6];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
        std::random_device device;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(device());
    }
    std::string code;
    for (unsigned char b : bytes)
        code.push_back(ALPHABET[b % 32]);
    return code;
}

Table& TableManager::OpenPrivate(int64_t boot) {
    TableConfig config = configFor("private", boot);
    do {
        config.privateTableCode = NewCode();
    } while (FindPrivate(config.privateTableCode) != nullptr);
    return Open(std::move(config));
}

Table* TableManager::FindPrivate(const std::string& code) {
    for (const auto& t : tables) {
        if (t->Config().IsPrivate() && !code.empty() && t->Config().privateTableCode == code) return t.get();
    }
    return nullptr;
}

Table* TableManager::ById(const std::string& tableId) {
    auto it = byId.find(tableId);
    return it == byId.end() ? nullptr : it->second;
}

Table* TableManager::TableOf(const std::string& playerId) {
    for (const auto& t : tables) {
        if (t->IsSeated(playerId)) return t.get();
    }
    return nullptr;
}

Table* TableManager::HandlePlay(const std::string& connectionPlayerId, const std::string& body,
                                const AccountLookup& account) {
    auto login = TableRequests::ParsePlayerLogin(body);
    if (!login || login->playerId != connectionPlayerId) return nullptr;
    auto player = account(login->playerId);
    if (!player) return nullptr;
    if (Table* seated = TableOf(login->playerId)) return seated->Join(*player) ? seated : nullptr;
    // A private table is reached by its id alone: the lobby found it by code, and a client that joins by code keeps
    // the type and boot of its last table.
    if (Table* named = ById(login->tbid); named != nullptr && named->Config().IsPrivate()) {
        return named->Join(*player) ? named : nullptr;
    }
    const auto& digits = login->tblBootedAmount;
    if (digits.empty() || digits.size() > 15 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return nullptr;
    }
    const int64_t boot = std::stoll(digits);
    Table* table = ById(login->tbid);
    if (table == nullptr || table->Config().type != login->type || table->Config().bootAmount != boot) {
        // A private table is reached only by its own id (the lobby found it by code); others by kind.
        if (login->type == "private") return nullptr;
        table = &FindTable(login->type, boot);
    }
    return table->Join(*player) ? table : nullptr;
}

void TableManager::SwitchTable(const PlayerInfo& player, const Table& from) {
    if (from.Config().IsPrivate()) return;  // private tables have no siblings
    FindTable(from.Config().type, from.Config().bootAmount, &from).Join(player);
}

size_t TableManager::CloseEmptyTables(const std::function<bool(const Table&)>& mayClose) {
    const size_t before = tables.size();
    std::erase_if(tables, [this, &mayClose](const auto& t) {
        const bool empty = t->SeatedCount() == 0 && t->Phase() == RoundPhase::Waiting && (!mayClose || mayClose(*t));
        if (empty) byId.erase(t->Id());
        return empty;
    });
    return before - tables.size();
}

void TableManager::SetMaintenance(bool on) {
    maintenance = on;
    for (const auto& t : tables)
        t->SetMaintenance(on);
}

std::vector<PotEntry> TableManager::RunningPots() const {
    std::vector<PotEntry> all;
    for (const auto& t : tables) {
        auto pot = t->RunningPot();
        all.insert(all.end(), pot.begin(), pot.end());
    }
    return all;
}

}  // namespace tp::server
