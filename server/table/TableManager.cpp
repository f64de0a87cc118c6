/*
 * Opens tables, finds one for a player and closes the empty ones, with several maps kept in step
 * so that lookups stay cheap. Open builds and registers a table and passes the manager to it as
 * its lobby; the table then reports seat changes through Seated and Unseated, and Reindex moves it
 * between the buckets that FindTable and FirstWithSeated read. The maps hold raw pointers into
 * `tables`, so a table has to leave them before its unique_ptr goes. Nothing here locks, so calls
 * must not overlap.
 */
#include "server/table/TableManager.h"

#include "server/table/TableRequests.h"

#include <openssl/rand.h>

#include <algorithm>
#include <random>
#include <unordered_set>

namespace tp::server {

TableManager::TableManager(TimerService& timers, TableTransport& transport, BalanceStore& balances, DeckSource& decks,
                           BotPool* bots, ConfigFor configFor)
    : timers(timers),
      transport(transport),
      balances(balances),
      decks(decks),
      bots(bots),
      configFor(std::move(configFor)) {}

Table& TableManager::Open(TableConfig config, std::string tableId) {
    ++opened;
    std::random_device device;
    const uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device() ^ opened;
    if (tableId.empty()) tableId = idPrefix + "table-" + std::to_string(opened);
    tables.push_back(std::make_unique<Table>(std::move(tableId), std::move(config),
                                             TableServices{timers, transport, balances, decks, this, bots, seed}));
    Table& table = *tables.back();
    byId[table.Id()] = &table;
    // Has to come before Reindex, which looks the number up here and uses it as the key in `empty`
    // and `withRoom`.
    openedAs[&table] = opened;
    if (table.Config().IsPrivate()) byCode[table.Config().privateTableCode] = &table;
    // -1 says there is no earlier bucket to clear; with nobody seated yet, the table lands in
    // `empty` and, when public, in bucket 0.
    Reindex(table, -1);
    if (maintenance) table.SetMaintenance(true);
    return table;
}

Table& TableManager::OpenTable(const std::string& type, int64_t boot) {
    if (type == "private") return OpenPrivate(boot);
    return Open(configFor(type, boot));
}

Table& TableManager::FindTable(const std::string& type, int64_t boot, const Table* except) {
    if (type == "private") return OpenPrivate(boot);
    Table* first = nullptr;
    uint64_t firstOrder = 0;
    if (auto kind = withRoom.find({type, boot}); kind != withRoom.end()) {
        // Each bucket is sorted by opening number, so its first entry other than `except` is its
        // best, and the buckets' bests are compared. With table 7 in bucket 1 and tables 2 and 9
        // in bucket 3, table 2 wins although it is fuller.
        for (const auto& bucket : kind->second) {
            for (const auto& [order, table] : bucket) {
                if (table == except) continue;
                if (first == nullptr || order < firstOrder) {
                    first = table;
                    firstOrder = order;
                }
                break;
            }
        }
    }
    return first != nullptr ? *first : OpenTable(type, boot);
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
    // 256 is a multiple of 32, so each sign stands for exactly 8 byte values and none comes up
    // more often than another.
    for (unsigned char b : bytes)
        code.push_back(ALPHABET[b % 32]);
    return code;
}

Table& TableManager::OpenPrivate(int64_t boot) {
    TableConfig config = configFor("private", boot);
    // Draws again until no open table has the code. Open files the code in `byCode` only for a
    // config of type "private", so `configFor` has to keep that type.
    do {
        config.privateTableCode = NewCode();
    } while (FindPrivate(config.privateTableCode) != nullptr);
    return Open(std::move(config));
}

Table& TableManager::OpenNamed(const std::string& tableId, TableConfig config) {
    if (Table* open = ById(tableId)) return *open;
    return Open(std::move(config), tableId);
}

Table* TableManager::FindPrivate(const std::string& code) {
    if (code.empty()) return nullptr;
    auto it = byCode.find(code);
    return it == byCode.end() ? nullptr : it->second;
}

Table* TableManager::ById(const std::string& tableId) {
    auto it = byId.find(tableId);
    return it == byId.end() ? nullptr : it->second;
}

Table* TableManager::TableOf(const std::string& playerId) {
    auto it = seatedAt.find(playerId);
    if (it == seatedAt.end()) return nullptr;
    // Seated at two tables (only operator tools can do that): the earliest, as ever.
    return *std::min_element(it->second.begin(), it->second.end(),
                             [this](const Table* a, const Table* b) { return OpenedAs(*a) < OpenedAs(*b); });
}

uint64_t TableManager::OpenedAs(const Table& table) const {
    auto it = openedAs.find(&table);
    return it == openedAs.end() ? 0 : it->second;
}

const Table* TableManager::FirstWithSeated(const std::string& type, int64_t boot, int seated,
                                           const std::function<bool(const Table&)>& skip) const {
    auto kind = withRoom.find({type, boot});
    if (kind == withRoom.end() || seated < 0 || seated >= SEAT_COUNT) return nullptr;
    for (const auto& [order, table] : kind->second[static_cast<size_t>(seated)]) {
        if (!skip || !skip(*table)) return table;
    }
    return nullptr;
}

// `changed` is a set, so a table touched five times is listed once, in no particular order. An id
// may belong to a table closed since, for which ById gives nullptr.
std::vector<std::string> TableManager::TakeChanged() {
    std::vector<std::string> ids(changed.begin(), changed.end());
    changed.clear();
    return ids;
}

void TableManager::Seated(const std::string& playerId, Table& table) {
    seatedAt[playerId].push_back(&table);
    // The table must count the new player already: with three now seated it moves from bucket 2 to
    // bucket 3. Unseated expects the opposite, the player already gone.
    Reindex(table, table.SeatedCount() - 1);
}

void TableManager::Unseated(const std::string& playerId, Table& table) {
    if (auto it = seatedAt.find(playerId); it != seatedAt.end()) {
        std::erase(it->second, &table);
        // TableOf takes the minimum of this list without a check, so an emptied list must not stay
        // in the map.
        if (it->second.empty()) seatedAt.erase(it);
    }
    Reindex(table, table.SeatedCount() + 1);
}

void TableManager::Reindex(Table& table, int seatedBefore) {
    const uint64_t order = OpenedAs(table);
    const int seated = table.SeatedCount();
    changed.insert(table.Id());
    if (seated == 0)
        empty.emplace(order, &table);
    else
        empty.erase(order);
    if (table.Config().IsPrivate()) return;
    auto& room = withRoom[{table.Config().type, table.Config().bootAmount}];
    if (seatedBefore >= 0 && seatedBefore < SEAT_COUNT) room[static_cast<size_t>(seatedBefore)].erase(order);
    // A full table goes into no bucket, which is what hides it from FindTable. With five seats,
    // the fifth player takes it out of bucket 4, and the first to leave puts it back there.
    if (seated < SEAT_COUNT) room[static_cast<size_t>(seated)].emplace(order, &table);
}

Table* TableManager::HandlePlay(const std::string& connectionPlayerId, const std::string& body,
                                const AccountLookup& account) {
    auto login = TableRequests::ParsePlayerLogin(body);
    if (!login || login->playerId != connectionPlayerId) return nullptr;
    auto player = account(login->playerId);
    if (!player) return nullptr;
    // A seat already held wins over the table, type and boot in the body, so a player coming back
    // does not get a second seat elsewhere.
    if (Table* seated = TableOf(login->playerId)) return seated->Join(*player) ? seated : nullptr;
    // A private table is reached by its id alone: the lobby found it by code, and a client that joins by code keeps
    // the type and boot of its last table.
    if (Table* named = ById(login->tbid); named != nullptr && named->Config().IsPrivate()) {
        return named->Join(*player) ? named : nullptr;
    }
    const auto& digits = login->tblBootedAmount;
    // Digits alone rule out signs and spaces, and at most 15 of them keep std::stoll well inside
    // int64_t, so it cannot throw.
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
    std::unordered_set<const Table*> closing;
    for (auto it = empty.begin(); it != empty.end();) {
        Table& t = *it->second;
        // Having no players is not enough: a table whose round is in another phase stays open
        // until it is back to Waiting.
        if (t.Phase() != RoundPhase::Waiting || (mayClose && !mayClose(t))) {
            ++it;
            continue;
        }
        closing.insert(&t);
        byId.erase(t.Id());
        openedAs.erase(&t);
        changed.insert(t.Id());  // its listing goes too
        if (t.Config().IsPrivate())
            byCode.erase(t.Config().privateTableCode);
        else if (auto kind = withRoom.find({t.Config().type, t.Config().bootAmount}); kind != withRoom.end())
            kind->second[0].erase(it->first);
        it = empty.erase(it);
    }
    // Destroyed after the loop, since the loop still reads each table's id and config to clear its
    // entries; `seatedAt` needs no clearing, as nobody sits at these.
    if (!closing.empty()) std::erase_if(tables, [&closing](const auto& t) { return closing.count(t.get()) != 0; });
    return closing.size();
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
