#include "server/db/SqlAccountStore.h"

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <functional>
#include <thread>

#include "server/db/Migrations.h"
#include "server/db/SqlDatabase.h"
#include "tests/server/db/TestDatabases.h"
#include "tests/server/support/AtOnce.h"
#include "tests/server/support/TestFolder.h"

namespace tp::server {
namespace {

// Every case runs on SQLite and on PostgreSQL.
class SqlAccountStoreTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("db-");
        path_ = FreshDatabase(GetParam(), dir_);
        ASSERT_FALSE(path_.empty());
        Reopen();
    }
    void Reopen() {
        store_.reset();
        std::string error;
        store_ = SqlAccountStore::Open(path_, &error);
        ASSERT_NE(store_, nullptr) << error;
    }
    Account MakeAccount(const std::string& external, std::int64_t chips, std::int64_t credits = 0) {
        auto account = store_->Create({LoginKind::Guest, external, external, chips, credits});
        EXPECT_TRUE(account.has_value());
        return account.value_or(Account{});
    }

    // Runs `work` on the store and on a second connection (as another process would have) at the same moment.
    void AtOnce(const std::function<void(SqlAccountStore& store, int side)>& work) {
        if (!second_) second_ = SqlAccountStore::Open(path_);
        ASSERT_TRUE(second_);
        RunAtOnce([&](int side) { work(side == 0 ? *store_ : *second_, side); });
    }

    std::filesystem::path dir_;
    std::string path_;  // the file or URL
    std::unique_ptr<SqlAccountStore> store_;
    std::unique_ptr<SqlAccountStore> second_;
};

TEST_P(SqlAccountStoreTest, CreatesAccountsWithDistinctServerIds) {
    Account a = MakeAccount("device-a", 1000, 5);
    Account b = MakeAccount("device-b", 1000, 5);
    EXPECT_EQ(a.playerId.size(), 24u);
    EXPECT_NE(a.playerId, b.playerId);
    EXPECT_NE(a.uid, b.uid);
    EXPECT_EQ(a.tempname, "-1");
    auto found = store_->FindByLogin(LoginKind::Guest, "device-a");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->playerId, a.playerId);
    EXPECT_FALSE(store_->FindByLogin(LoginKind::Google, "device-a"));
    EXPECT_EQ(store_->FindByAnyId(a.uid)->playerId, a.playerId);
}

TEST_P(SqlAccountStoreTest, SettleIsAllOrNothingAndNeverNegative) {
    Account a = MakeAccount("a", 100, 2);
    Account b = MakeAccount("b", 50, 0);
    EXPECT_TRUE(store_->Settle({{a.playerId, -100, -2}, {b.playerId, 100, 0}}, "game", 1));
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 0);
    EXPECT_EQ(store_->BalanceOf(b.playerId)->chips, 150);
    // The second delta would overdraw b: the first must not stay applied.
    EXPECT_FALSE(store_->Settle({{a.playerId, 10, 0}, {b.playerId, -151, 0}}, "game", 2));
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 0);
    EXPECT_EQ(store_->BalanceOf(b.playerId)->chips, 150);
    EXPECT_FALSE(store_->Adjust(b.playerId, 0, -1, "credits", 3));
    EXPECT_FALSE(store_->Adjust("nobody", 1, 0, "x", 3));
    EXPECT_FALSE(store_->Adjust(b.playerId, std::numeric_limits<std::int64_t>::max(), 0, "overflow", 3));
    EXPECT_EQ(store_->Adjust(b.playerId, -150, 0, "x", 3)->chips, 0);
}

TEST_P(SqlAccountStoreTest, DailyBonusWaitsForTheInterval) {
    Account a = MakeAccount("a", 0);
    auto first = store_->ClaimDailyBonus(a.playerId, 1000, 14400, 500, 1);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->granted);
    EXPECT_EQ(first->balance.chips, 500);
    auto early = store_->ClaimDailyBonus(a.playerId, 1000 + 14399, 14400, 500, 1);
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->granted);
    EXPECT_EQ(early->secondsLeft, 1);
    EXPECT_EQ(early->balance.chips, 500);
    EXPECT_TRUE(store_->ClaimDailyBonus(a.playerId, 1000 + 14400, 14400, 500, 1)->granted);
    EXPECT_EQ(store_->BalanceOf(a.playerId)->credits, 2);
    EXPECT_FALSE(store_->ClaimDailyBonus("nobody", 0, 14400, 1, 1));
}

TEST_P(SqlAccountStoreTest, VideoRewardsStopAtTheDailyCap) {
    Account a = MakeAccount("a", 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(store_->ClaimVideoReward(a.playerId, 10, 7, 3, 100, 0)->granted);
    EXPECT_FALSE(store_->ClaimVideoReward(a.playerId, 10, 7, 3, 100, 0)->granted);
    EXPECT_TRUE(store_->ClaimVideoReward(a.playerId, 10, 8, 3, 100, 0)->granted);
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 400);
}

TEST_P(SqlAccountStoreTest, PurchaseIsCreditedOncePerOrder) {
    Account a = MakeAccount("a", 10);
    Account b = MakeAccount("b", 10);
    AccountStore::Purchase purchase{"order-1", a.playerId, "purchase_chips", "com.orvantile.pack1", 1000, 0, true};
    int answersMade = 0;
    auto answer = [&](const AccountBalance& balance, bool vip) {
        ++answersMade;
        return std::to_string(balance.chips) + (vip ? "v" : "");
    };
    auto first = store_->CreditPurchase(purchase, 1, answer);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->credited);
    EXPECT_EQ(first->answer, "1010v");
    auto repeat = store_->CreditPurchase(purchase, 2, answer);
    ASSERT_TRUE(repeat);
    EXPECT_FALSE(repeat->credited);
    EXPECT_EQ(repeat->answer, "1010v");
    EXPECT_EQ(answersMade, 1);
    purchase.playerId = b.playerId;
    auto other = store_->CreditPurchase(purchase, 3, answer);
    EXPECT_FALSE(other->credited);
    EXPECT_EQ(other->playerId, a.playerId);
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 1010);
    EXPECT_EQ(store_->BalanceOf(b.playerId)->chips, 10);
    EXPECT_TRUE(store_->FindByPlayerId(a.playerId)->vip);
}

TEST_P(SqlAccountStoreTest, ReopeningKeepsEveryCommittedChange) {
    Account a = MakeAccount("a", 100, 1);
    ASSERT_TRUE(store_->Adjust(a.playerId, 23, 4, "grant", 1));
    ASSERT_TRUE(store_->RecordLogin(a.playerId, "dev-9", "n", "A", "hash-1", 2));
    ASSERT_TRUE(store_->TouchSession(a.playerId, 5));
    ASSERT_TRUE(store_->SetProfile(a.playerId, std::string("3"), std::nullopt));
    ASSERT_TRUE(store_->SetSetting("maintenance_until", "77"));
    Reopen();
    auto again = store_->FindByPlayerId(a.playerId);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->chips, 123);
    EXPECT_EQ(again->credits, 5);
    EXPECT_EQ(again->deviceId, "dev-9");
    EXPECT_EQ(again->profile, "3");
    EXPECT_EQ(again->tempname, "-1");
    EXPECT_EQ(again->sessionHash, "hash-1");
    EXPECT_EQ(again->sessionUsedAt, 5);
    EXPECT_EQ(store_->Setting("maintenance_until"), "77");
    EXPECT_EQ(store_->AccountsOnDevice("dev-9"), 1);
}

TEST_P(SqlAccountStoreTest, ALoginReplacesTheSessionAndAnEndedOneIsNotTouched) {
    Account a = MakeAccount("a", 100, 1);
    EXPECT_EQ(a.sessionHash, "");
    EXPECT_FALSE(store_->TouchSession(a.playerId, 3));  // no session yet
    ASSERT_TRUE(store_->RecordLogin(a.playerId, "dev-1", "n", "A", "hash-1", 10));
    ASSERT_TRUE(store_->RecordLogin(a.playerId, "dev-2", "n", "A", "hash-2", 20));
    EXPECT_EQ(store_->FindByPlayerId(a.playerId)->sessionHash, "hash-2");
    EXPECT_EQ(store_->FindByPlayerId(a.playerId)->sessionUsedAt, 20);
    ASSERT_TRUE(store_->EndSession(a.playerId));
    EXPECT_FALSE(store_->TouchSession(a.playerId, 30));
    auto ended = store_->FindByPlayerId(a.playerId);
    EXPECT_EQ(ended->sessionHash, "");
    EXPECT_EQ(ended->sessionUsedAt, 20);
    EXPECT_FALSE(store_->EndSession("nobody"));
}

TEST_P(SqlAccountStoreTest, ConstraintsRefuseNegativeBalancesEvenFromRawUpdates) {
    store_.reset();
    auto db = SqlDatabase::Open(path_);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->SchemaVersion(), Migrations::LatestVersion());
    ASSERT_TRUE(
        db->Exec("INSERT INTO accounts (player_id, uid, login_kind, external_id) VALUES ('p', 'u', 'guest', 'e');"));
    EXPECT_FALSE(db->Exec("UPDATE accounts SET chips = -1 WHERE player_id = 'p';"));
    EXPECT_FALSE(db->Exec("UPDATE accounts SET credits = -1 WHERE player_id = 'p';"));
}

TEST_P(SqlAccountStoreTest, RefusesADatabaseFromANewerVersion) {
    store_.reset();
    {
        auto db = SqlDatabase::Open(path_);
        ASSERT_TRUE(db->SetSchemaVersion(Migrations::LatestVersion() + 1));
    }
    std::string error;
    EXPECT_EQ(SqlAccountStore::Open(path_, &error), nullptr);
    EXPECT_NE(error.find("schema version"), std::string::npos);
}

TEST_P(SqlAccountStoreTest, AnOrderCreditedFromTwoConnectionsAtOnceIsCreditedOnce) {
    Account a = MakeAccount("a", 10);
    constexpr int ORDERS = 8;
    for (int i = 0; i < ORDERS; ++i) {
        AccountStore::Purchase purchase{
            "order-" + std::to_string(i), a.playerId, "purchase_chips", "pack", 1000, 0, false};
        auto answer = [](const AccountBalance& balance, bool) { return std::to_string(balance.chips); };
        std::optional<AccountStore::PurchaseResult> results[2];
        AtOnce([&](SqlAccountStore& store, int side) { results[side] = store.CreditPurchase(purchase, 1, answer); });
        ASSERT_TRUE(results[0] && results[1]) << i;
        EXPECT_NE(results[0]->credited, results[1]->credited) << i;
        EXPECT_EQ(results[0]->answer, results[1]->answer) << i;
        EXPECT_EQ(results[0]->answer, std::to_string(10 + 1000 * (i + 1))) << i;
    }
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 10 + 1000 * ORDERS);
}

TEST_P(SqlAccountStoreTest, BonusesClaimedFromTwoConnectionsAtOnceAreGrantedOnce) {
    Account a = MakeAccount("a", 0);
    constexpr int ROUNDS = 6;
    for (int i = 0; i < ROUNDS; ++i) {
        std::optional<AccountStore::BonusResult> daily[2], video[2];
        AtOnce([&](SqlAccountStore& store, int side) {
            daily[side] = store.ClaimDailyBonus(a.playerId, 100000 * (i + 1), 14400, 500, 0);
            video[side] = store.ClaimVideoReward(a.playerId, 1, i, 1, 7, 0);
        });
        ASSERT_TRUE(daily[0] && daily[1] && video[0] && video[1]) << i;
        EXPECT_NE(daily[0]->granted, daily[1]->granted) << i;
        EXPECT_NE(video[0]->granted, video[1]->granted) << i;
    }
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, (500 + 7) * ROUNDS);
}

TEST_P(SqlAccountStoreTest, TablesAreListedAndCleared) {
    ASSERT_TRUE(store_->UpsertTable({"t1", "limit", 100, "127.0.0.1", "8444", "", 1}));
    ASSERT_TRUE(store_->UpsertTable({"t1", "limit", 100, "127.0.0.1", "8444", "", 3}));
    ASSERT_TRUE(store_->UpsertTable({"t2", "private", 500, "127.0.0.1", "8444", "ABC123", 1}));
    auto rows = store_->ListTables();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].players, 3);
    EXPECT_EQ(rows[1].privateCode, "ABC123");
    ASSERT_TRUE(store_->RemoveTable("t1"));
    EXPECT_EQ(store_->ListTables().size(), 1u);
    ASSERT_TRUE(store_->ClearTables());
    EXPECT_TRUE(store_->ListTables().empty());
}

}  // namespace
}  // namespace tp::server

namespace tp::server {
namespace {

class OpenPotTest : public SqlAccountStoreTest {};
INSTANTIATE_TEST_SUITE_P(Engines, SqlAccountStoreTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, OpenPotTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

TEST_P(OpenPotTest, StakesStayOpenUntilTheGameClosesAndARestartRefundsThem) {
    Account a = MakeAccount("a", 1000, 1);
    Account b = MakeAccount("b", 1000);
    // Boots go in without closing the pot.
    ASSERT_TRUE(store_->SettleGame("g1", {{a.playerId, -100, 0}, {b.playerId, -100, 0}}, false, 1));
    ASSERT_TRUE(store_->SettleGame("g2", {{a.playerId, -50, -1}}, false, 1));
    EXPECT_EQ(store_->OpenPots().size(), 3u);
    // g1 pays out; its entries go, g2's stay.
    ASSERT_TRUE(store_->SettleGame("g1", {{b.playerId, 200, 0}}, true, 2));
    auto open = store_->OpenPots();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].potId, "g2");
    EXPECT_EQ(open[0].chips, 50);
    EXPECT_EQ(open[0].credits, 1);
    // An overdraft changes nothing, pots included.
    EXPECT_FALSE(store_->SettleGame("g3", {{a.playerId, -10000, 0}}, false, 3));
    EXPECT_EQ(store_->OpenPots().size(), 1u);

    Reopen();
    ASSERT_EQ(store_->OpenPots().size(), 1u);
    ASSERT_TRUE(store_->RefundOpenPots(4));
    EXPECT_TRUE(store_->OpenPots().empty());
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 900);
    EXPECT_EQ(store_->BalanceOf(a.playerId)->credits, 1);
    EXPECT_EQ(store_->BalanceOf(b.playerId)->chips, 1100);
}

TEST_P(SqlAccountStoreTest, AWagerTakesTheStakeAndGivesTheReturnTogether) {
    Account a = MakeAccount("a", 1000, 2);
    auto won = store_->SettleWager(a.playerId, 300, 570, "house", 1);
    ASSERT_TRUE(won);
    EXPECT_EQ(won->chips, 1270);
    EXPECT_EQ(won->credits, 2);
    auto lost = store_->SettleWager(a.playerId, 1270, 0, "house", 2);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->chips, 0);
    // A stake above the balance is refused even when the return would cover it.
    EXPECT_FALSE(store_->SettleWager(a.playerId, 1, 2, "house", 3));
    EXPECT_FALSE(store_->SettleWager(a.playerId, -5, 0, "house", 3));
    EXPECT_FALSE(store_->SettleWager("nobody", 0, 10, "house", 3));
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 0);
    store_.reset();
    auto db = SqlDatabase::Open(path_);
    auto lines = db->Prepare("SELECT reason, chips_delta FROM ledger ORDER BY id");
    std::vector<std::pair<std::string, std::int64_t>> ledger;
    while (lines.Step())
        ledger.emplace_back(lines.Text(0), lines.Int(1));
    EXPECT_EQ(ledger, (std::vector<std::pair<std::string, std::int64_t>>{
                          {"house stake", -300}, {"house return", 570}, {"house stake", -1270}}));
}

}  // namespace
}  // namespace tp::server

namespace tp::server {
namespace {

using CrashTest = SqlAccountStoreTest;
INSTANTIATE_TEST_SUITE_P(Engines, CrashTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

TEST_P(CrashTest, AProcessThatDiesWithoutClosingLosesNothingItCommitted) {
    Account a = MakeAccount("crash", 100);
    store_.reset();
    EXPECT_EXIT(
        {
            auto store = SqlAccountStore::Open(path_);
            store->Adjust(a.playerId, 900, 3, "grant", 1);
            store->SetSetting("maintenance_until", "5");
            // No destructor, no close, no checkpoint: as if the power went.
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    Reopen();
    EXPECT_EQ(store_->BalanceOf(a.playerId)->chips, 1000);
    EXPECT_EQ(store_->BalanceOf(a.playerId)->credits, 3);
    EXPECT_EQ(store_->Setting("maintenance_until"), "5");
}

// Processes starting together on a database nobody has made yet: each opens it, one migrates.
class FreshDatabaseTest : public ::testing::TestWithParam<Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, FreshDatabaseTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

TEST_P(FreshDatabaseTest, ProcessesStartingTogetherMigrateOnce) {
    const std::string url_ = FreshDatabase(GetParam(), FreshTestFolder("fresh-"));
    ASSERT_FALSE(url_.empty());
    constexpr int OPENERS = 4;
    std::vector<std::unique_ptr<SqlAccountStore>> stores(OPENERS);
    std::vector<std::string> errors(OPENERS);
    std::barrier start(OPENERS);
    std::vector<std::thread> threads;
    for (int i = 0; i < OPENERS; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            stores[static_cast<std::size_t>(i)] = SqlAccountStore::Open(url_, &errors[static_cast<std::size_t>(i)]);
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < OPENERS; ++i)
        EXPECT_NE(stores[static_cast<std::size_t>(i)], nullptr) << errors[static_cast<std::size_t>(i)];
    auto db = SqlDatabase::Open(url_);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->SchemaVersion(), Migrations::LatestVersion());
}

}  // namespace
}  // namespace tp::server
