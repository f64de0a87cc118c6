// Stakes move into the game's escrow as the table takes them. The store here answers later, in order, as the
// server's group-commit writer does, so a spend committed in between can refuse a stake the table already took.
#include "TableFixture.h"

namespace tp::server::testing {
namespace {

using ::testing::ElementsAre;

class TableEscrowTest : public TableFixture {
protected:
    // Chips the player could spend elsewhere right now.
    int64_t Free(int i) const { return store.Get(Id(i))->chips; }
    // A slots spin of everything the player has, lost; committed before anything the table asked for since.
    void SpendAll(int i) {
        spent += Free(i);
        ASSERT_TRUE(store.Adjust(Id(i), -Free(i), 0));
    }
    int64_t spent = 0;  // taken by the house
};

TEST_F(TableEscrowTest, AStakeTheStoreRefusesAtOnceIsTheUsualRefusal) {
    Open(Config());
    StartGame();
    SpendAll(1);
    EXPECT_FALSE(Chaal(1));
    EXPECT_EQ((*Last("p1", "play_chaal"))["popupMessageBody"], "You do not have enough chips for this stake.");
    EXPECT_EQ(TurnSeat(), 1);
    EXPECT_EQ(table->Round().pot, 200);
    ASSERT_TRUE(Act(1, "pack"));
    EXPECT_EQ(Chips(0), START_CHIPS + 100);
    EXPECT_EQ(Chips(1), 0);
    EXPECT_EQ(store.TotalChips() + spent, 2 * START_CHIPS);
}

TEST_F(TableEscrowTest, AChaalRefusedAfterTheTableTookItPacksThePlayerAndNeverReachesThePot) {
    Open(Config(), {}, 3);
    store.SetDeferred(true);
    StartGame();
    store.CommitPending();  // the boots
    EXPECT_EQ(store.EscrowChips(), 300);
    ASSERT_TRUE(Chaal(1));  // taken; its debit waits behind the spin below
    EXPECT_EQ(table->Round().pot, 400);
    SpendAll(1);
    const size_t mark = transport.sent.size();
    store.CommitPending();
    EXPECT_THAT(Kinds("p0", mark), ElementsAre("pack", "active_users_on_table"));
    EXPECT_EQ((*Last("p0", "pack"))["response"][0]["playerId"], "p1");
    EXPECT_EQ(table->Round().pot, 300);
    EXPECT_EQ(store.EscrowChips(), 300);
    EXPECT_EQ(TurnSeat(), 2);
    EXPECT_FALSE(Chaal(1));
    ASSERT_TRUE(Chaal(2));
    ASSERT_TRUE(Act(0, "pack"));
    store.CommitPending();
    EXPECT_EQ((*Last("p0", "user_winner"))["response"][0]["totalAmount"], "400");
    EXPECT_TRUE(store.OpenPots().empty());
    EXPECT_EQ(Chips(2), START_CHIPS + 200);
    EXPECT_EQ(Chips(1), 0);
    EXPECT_EQ(Chips(0), START_CHIPS - 100);
    EXPECT_EQ(store.TotalChips() + spent, 3 * START_CHIPS);
}

TEST_F(TableEscrowTest, AShowWhoseStakeIsRefusedLosesTheGameItEnded) {
    // p1 (first to act) holds the better hand and asks for the show, but spends its chips before the debit.
    Open(Config(), {H("AH AS AD"), H("2C 3D 5S")});
    store.SetDeferred(true);
    StartGame();
    store.CommitPending();
    const size_t mark = transport.sent.size();
    ASSERT_TRUE(Act(1, "user_show"));
    EXPECT_THAT(Kinds("p0", mark), ElementsAre("user_show"));  // the winner waits for the stake's answer
    EXPECT_FALSE(Chaal(0));
    SpendAll(1);
    const size_t answered = transport.sent.size();
    store.CommitPending();
    EXPECT_THAT(Kinds("p0", answered),
                ElementsAre("pack", "active_users_on_table", "user_winner", "game_finished", "active_users_on_table"));
    const auto& winner = (*Last("p0", "user_winner"))["response"][0];
    EXPECT_EQ(winner["playerId"], "p0");
    EXPECT_EQ(winner["totalAmount"], "200");
    EXPECT_TRUE(store.OpenPots().empty());
    EXPECT_EQ(Chips(0), START_CHIPS + 100);
    EXPECT_EQ(store.TotalChips() + spent, 2 * START_CHIPS);
}

TEST_F(TableEscrowTest, ARefusedBootPacksThePlayerAtTheDeal) {
    Open(Config(), {}, 3);
    store.SetDeferred(true);
    StartGame();
    SpendAll(2);
    store.CommitPending();
    EXPECT_EQ((*Last("p0", "pack"))["response"][0]["playerId"], "p2");
    EXPECT_EQ(table->Round().pot, 200);
    EXPECT_EQ(store.EscrowChips(), 200);
    ASSERT_TRUE(Chaal(1));
    ASSERT_TRUE(Act(0, "pack"));  // p2 is out: p1 is the last one in
    store.CommitPending();
    EXPECT_EQ(Chips(1), START_CHIPS + 100);
    EXPECT_EQ(store.TotalChips() + spent, 3 * START_CHIPS);
}

TEST_F(TableEscrowTest, TheNextGameWaitsForThePayOut) {
    Open(Config());
    store.SetDeferred(true);
    StartGame();
    store.CommitPending();
    ASSERT_TRUE(Act(1, "pack"));
    EXPECT_EQ(store.Pending(), 1u);  // the pay-out
    clock.Advance(60);
    EXPECT_EQ(table->Phase(), RoundPhase::Waiting);
    EXPECT_EQ(Chips(0), START_CHIPS - 100);
    store.CommitPending();  // the pay-out, then the next game's boots
    EXPECT_EQ(table->Phase(), RoundPhase::Betting);
    EXPECT_EQ(Chips(0), START_CHIPS);
    EXPECT_EQ(Chips(1), START_CHIPS - 200);
    EXPECT_EQ(store.TotalChips(), 2 * START_CHIPS);
}

TEST_F(TableEscrowTest, AnswersAfterTheTableIsGoneChangeOnlyTheStore) {
    Open(Config(), {}, 3);
    store.SetDeferred(true);
    StartGame();
    ASSERT_TRUE(Chaal(1));
    table.reset();  // the server stops with the debits in flight
    store.CommitPending();
    EXPECT_EQ(store.EscrowChips(), 400);
    store.RefundOpenPots();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Chips(i), START_CHIPS);
}

// A store whose commits of pay-outs fail, as a full disk would.
class FailingPayOutStore : public MemoryBalanceStore {
public:
    void Settle(const GameSettlement& settlement, Done done) override {
        if (failPayOuts) return done(false);
        MemoryBalanceStore::Settle(settlement, std::move(done));
    }
    bool failPayOuts = true;
};

TEST(TableEscrowVoidTest, APayOutThatCannotBeStoredGivesEveryStakeBackOnce) {
    ManualClock clock;
    RecordingTransport transport;
    FailingPayOutStore store;
    FixedDeckSource deck({});
    TableConfig config = TableConfig::ForType("limit", 100);
    config.botsEnabled = false;
    Table table("t1", config, TableServices{clock, transport, store, deck, nullptr, nullptr, 7});
    for (const char* id : {"p0", "p1", "p2"}) {
        store.SetBalance(id, Balance{10000, 5});
        ASSERT_TRUE(table.Join(PlayerInfo{id, id, "-1", "", false}));
    }
    clock.Advance(config.startDelay);
    ASSERT_TRUE(table.HandleEvent("p1", "play_chaal", R"({"multiplier":"1"})"));
    ASSERT_TRUE(table.HandleEvent("p1", "leave_table", ""));
    ASSERT_TRUE(table.HandleEvent("p2", "pack", ""));
    EXPECT_EQ(table.GamesPlayed(), 1u);
    EXPECT_TRUE(store.OpenPots().empty());
    for (const char* id : {"p0", "p1", "p2"})
        EXPECT_EQ(store.Get(id)->chips, 10000) << id;
    store.RefundOpenPots();  // a restart finds nothing more to give
    EXPECT_EQ(store.TotalChips(), 30000);
}

}  // namespace
}  // namespace tp::server::testing
