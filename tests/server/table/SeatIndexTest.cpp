// The manager and the directory index who sits where, which tables have room and the reservations; these tests
// change the seating in every way it can change and check each answer against a walk over every table.
#include "server/table/LiveTableDirectory.h"
#include "server/table/TableManager.h"

#include "TableFixture.h"

#include <set>

namespace tp::server::testing {
namespace {

class SeatIndexTest : public ::testing::Test {
protected:
    static constexpr int BOTS = 6;

    SeatIndexTest()
        : manager(clock, transport, store, deck, &bots, [this](const std::string& type, int64_t boot) {
              TableConfig c = TableConfig::ForType(type, boot);
              c.botsEnabled = botsEnabled;
              return c;
          }) {
        for (int i = 0; i < 12; ++i)
            store.SetBalance(Id(i), Balance{100000, 0});
        for (int i = 0; i < BOTS; ++i)
            store.SetBalance("bot" + std::to_string(i), Balance{100000, 0});
    }
    static std::string Id(int i) { return "p" + std::to_string(i); }
    static PlayerInfo Info(const std::string& id) { return PlayerInfo{id, "N", "-1", "", false}; }
    static BotPool MakeBots() {
        std::vector<PlayerInfo> infos;
        for (int i = 0; i < BOTS; ++i)
            infos.push_back(Info("bot" + std::to_string(i)));
        return BotPool(std::move(infos));
    }

    // Every lookup the index answers, against a walk over the tables.
    void ExpectIndexAgrees() {
        std::vector<std::string> ids;
        for (int i = 0; i < 12; ++i)
            ids.push_back(Id(i));
        for (int i = 0; i < BOTS; ++i)
            ids.push_back("bot" + std::to_string(i));
        for (const auto& id : ids) {
            Table* walked = nullptr;
            for (const auto& t : manager.Tables()) {
                if (t->IsSeated(id)) {
                    walked = t.get();
                    break;
                }
            }
            EXPECT_EQ(manager.TableOf(id), walked) << id;
        }
        std::set<std::pair<std::string, int64_t>> kinds;
        for (const auto& t : manager.Tables()) {
            if (t->Config().IsPrivate()) {
                EXPECT_EQ(manager.FindPrivate(t->Config().privateTableCode), t.get());
            } else {
                kinds.insert({t->Config().type, t->Config().bootAmount});
            }
            EXPECT_EQ(manager.ById(t->Id()), t.get());
        }
        for (const auto& [type, boot] : kinds) {
            const Table* room = nullptr;
            for (const auto& t : manager.Tables()) {
                const auto& c = t->Config();
                if (!c.IsPrivate() && c.type == type && c.bootAmount == boot && t->SeatedCount() < SEAT_COUNT) {
                    room = t.get();
                    break;
                }
            }
            const size_t before = manager.TableCount();
            Table& found = manager.FindTable(type, boot);
            if (room != nullptr)
                EXPECT_EQ(&found, room) << type << " " << boot;
            else
                EXPECT_EQ(manager.TableCount(), before + 1);  // every table of the kind is full: a new one
        }
    }
    void Join(Table& table, int i) { ASSERT_TRUE(table.Join(Info(Id(i)))); }

    bool botsEnabled = false;
    ManualClock clock;
    RecordingTransport transport;
    MemoryBalanceStore store;
    FixedDeckSource deck{{}};
    BotPool bots = MakeBots();
    TableManager manager;
};

TEST_F(SeatIndexTest, LeavingSwitchingAndClosingKeepTheIndexTrue) {
    for (int i = 0; i < 7; ++i)
        Join(manager.FindTable("limit", 100), i);
    Table& first = *manager.TableOf(Id(0));
    Table& second = *manager.TableOf(Id(6));
    ASSERT_NE(&first, &second);
    ExpectIndexAgrees();

    // A seat left gives the earlier table its room back.
    ASSERT_TRUE(first.HandleEvent(Id(1), "leave_table", ""));
    EXPECT_EQ(manager.TableOf(Id(1)), nullptr);
    ExpectIndexAgrees();

    // A switch moves the player out of the full table to another of its kind.
    Join(first, 1);
    ASSERT_TRUE(first.HandleEvent(Id(2), "switch_table", ""));
    EXPECT_EQ(manager.TableOf(Id(2)), &second);
    ExpectIndexAgrees();

    // A private table and a table of another kind.
    Table& priv = manager.OpenPrivate(1000);
    Join(priv, 8);
    Join(manager.FindTable("nolimit", 500), 9);
    ExpectIndexAgrees();

    // The second table empties and closes; nothing points at it any more.
    const std::string gone = second.Id();
    for (int i : {2, 5, 6}) {
        if (second.IsSeated(Id(i))) {
            ASSERT_TRUE(second.HandleEvent(Id(i), "leave_table", ""));
        }
    }
    ASSERT_EQ(second.SeatedCount(), 0);
    priv.HandleEvent(Id(8), "leave_table", "");
    EXPECT_EQ(manager.CloseEmptyTables(), 2u);  // the second and the private one
    EXPECT_EQ(manager.ById(gone), nullptr);
    for (int i = 0; i < 12; ++i) {
        const Table* at = manager.TableOf(Id(i));
        EXPECT_TRUE(at == nullptr || at->Id() != gone) << Id(i);
    }
    ExpectIndexAgrees();
}

TEST_F(SeatIndexTest, APlayerWhoDropsOutOfAGameKeepsTheSeatUntilItEnds) {
    Table& table = manager.FindTable("limit", 100);
    Join(table, 0);
    Join(table, 1);
    clock.Advance(table.Config().startDelay + 1);
    ASSERT_NE(table.Phase(), RoundPhase::Waiting);

    table.Disconnect(Id(0));
    EXPECT_EQ(manager.TableOf(Id(0)), &table);
    ExpectIndexAgrees();
    // Back into the running game: the same seat, still indexed once.
    Join(table, 0);
    EXPECT_EQ(manager.TableOf(Id(0)), &table);
    ASSERT_TRUE(table.HandleEvent(Id(0), "leave_table", ""));
    EXPECT_EQ(manager.TableOf(Id(0)), nullptr);
    ExpectIndexAgrees();

    // A drop that lasts: the player goes when the game ends.
    Join(manager.FindTable("limit", 100), 2);
    ASSERT_EQ(manager.TableOf(Id(2)), &table);
    table.Disconnect(Id(1));
    for (int i = 0; i < 20 && table.IsSeated(Id(1)); ++i)
        clock.Advance(30);
    EXPECT_FALSE(table.IsSeated(Id(1)));
    EXPECT_EQ(manager.TableOf(Id(1)), nullptr);
    ExpectIndexAgrees();
}

TEST_F(SeatIndexTest, BotsAreIndexedAsTheyJoinAndLeave) {
    botsEnabled = true;
    Table& table = manager.FindTable("limit", 100);
    Join(table, 0);
    clock.Advance(table.Config().botJoinDelay + 0.5);
    clock.Advance(table.Config().botJoinDelay + 0.5);
    ASSERT_GE(table.SeatedCount(), 2);
    int seatedBots = 0;
    for (int i = 0; i < BOTS; ++i)
        seatedBots += manager.TableOf("bot" + std::to_string(i)) == &table ? 1 : 0;
    EXPECT_EQ(seatedBots, table.SeatedCount() - 1);
    ExpectIndexAgrees();

    // The last human goes: the bots leave with them once no game runs.
    for (int i = 0; i < 20 && table.Phase() != RoundPhase::Waiting; ++i)
        clock.Advance(30);
    if (table.IsSeated(Id(0))) {
        ASSERT_TRUE(table.HandleEvent(Id(0), "leave_table", ""));
    }
    for (int i = 0; i < 20 && table.SeatedCount() > 0; ++i)
        clock.Advance(30);
    EXPECT_EQ(table.SeatedCount(), 0);
    for (int i = 0; i < BOTS; ++i)
        EXPECT_EQ(manager.TableOf("bot" + std::to_string(i)), nullptr);
    ExpectIndexAgrees();
}

}  // namespace
}  // namespace tp::server::testing
