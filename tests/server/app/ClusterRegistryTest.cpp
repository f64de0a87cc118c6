// The cluster's shared directory on a real database (SQLite and PostgreSQL), with a second connection standing in for
// another process: seats reserved at once never overfill a table, a dead process's escrow goes back once whoever
// claims it, and what a dead process held is no longer handed out.
#include "server/db/ClusterRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "server/db/SqlAccountStore.h"
#include "server/db/SqlDatabase.h"
#include "tests/server/db/TestDatabases.h"
#include "tests/server/support/AtOnce.h"
#include "tests/server/support/TestFolder.h"

namespace tp::server {
namespace {

constexpr std::int64_t EXPIRY = 3;
constexpr std::int64_t RESERVATION = 60;
constexpr std::int64_t T0 = 1000;

class ClusterRegistryTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("cluster-");
        location_ = FreshDatabase(GetParam(), dir_);
        ASSERT_FALSE(location_.empty());
        std::string error;
        store_ = SqlAccountStore::Open(location_, &error);
        ASSERT_NE(store_, nullptr) << error;
        second_ = SqlAccountStore::Open(location_, &error);
        ASSERT_NE(second_, nullptr) << error;
        naming_.newId = [this](const std::string& process) { return process + "-t" + std::to_string(++ids_); };
        naming_.newCode = [this] { return "CODE" + std::to_string(++ids_); };
    }

    void Register(const std::string& id, std::int64_t now, std::int64_t capacity = 100) {
        ASSERT_TRUE(registry_.Register(*store_, {id, "127.0.0.1", "9" + id, "wss", capacity}, now));
    }
    std::string Player(const std::string& name, std::int64_t chips = 1000) {
        auto account = store_->Create({LoginKind::Guest, name, name, chips, 0});
        EXPECT_TRUE(account.has_value());
        return account ? account->playerId : std::string();
    }
    std::int64_t Chips(const std::string& playerId) {
        return store_->BalanceOf(playerId).value_or(AccountBalance{}).chips;
    }
    // A stake of a game on `process`, escrowed as its table server does it.
    void Stake(const std::string& process, const std::string& pot, const std::string& playerId, std::int64_t chips) {
        ASSERT_TRUE(store_->SettleGame(pot, {{playerId, -chips, 0}}, false, T0));
        ASSERT_TRUE(ClusterRegistry::OwnPot(*store_, pot, process));
    }
    std::int64_t Count(const std::string& sql) {
        auto stmt = store_->Database().Prepare(sql);
        return stmt.Step() ? stmt.Int(0) : -1;
    }
    // Runs `work` on both connections at the same moment, as two processes would.
    void AtOnce(const std::function<void(SqlAccountStore& store, int side)>& work) {
        RunAtOnce([&](int side) { work(side == 0 ? *store_ : *second_, side); });
    }

    std::filesystem::path dir_;
    std::string location_;
    std::unique_ptr<SqlAccountStore> store_;
    std::unique_ptr<SqlAccountStore> second_;
    ClusterRegistry registry_{EXPIRY, RESERVATION};
    ClusterRegistry::Naming naming_;
    std::atomic<int> ids_{0};
};

TEST_P(ClusterRegistryTest, LobbiesReservingAtOnceNeverSeatASixthPlayer) {
    Register("a", T0);
    Register("b", T0);
    std::vector<std::string> players;
    for (int i = 0; i < 16; ++i)
        players.push_back(Player("p" + std::to_string(i)));
    std::map<std::string, int> reservedAt;
    std::mutex mutex;
    AtOnce([&](SqlAccountStore& store, int side) {
        for (std::size_t i = static_cast<std::size_t>(side); i < players.size(); i += 2) {
            auto table = registry_.FindTable(store, players[i], "limit", 100, T0, naming_);
            ASSERT_TRUE(table.has_value());
            std::lock_guard lock(mutex);
            ++reservedAt[table->tbid];
        }
    });
    int total = 0;
    for (const auto& [tbid, count] : reservedAt) {
        EXPECT_LE(count, 5) << tbid;
        total += count;
    }
    EXPECT_EQ(total, 16);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM table_reservations"), 16);
    // Tables are filled before new ones open: four would do, one more when both lobbies opened one at once.
    EXPECT_LE(reservedAt.size(), 5u);

    // A table shown with four seated (bots count) has room for one reservation only.
    ClusterTable shown{"a-shown", "limit", 500, "127.0.0.1", "9a", "wss", "", "a"};
    ASSERT_TRUE(registry_.ShowTable(*store_, shown, 4, {}));
    auto first = registry_.FindTable(*store_, Player("late1"), "limit", 500, T0, naming_);
    auto second = registry_.FindTable(*store_, Player("late2"), "limit", 500, T0, naming_);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->tbid, "a-shown");
    EXPECT_NE(second->tbid, "a-shown");
}

TEST_P(ClusterRegistryTest, NewTablesGoToTheLiveProcessWithTheMostRoomAndNoneWhenAllAreFull) {
    Register("a", T0, 1);
    Register("b", T0, 2);
    std::vector<std::string> processes;
    for (int i = 0; i < 3; ++i) {
        auto table = registry_.FindTable(*store_, Player("p" + std::to_string(i)), "private", 100, T0, naming_);
        ASSERT_TRUE(table.has_value());
        EXPECT_FALSE(table->privateCode.empty());
        processes.push_back(table->processId);
    }
    EXPECT_EQ(processes, (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_FALSE(registry_.FindTable(*store_, Player("p3"), "private", 100, T0, naming_).has_value());
}

TEST_P(ClusterRegistryTest, TheEscrowOfADeadProcessIsRefundedOnceByWhoeverClaimsIt) {
    Register("a", T0);
    Register("b", T0);
    const std::string p1 = Player("p1"), p2 = Player("p2"), p3 = Player("p3");
    Stake("a", "a-t1/1", p1, 100);
    Stake("a", "a-t1/1", p2, 100);
    Stake("b", "b-t1/1", p3, 300);
    auto seat = registry_.FindTable(*store_, p1, "limit", 100, T0, naming_);
    ASSERT_TRUE(seat && seat->processId == "a");
    ASSERT_TRUE(registry_.Heartbeat(*store_, "b", T0 + EXPIRY + 1));

    // "b" and an API process (no id of its own) claim at the same moment: the two entries go back once.
    std::int64_t refunded[2] = {0, 0};
    AtOnce([&](SqlAccountStore& store, int side) {
        refunded[side] = registry_.ClaimExpired(store, side == 0 ? "b" : "", T0 + EXPIRY + 1);
    });
    EXPECT_EQ(refunded[0] + refunded[1], 2);
    EXPECT_EQ(Chips(p1), 1000);
    EXPECT_EQ(Chips(p2), 1000);
    EXPECT_EQ(Chips(p3), 700);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM table_processes WHERE id = 'a'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM open_tables WHERE process_id = 'a'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM table_reservations WHERE process_id = 'a'"), 0);
    EXPECT_FALSE(registry_.Heartbeat(*store_, "a", T0 + EXPIRY + 2));  // a stalled "a" hears it was taken over
    EXPECT_EQ(registry_.ClaimExpired(*store_, "b", T0 + EXPIRY + 2), 0);

    // "b" restarts: it gives back its own game only.
    EXPECT_EQ(registry_.RefundOwn(*store_, "b", T0 + EXPIRY + 2), 1);
    EXPECT_EQ(Chips(p3), 1000);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM open_pots"), 0);
    EXPECT_EQ(Count("SELECT SUM(chips) FROM accounts"), 3000);
}

TEST_P(ClusterRegistryTest, WhatADeadProcessHeldIsNoLongerHandedOut) {
    Register("a", T0);
    Register("b", T0 + 2, 200);
    const std::string p1 = Player("p1");
    auto reserved = registry_.FindTable(*store_, p1, "limit", 100, T0, naming_);
    ASSERT_TRUE(reserved.has_value());
    ClusterTable table = *reserved;
    ASSERT_EQ(table.processId, "b");  // the process with the most room
    // The reservation is honoured by its own process only, and until it runs out.
    EXPECT_TRUE(registry_.Reservation(*store_, p1, table.tbid, "b", T0 + 1).has_value());
    EXPECT_FALSE(registry_.Reservation(*store_, p1, table.tbid, "a", T0 + 1).has_value());
    EXPECT_FALSE(registry_.Reservation(*store_, p1, table.tbid, "b", T0 + RESERVATION).has_value());
    // Seated: the held seat is the player's next table, while the process lives.
    ASSERT_TRUE(registry_.ShowTable(*store_, table, 2, {p1}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM table_reservations"), 0);
    auto held = registry_.SeatOf(*store_, p1, T0 + 2);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->tbid, table.tbid);
    EXPECT_EQ(registry_.OpenTables(*store_, T0 + 2).size(), 1u);

    // "b" stops beating; before anyone claims it, its seat and tables are gone from the lobby's answers.
    ASSERT_TRUE(registry_.Heartbeat(*store_, "a", T0 + 2 + EXPIRY + 1));
    const std::int64_t later = T0 + 2 + EXPIRY + 1;
    EXPECT_FALSE(registry_.SeatOf(*store_, p1, later).has_value());
    EXPECT_TRUE(registry_.OpenTables(*store_, later).empty());
    auto again = registry_.FindTable(*store_, p1, "limit", 100, later, naming_);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->processId, "a");
}

TEST_P(ClusterRegistryTest, ATableClosedWhileSomeoneIsOnTheWayStaysUntilTheReservationEnds) {
    Register("a", T0);
    const std::string p1 = Player("p1"), p2 = Player("p2");
    auto table = registry_.FindTable(*store_, p1, "limit", 100, T0, naming_);
    ASSERT_TRUE(table.has_value());
    ASSERT_TRUE(registry_.ShowTable(*store_, *table, 1, {p1}));
    ASSERT_EQ(registry_.FindTable(*store_, p2, "limit", 100, T0, naming_)->tbid, table->tbid);
    // The process closes the empty table (p1 left) before p2 arrives: p2's reservation still finds it.
    ASSERT_TRUE(registry_.RemoveTable(*store_, table->tbid, T0 + 1));
    EXPECT_TRUE(registry_.Reservation(*store_, p2, table->tbid, "a", T0 + 1).has_value());
    // Nobody came: once the reservation runs out, the table goes.
    ASSERT_TRUE(registry_.DropUnclaimed(*store_, "a", T0 + RESERVATION + 1));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM open_tables"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ClusterRegistryTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
}  // namespace tp::server
