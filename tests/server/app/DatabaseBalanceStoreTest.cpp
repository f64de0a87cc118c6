#include "server/app/DatabaseBalanceStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "server/api/Clock.h"
#include "server/db/SqliteAccountStore.h"

namespace tp::server {
namespace {

TEST(DatabaseBalanceStoreTest, TablesSettleOnTheDatabaseAndRefundAfterARestart) {
    auto dir = std::filesystem::path(TP_BINARY_DIR) / "tmp" / "balance-store";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string path = (dir / "db").string();
    ManualWallClock clock;
    std::string a, b;
    {
        auto accounts = SqliteAccountStore::Open(path);
        a = accounts->Create({LoginKind::Guest, "a", "a", 1000, 2})->playerId;
        b = accounts->Create({LoginKind::Guest, "b", "b", 1000, 0})->playerId;
        DatabaseBalanceStore balances(*accounts, clock);
        EXPECT_TRUE(balances.Settle({"pot-1", {{a, -100, 0}, {b, -100, 0}}, false}));
        EXPECT_FALSE(balances.Settle({"pot-1", {{a, -10, -3}}, false}));
        EXPECT_FALSE(balances.Settle({"pot-1", {{"ghost", 5, 0}}, true}));
        EXPECT_EQ(balances.Get(a)->chips, 900);
        EXPECT_EQ(balances.Get(a)->credits, 2);
        EXPECT_FALSE(balances.Get("ghost"));
        ASSERT_EQ(balances.OpenPots().size(), 2u);
    }
    // The process stopped mid-game: the next start gives the stakes back.
    auto accounts = SqliteAccountStore::Open(path);
    DatabaseBalanceStore balances(*accounts, clock);
    ASSERT_EQ(balances.OpenPots().size(), 2u);
    EXPECT_EQ(balances.OpenPots()[0].chips, 100);
    balances.RefundOpenPots();
    EXPECT_TRUE(balances.OpenPots().empty());
    EXPECT_EQ(balances.Get(a)->chips, 1000);
    EXPECT_EQ(balances.Get(b)->chips, 1000);
    // A closing settlement pays out and clears its pot.
    EXPECT_TRUE(balances.Settle({"pot-2", {{a, -100, 0}, {b, -100, 0}}, false}));
    EXPECT_TRUE(balances.Settle({"pot-2", {{b, 200, 0}}, true}));
    EXPECT_TRUE(balances.OpenPots().empty());
    EXPECT_EQ(balances.Get(b)->chips, 1100);
}

}  // namespace
}  // namespace tp::server
