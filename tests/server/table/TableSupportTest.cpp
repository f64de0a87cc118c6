/*
 * Checks the parts a card table is built on, each driven by hand so that nothing waits for real
 * time: a clock that moves only when told to, a balance store that answers through callbacks, and
 * the wrapping of messages in a cipher. The store tests follow chips from balances into a game's
 * escrow and out again, as a pay-out or a refund, and compare totals to show that none are lost on
 * the way. The last test puts clock, store and bot pool under a real table and plays whole games
 * by running scheduled callbacks one after another.
 */
#include "server/table/BotPool.h"
#include "server/table/ManualClock.h"
#include "server/table/MemoryBalanceStore.h"
#include "server/table/PayloadCodec.h"

#include "TableFixture.h"

namespace tp::server::testing {
namespace {

TEST(ManualClockTest, RunsDueCallbacksInOrderAndHonoursCancel) {
    ManualClock clock;
    std::vector<int> order;
    clock.After(2, [&] { order.push_back(2); });
    const TimerId cancelled = clock.After(1, [&] { order.push_back(99); });
    // This callback is due at 1 and schedules another 0.5 later, so at 1.5. That works only if the
    // clock stands at the callback's own due time while it runs; measured from the target of 1.9,
    // the new one would be due at 2.4 and miss this advance.
    clock.After(1, [&] {
        order.push_back(1);
        clock.After(0.5, [&] { order.push_back(15); });  // falls inside the same advance
    });
    clock.Cancel(cancelled);
    clock.Advance(1.9);
    EXPECT_EQ(order, (std::vector<int>{1, 15}));
    EXPECT_DOUBLE_EQ(clock.Now(), 1.9);
    clock.Advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{1, 15, 2}));
    // False means that nothing is scheduled any more, so the cancelled callback is gone too and
    // not just skipped.
    EXPECT_FALSE(clock.RunNext());
}

// The answer of a store that commits in the call.
template <class Call>
bool AnswerOf(Call call) {
    // Stays empty unless the store calls back before the call returns, which tells a missing
    // answer apart from a refusal. With a store in deferred mode this helper would report a
    // failure.
    std::optional<bool> answer;
    call([&](bool committed) { answer = committed; });
    EXPECT_TRUE(answer) << "no answer in the call";
    return answer.value_or(false);
}

TEST(MemoryBalanceStoreTest, SettlementIsAllOrNothingAndNeverNegative) {
    MemoryBalanceStore store;
    store.SetBalance("a", {100, 1});
    store.SetBalance("b", {100, 0});
    // Awards, so that no escrow bounds them.
    auto settle = [&](GameSettlement s) {
        s.award = true;
        return AnswerOf([&](auto done) { store.Settle(s, done); });
    };
    // Here b would fall to -50, so the whole settlement is refused and a must not keep its 50. The
    // next two fail on credits (1 - 2) and on a player without an account.
    EXPECT_FALSE(settle({"g1", {{"a", 50, 0}, {"b", -150, 0}}}));
    EXPECT_FALSE(settle({"g1", {{"a", 0, -2}}}));
    EXPECT_FALSE(settle({"g1", {{"a", 10, 0}, {"nobody", -10, 0}}}));
    EXPECT_FALSE(AnswerOf([&](auto done) { store.Stake({"g1", "a", 101, 0}, done); }));
    // A negative stake would otherwise add chips to the balance, so it is refused just like one
    // above the balance.
    EXPECT_FALSE(AnswerOf([&](auto done) { store.Stake({"g1", "a", -5, 0}, done); }));
    EXPECT_EQ(store.Get("a")->chips, 100);
    EXPECT_EQ(store.Get("b")->chips, 100);
    EXPECT_TRUE(store.OpenPots().empty());
    EXPECT_TRUE(settle({"g1", {{"a", 60, -1}, {"b", -60, 0}}}));
    EXPECT_EQ(store.Get("a")->chips, 160);
    EXPECT_EQ(store.Get("a")->credits, 0);
}

TEST(MemoryBalanceStoreTest, StakesAreEscrowedUntilPaidOutOrRefunded) {
    MemoryBalanceStore store;
    store.SetBalance("a", {100, 1});
    store.SetBalance("b", {100, 0});
    ASSERT_TRUE(AnswerOf([&](auto done) { store.Stake({"g1", "a", 40, 1}, done); }));
    ASSERT_TRUE(AnswerOf([&](auto done) { store.Stake({"g1", "b", 40, 0}, done); }));
    EXPECT_EQ(store.Get("a")->chips, 60);  // other spends see the lower balance
    EXPECT_EQ(store.EscrowChips(), 80);
    // The total counts escrow as well as balances: 60 + 60 + 80.
    EXPECT_EQ(store.TotalChips(), 200);
    ASSERT_TRUE(AnswerOf([&](auto done) { store.RefundPot("g1", done); }));
    EXPECT_EQ(store.Get("a")->chips, 100);
    EXPECT_EQ(store.Get("a")->credits, 1);
    // Refunding a pot that is already empty succeeds without changing a balance, so a caller may
    // repeat it.
    EXPECT_TRUE(AnswerOf([&](auto done) { store.RefundPot("g1", done); }));  // nothing is left to give twice
    EXPECT_EQ(store.Get("a")->chips, 100);

    ASSERT_TRUE(AnswerOf([&](auto done) { store.Stake({"g2", "a", 40, 0}, done); }));
    // The 40 chips staked by a go to b, leaving 60 and 140, and the emptied pot no longer counts
    // as open.
    ASSERT_TRUE(AnswerOf([&](auto done) { store.Settle({"g2", {{"b", 40, 0}}}, done); }));
    EXPECT_TRUE(store.OpenPots().empty());
    EXPECT_EQ(store.TotalChips(), 200);
    ASSERT_TRUE(AnswerOf([&](auto done) { store.Stake({"g3", "b", 40, 0}, done); }));
    // A pay-out pays only what the escrow holds; the house's prizes come from nowhere.
    EXPECT_FALSE(AnswerOf([&](auto done) { store.Settle({"g3", {{"a", 41, 0}}}, done); }));
    // The third field marks an award, which needs no pot behind it. It creates 41 chips, so the
    // total becomes 101 for a, 100 for b and 40 still held for g3.
    EXPECT_TRUE(AnswerOf([&](auto done) { store.Settle({"olc", {{"a", 41, 0}}, true}, done); }));
    EXPECT_EQ(store.TotalChips(), 241);
    store.RefundOpenPots();
    EXPECT_EQ(store.Get("b")->chips, 140);
    EXPECT_TRUE(store.OpenPots().empty());
}

TEST(MemoryBalanceStoreTest, DeferredChangesRunInOrderAfterSpendsCommittedFirst) {
    MemoryBalanceStore store;
    store.SetBalance("a", {100, 0});
    // From here on changes queue up until CommitPending, and balances are checked at commit, not
    // when the stake is requested. After the spend of 50 only 50 chips are left: 60 is refused, 30
    // still fits, and 20 remain.
    store.SetDeferred(true);
    std::vector<std::string> heard;
    store.Stake({"g1", "a", 60, 0}, [&](bool ok) { heard.push_back(ok ? "stake 60" : "refused 60"); });
    store.Stake({"g1", "a", 30, 0}, [&](bool ok) { heard.push_back(ok ? "stake 30" : "refused 30"); });
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(store.Pending(), 2u);
    ASSERT_TRUE(store.Adjust("a", -50, 0));  // a spend that reaches the database first
    // The count covers every change that was processed, the refused one included.
    EXPECT_EQ(store.CommitPending(), 2u);
    EXPECT_EQ(heard, (std::vector<std::string>{"refused 60", "stake 30"}));
    EXPECT_EQ(store.Get("a")->chips, 20);
    EXPECT_EQ(store.EscrowChips(), 30);
}

TEST(PayloadCodecTest, WrapsAndUnwrapsWithTheSessionCipher) {
    // Reversing a string twice restores it, so one function can serve as both encryption and
    // decryption.
    auto reverse = [](const std::string& s) { return std::optional<std::string>(std::string(s.rbegin(), s.rend())); };
    nlohmann::json message = {{"responseMessage", "pack"}};
    nlohmann::json wrapped = PayloadCodec::Wrap(message, reverse);
    ASSERT_TRUE(wrapped["data"].is_string());
    EXPECT_EQ(PayloadCodec::Unwrap(wrapped, reverse), message.dump());
    // The client may send the cipher text with its quotes.
    nlohmann::json quoted = {{"data", "\"" + wrapped["data"].get<std::string>() + "\""}};
    EXPECT_EQ(PayloadCodec::Unwrap(quoted, reverse), message.dump());
    EXPECT_FALSE(PayloadCodec::Unwrap(nlohmann::json{{"data", 5}}, reverse).has_value());
    EXPECT_FALSE(PayloadCodec::Unwrap(nlohmann::json::array(), reverse).has_value());
}

class TableBotTest : public TableFixture {};

TEST_F(TableBotTest, BotsFillEmptySeatsPlayAndLeaveWithTheLastHuman) {
    std::vector<PlayerInfo> bots;
    for (int i = 0; i < 3; ++i) {
        bots.push_back(PlayerInfo{"bot" + std::to_string(i), "Bot", "-1", "", false});
        store.SetBalance(bots.back().playerId, {1'000'000, 2});
    }
    store.SetBalance("poorbot", {10, 0});
    // Placed at the front of the pool, so the table has to pass over a bot that cannot pay before
    // it reaches those that can.
    bots.insert(bots.begin(), PlayerInfo{"poorbot", "Bot", "-1", "", false});
    BotPool pool(bots);
    TableConfig c = Config();
    c.botsEnabled = true;
    c.botFillTo = 3;
    deck = std::make_unique<FixedDeckSource>(std::vector<std::vector<Card>>{});
    table = std::make_unique<Table>("t1", c, TableServices{clock, transport, store, *deck, &lobby, &pool, 3});
    store.SetBalance("p0", {START_CHIPS, 5});
    ASSERT_TRUE(table->Join(Info(0)));
    // Stopping 0.1 short shows that the seat stays empty until the full delay has passed. Each
    // further delay then brings one bot, up to botFillTo.
    clock.Advance(c.botJoinDelay - 0.1);
    EXPECT_EQ(table->SeatedCount(), 1);
    clock.Advance(0.1);
    EXPECT_EQ(table->SeatedCount(), 2);
    clock.Advance(c.botJoinDelay);
    EXPECT_EQ(table->SeatedCount(), 3);
    EXPECT_FALSE(table->IsSeated("poorbot"));  // cannot afford the table
    // The bots' entries look like anyone's.
    const auto& entries = (*Last("p0", "new_players_connected"))["response"];
    EXPECT_EQ(entries[1].size(), entries[0].size());
    // Bots act by themselves on the clock; p0 packs whenever its turn comes.
    for (int i = 0; i < 2000 && table->GamesPlayed() < 5; ++i) {
        // A false result would mean that nothing is scheduled and the game has stalled. The limit
        // of 2000 steps keeps a table that never finishes its games from looping forever.
        ASSERT_TRUE(clock.RunNext());
        if (table->Phase() == RoundPhase::Betting && TurnSeat() == 0) {
            ASSERT_TRUE(Act(0, "pack"));
        }
    }
    EXPECT_GE(table->GamesPlayed(), 5u);
    ASSERT_TRUE(Act(0, "leave_table"));
    for (int i = 0; i < 200 && table->SeatedCount() > 0; ++i)
        clock.RunNext();
    EXPECT_EQ(table->SeatedCount(), 0);
    EXPECT_TRUE(pool.Take().has_value());
}

}  // namespace
}  // namespace tp::server::testing
