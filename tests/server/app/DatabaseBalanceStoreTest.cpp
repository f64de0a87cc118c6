/*
 * Takes a DatabaseBalanceStore through one long scenario on a database file: stakes go into
 * escrow, the store is closed and reopened, and the escrow is refunded, paid out or called off.
 * Two accounts and their running balances carry through the whole test, so each expected figure
 * depends on the steps before it. The first store lives in an inner scope, so what the second one
 * sees must have come from the file.
 */
#include "server/app/DatabaseBalanceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "server/api/Clock.h"
#include "server/db/SqlAccountStore.h"

namespace tp::server {
namespace {

// The callback writes to a local variable, so the answer has to arrive before `call` returns. The
// optional keeps "no answer" apart from a refusal: the first fails the expectation, the second
// simply returns false.
bool AnswerOf(const std::function<void(BalanceStore::Done)>& call) {
    std::optional<bool> answer;
    call([&](bool committed) { answer = committed; });
    EXPECT_TRUE(answer) << "no answer in the call";
    return answer.value_or(false);
}

TEST(DatabaseBalanceStoreTest, StakesAreEscrowedOnTheDatabaseAndRefundedOnceAfterARestart) {
    auto dir = std::filesystem::path(TP_BINARY_DIR) / "tmp" / "balance-store";
    // Accounts and pots left by an earlier run would upset the counts below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string path = (dir / "db").string();
    ManualWallClock clock;
    std::string a, b;
    {
        auto accounts = SqlAccountStore::Open(path);
        a = accounts->Create({LoginKind::Guest, "a", "a", 1000, 2})->playerId;
        b = accounts->Create({LoginKind::Guest, "b", "b", 1000, 0})->playerId;
        DatabaseBalanceStore balances(*accounts, clock);
        EXPECT_TRUE(AnswerOf([&](auto done) { balances.Stake({"pot-1", a, 100, 0}, done); }));
        EXPECT_TRUE(AnswerOf([&](auto done) { balances.Stake({"pot-1", b, 100, 0}, done); }));
        // One stake is taken whole or not at all: "a" has 900 chips but only 2 credits, so asking
        // for 3 credits must leave the 10 chips alone too.
        EXPECT_FALSE(AnswerOf([&](auto done) { balances.Stake({"pot-1", a, 10, 3}, done); }));
        EXPECT_FALSE(AnswerOf([&](auto done) { balances.Stake({"pot-1", a, -10, 0}, done); }));
        EXPECT_FALSE(AnswerOf([&](auto done) { balances.Settle({"pot-1", {{"ghost", 5, 0}}}, done); }));
        EXPECT_EQ(balances.Get(a)->chips, 900);
        EXPECT_EQ(balances.Get(a)->credits, 2);
        EXPECT_FALSE(balances.Get("ghost"));
        ASSERT_EQ(balances.OpenPots().size(), 2u);
    }
    // The process stopped mid-game: the next start gives the stakes back.
    auto accounts = SqlAccountStore::Open(path);
    DatabaseBalanceStore balances(*accounts, clock);
    ASSERT_EQ(balances.OpenPots().size(), 2u);
    EXPECT_EQ(balances.OpenPots()[0].chips, 100);
    balances.RefundOpenPots();
    // The second refund finds no escrow left; paying again would put both players at 1100.
    balances.RefundOpenPots();
    EXPECT_TRUE(balances.OpenPots().empty());
    EXPECT_EQ(balances.Get(a)->chips, 1000);
    EXPECT_EQ(balances.Get(b)->chips, 1000);
    // A pay-out moves the escrow to the winner and clears its pot.
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.Stake({"pot-2", a, 100, 1}, done); }));
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.Stake({"pot-2", b, 100, 0}, done); }));
    // The pot holds 100 + 100 = 200, so a pay-out of 201 is refused and leaves the pot open for
    // the correct one. "b" then ends at 1000 - 100 + 200 = 1100.
    EXPECT_FALSE(AnswerOf([&](auto done) { balances.Settle({"pot-2", {{b, 201, 0}}}, done); }));
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.Settle({"pot-2", {{b, 200, 0}}}, done); }));
    EXPECT_TRUE(balances.OpenPots().empty());
    EXPECT_EQ(balances.Get(b)->chips, 1100);
    EXPECT_EQ(balances.Get(a)->credits, 1);  // the force side show credit is the house's
    // A game called off gives its own escrow back, once; another game's escrow stays.
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.Stake({"pot-3", a, 50, 0}, done); }));
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.Stake({"pot-4", b, 70, 0}, done); }));
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.RefundPot("pot-3", done); }));
    // Repeating a refund still answers true but moves nothing: "a" goes 900, 850, 900.
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.RefundPot("pot-3", done); }));
    EXPECT_EQ(balances.Get(a)->chips, 900);
    ASSERT_EQ(balances.OpenPots().size(), 1u);
    EXPECT_EQ(balances.OpenPots()[0].potId, "pot-4");
    // Nothing was staked under "olc-1"; with the last field true the pay-out needs no escrow
    // behind it, unlike the 201 refused above.
    EXPECT_TRUE(AnswerOf([&](auto done) { balances.Settle({"olc-1", {{a, 500, 0}}, true}, done); }));
    EXPECT_EQ(balances.Get(a)->chips, 1400);
}

}  // namespace
}  // namespace tp::server
